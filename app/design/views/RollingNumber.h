#pragma once

#include <QVariantAnimation>
#include <QWidget>

// An integer that rolls its changed digits into place when it changes. Shown
// as a plain integer without grouping separators, in the widget's font.
class RollingNumber : public QWidget
{
    Q_OBJECT
public:
    explicit RollingNumber(qint64 value = 0, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_value;
    QString m_text;
    QString m_previousText;
    QVariantAnimation m_roll;
};
