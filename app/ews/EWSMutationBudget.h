#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class Clock;

// The safety limit on mailbox changes of one client: at most 30 writes in
// any rolling 60 seconds. A write is charged when its request is built, so
// one that later fails still counts; reads are never limited. Thread-safe.
class EWSMutationBudget
{
public:
    static constexpr int limit = 30;
    static constexpr int windowSeconds = 60;

    explicit EWSMutationBudget(std::shared_ptr<Clock> clock);

    // The EWS operations that change the mailbox; they are charged here and
    // never sent twice.
    static bool isMutating(const QString &action);

    // Charges a write; throws EWSError::mutationLimitExceeded (recording
    // nothing) when the window is full. Does nothing for a read.
    void consume(const QString &action);

private:
    std::shared_ptr<Clock> m_clock;
    std::mutex m_mutex;
    QList<QDateTime> m_timestamps;
};
