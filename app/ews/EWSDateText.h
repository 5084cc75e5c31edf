#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// The date-time texts of Exchange requests and answers: internet date-times
// (RFC 3339) with whole seconds when written.
namespace EWSDateText {

// "2026-03-02T09:00:00Z": the point in time in UTC, seconds truncated.
QString utc(const QDateTime &at);

// The point in time as the wall clock of `zone` shows it, with that zone's
// offset at that moment ("2026-03-02T00:00:00+01:00"); "Z" for an offset of
// zero. Seconds truncated.
QString inZone(const QDateTime &at, const QTimeZone &zone);

// Reads an internet date-time with or without fractional seconds (kept to
// the millisecond) from the trimmed text; the zone designator is required.
// Anything else, an impossible date or time among it, gives none.
std::optional<QDateTime> read(const QString &text);

} // namespace EWSDateText
