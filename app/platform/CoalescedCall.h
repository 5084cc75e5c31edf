#pragma once

#include <QPointer>

#include <functional>

class QObject;

// Runs a call once on the next turn of the event loop, however often it was
// asked for meanwhile: a view that watches many values rebuilds once per
// burst of changes, and never from inside the handler of one of its own
// controls (a menu rebuilt while it dispatches its click would be deleted
// under it). Dropped with its context.
class CoalescedCall
{
public:
    CoalescedCall(QObject *context, std::function<void()> call);

    void schedule();
    // The call ran by other means: a scheduled turn does nothing.
    void cancel() { m_pending = false; }
    bool isPending() const { return m_pending; }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};
