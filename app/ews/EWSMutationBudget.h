#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class Clock;

// The safety limit on mailbox changes of one client: at most 30 writes in
// any rolling 60 seconds. A write is charged when its request is built, so
// one that later fails still counts; reads are never limited. Thread-safe.
// Both mail clients count their writes here.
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
    // Charges `action` as a write whatever its name; refuses as consume().
    void charge(const QString &action);

    // The window after charging at `chargingAt`: the timestamps at or after
    // one window before it (a charge exactly 60 seconds old still counts), in
    // their order, followed by `chargingAt`; none when `limit` or more remain.
    static std::optional<QList<QDateTime>> budgetTimestamps(const QList<QDateTime> &after, const QDateTime &chargingAt,
                                                            int limit);

private:
    std::shared_ptr<Clock> m_clock;
    std::mutex m_mutex;
    QList<QDateTime> m_timestamps;
};
