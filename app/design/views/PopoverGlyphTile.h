#pragma once

#include <QWidget>

// The 28-point tile with a symbol that heads a popover.
class PopoverGlyphTile : public QWidget
{
    Q_OBJECT
public:
    explicit PopoverGlyphTile(const QString &systemName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
};
