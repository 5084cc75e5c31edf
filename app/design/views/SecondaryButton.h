#pragma once

#include "design/Typo.h"

#include <QPushButton>

// A quiet outlined button (the secondary button style): a soft wash, a thin
// border, 40 % opacity while disabled.
class SecondaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SecondaryButton(const QString &title, Typo typo = Typo::meta, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    Typo m_typo;
};
