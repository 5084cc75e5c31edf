#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the collaboration sync loop is doing. `pending` counts the outbox
// operations the server has not acknowledged yet.
struct TeamSyncState
{
    enum class Kind { connecting, online, waiting, authenticationRequired, blocked, stopped };

    Kind kind = Kind::stopped;
    qint64 pending = 0;
    QDateTime lastSuccess; // online
    QString message;       // waiting, authenticationRequired, blocked
    QDateTime retryAt;     // waiting
    int attempt = 0;       // waiting

    static TeamSyncState connecting(qint64 pending) { return {Kind::connecting, pending, {}, {}, {}, 0}; }
    static TeamSyncState online(const QDateTime &lastSuccess, qint64 pending)
    {
        return {Kind::online, pending, lastSuccess, {}, {}, 0};
    }
    static TeamSyncState waiting(const QString &message, qint64 pending, const QDateTime &retryAt, int attempt)
    {
        return {Kind::waiting, pending, {}, message, retryAt, attempt};
    }
    static TeamSyncState authenticationRequired(const QString &message, qint64 pending)
    {
        return {Kind::authenticationRequired, pending, {}, message, {}, 0};
    }
    static TeamSyncState blocked(const QString &message, qint64 pending)
    {
        return {Kind::blocked, pending, {}, message, {}, 0};
    }
    static TeamSyncState stopped() { return {}; }

    bool operator==(const TeamSyncState &) const = default;
};

// The most recent durations of one kind of sync work, in seconds.
struct TeamTimingSamples
{
    static constexpr qsizetype kCapacity = 128;

    QList<double> durations;

    // Keeps at most kCapacity samples, dropping the oldest.
    void record(double seconds);
    // Nearest-rank 95th percentile; none without samples.
    std::optional<double> percentile95() const;

    bool operator==(const TeamTimingSamples &) const = default;
};

struct TeamSyncMetrics
{
    TeamTimingSamples search;
    TeamTimingSamples apply;
    TeamTimingSamples acknowledgement;
    TeamTimingSamples catchUp;
    qint64 receivedOperations = 0;
    qint64 projectionRefreshes = 0;

    bool operator==(const TeamSyncMetrics &) const = default;
};
