#pragma once

#include <QPushButton>

// The filled primary button (the ink button style): the accent ink with the
// card colour as text; 40 % opacity while disabled.
class InkButton : public QPushButton
{
    Q_OBJECT
public:
    explicit InkButton(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
};
