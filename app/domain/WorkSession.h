#pragma once

#include "domain/Hashing.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

// One contiguous worked segment of a local day. Pausing closes the running
// segment and resuming opens a new one; at most one segment runs at a time.
struct WorkSession
{
    QString id;
    QString day; // "yyyy-MM-dd"
    QDateTime startedAt; // as corrected by the user, if corrected
    std::optional<QDateTime> endedAt; // absent while the segment runs
    std::optional<QDateTime> originalStartedAt; // the untouched start of a corrected segment
    bool isDayEnd = false; // ended by stop-for-today: the day reads as done, not paused

    bool operator==(const WorkSession &) const = default;

    bool isRunning() const { return !endedAt.has_value(); }
};

inline size_t qHash(const WorkSession &session, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, session.id, session.day, session.startedAt, session.endedAt,
                            session.originalStartedAt, session.isDayEnd);
}
