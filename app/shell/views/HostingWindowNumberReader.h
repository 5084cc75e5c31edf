#pragma once

#include "platform/CoalescedCall.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// Stable numbers for top-level windows. Qt has no platform window numbers
// that survive a window being recreated, so each top-level widget gets the
// next number of a process-wide counter the first time it is asked for, and
// keeps it for its life.
namespace WindowNumbers {

int number(QWidget *topLevel);

} // namespace WindowNumbers

// An invisible, zero-size widget that reports the number of the window that
// hosts it: absent while that window has no platform window yet (not shown)
// or the reader is not inside a window. Reports are always delivered later,
// from the event loop, after the change that caused them, and may repeat the
// same number; callers compare with the last number they kept.
class HostingWindowNumberReader : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<int> windowNumber)>;

    explicit HostingWindowNumberReader(QWidget *parent = nullptr);

    // Replaces the callback, then reports the current window once.
    void setOnChange(Callback callback);

    // The number of the hosting window now.
    std::optional<int> currentWindowNumber() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void queueReport();

    Callback m_onChange;
    // Every ancestor: moving any of them can move the reader to another window.
    QList<QPointer<QWidget>> m_watched;
    CoalescedCall m_report{this, [this] {
        if (m_onChange)
            m_onChange(currentWindowNumber());
    }};
};
