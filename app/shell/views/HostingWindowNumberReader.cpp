#include "shell/views/HostingWindowNumberReader.h"

#include <QEvent>
#include <QVariant>

namespace WindowNumbers {

int number(QWidget *topLevel)
{
    static int lastNumber = 0;
    constexpr const char *kProperty = "quorvexWindowNumber";
    const QVariant stored = topLevel->property(kProperty);
    if (stored.isValid())
        return stored.toInt();
    const int assigned = ++lastNumber;
    topLevel->setProperty(kProperty, assigned);
    return assigned;
}

} // namespace WindowNumbers

HostingWindowNumberReader::HostingWindowNumberReader(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    watchWindow();
}

void HostingWindowNumberReader::setOnChange(Callback callback)
{
    m_onChange = std::move(callback);
    queueReport();
}

std::optional<int> HostingWindowNumberReader::currentWindowNumber() const
{
    QWidget *top = window();
    if (top == this || !top->windowHandle())
        return std::nullopt;
    return WindowNumbers::number(top);
}

bool HostingWindowNumberReader::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        queueReport();
    }
    return QWidget::event(event);
}

bool HostingWindowNumberReader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType() && m_watched.contains(static_cast<QWidget *>(watched))) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
        case QEvent::ParentChange:
            // A window was created or recreated, or an ancestor moved.
            watchWindow();
            queueReport();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HostingWindowNumberReader::watchWindow()
{
    QList<QPointer<QWidget>> ancestors;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        ancestors.append(ancestor);
    if (ancestors == m_watched)
        return;
    for (const QPointer<QWidget> &old : std::as_const(m_watched)) {
        if (old)
            old->removeEventFilter(this);
    }
    m_watched = ancestors;
    for (const QPointer<QWidget> &ancestor : std::as_const(m_watched))
        ancestor->installEventFilter(this);
}

void HostingWindowNumberReader::queueReport()
{
    // Read and reported on a later turn of the event loop: the window is
    // attached by then, and nothing is changed while views are being updated.
    m_report.schedule();
}
