#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// The date-time texts of Microsoft Graph. Pure functions, safe on any thread.
namespace GraphDates {

// A point in time from a Graph date-time text: "2024-05-01T10:20:30Z", with
// an offset ("+02:00", "-05:00"), with fractional seconds (dropped, as the
// server's seven digits carry nothing the mail records keep), or without any
// zone, the form of a dateTime in a date-time-with-zone record, which is read
// as UTC. None for an absent, empty or unusable text.
std::optional<QDateTime> parseGraphDate(const std::optional<QString> &text);

// The strict internet date-time reader behind parseGraphDate: a full date
// with dashes, "T", a full time with colons and a zone, either "Z" or an
// hours-and-minutes offset with a colon; no fraction, no other form. The
// result is in UTC.
std::optional<QDateTime> isoFormatterDate(QStringView text);

// `instant` as the UTC wall-clock text that calendar requests carry,
// "2024-05-01T08:20:30": no fraction, no zone designator, ASCII digits
// whatever the user's locale. Empty for an invalid point in time or a year
// outside 1 to 9999.
QString isoRenderFormatterString(const QDateTime &instant);

} // namespace GraphDates
