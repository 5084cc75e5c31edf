#include "design/views/Hairline.h"

#include "design/views/Theme.h"

#include <QPainter>

Hairline::Hairline(Axis axis, QWidget *parent)
    : QWidget(parent)
    , m_axis(axis)
{
    if (axis == Axis::horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Color::hairline()));
}
