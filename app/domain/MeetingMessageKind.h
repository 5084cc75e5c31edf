#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Whether a meeting message is a request or a cancellation; it decides what
// the meeting banner of the reading pane offers.
enum class MeetingMessageKind { request, cancellation };

// The kind of a message by its Exchange item class, compared in lower case by
// prefix ("IPM.Schedule.Meeting.Request…" or "IPM.Schedule.Meeting.Canceled…");
// any other class (a meeting response, plain mail) shows no banner.
std::optional<MeetingMessageKind> meetingMessageKind(const QString &itemClass);

inline size_t qHash(MeetingMessageKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}
