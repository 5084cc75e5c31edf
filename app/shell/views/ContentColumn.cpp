#include "shell/views/ContentColumn.h"

#include <QResizeEvent>
#include <QVBoxLayout>

ContentColumn::ContentColumn(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contentColumn"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

double ContentColumn::contentColumnWidth(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (const auto *column = qobject_cast<const ContentColumn *>(widget))
            return column->contentColumnWidth();
    }
    return unmeasured;
}

void ContentColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double width = event->size().width();
    if (width == m_width)
        return;
    m_width = width;
    emit contentColumnWidthChanged(width);
}
