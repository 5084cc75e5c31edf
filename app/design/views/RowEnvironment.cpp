#include "design/views/RowEnvironment.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"

#include <QPainter>
#include <QVariant>
#include <QWidget>

namespace {

const char *kTitleBarInset = "quorvexTitleBarInset";
const char *kSelectedRow = "quorvexSelectedRow";

QVariant inherited(const QWidget *widget, const char *name)
{
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(name);
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace

namespace RowEnvironment {

double titleBarInset(const QWidget *widget)
{
    const QVariant value = inherited(widget, kTitleBarInset);
    return value.isValid() ? value.toDouble() : 28.0;
}

void setTitleBarInset(QWidget *widget, double inset)
{
    widget->setProperty(kTitleBarInset, inset);
}

bool isSelectedRow(const QWidget *widget)
{
    const QVariant value = inherited(widget, kSelectedRow);
    return value.isValid() && value.toBool();
}

void selectedRowWash(QWidget *row, bool isSelected)
{
    row->setProperty(kSelectedRow, isSelected);
    if (DesignWidget::isHighContrast()) {
        QPalette colours = row->palette();
        colours.setColor(QPalette::WindowText, Theme::color(Color::textPrimary()));
        colours.setColor(QPalette::Text, Theme::color(Color::textPrimary()));
        row->setPalette(colours);
    }
    row->update();
}

void paintSelectedRowWash(QPainter &painter, const QRectF &rowRect, bool isSelected)
{
    if (!DesignWidget::isHighContrast() || !isSelected)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rowRect.adjusted(4 + 0.5, 0.5, -4 - 0.5, -0.5);
    painter.setPen(QPen(Theme::color(Color::interactiveAccentText()), 1));
    painter.setBrush(Theme::color(Color::interactiveAccentTint()));
    painter.drawRoundedRect(shape, 6, 6);
    painter.restore();
}

} // namespace RowEnvironment
