#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One event of the mail account's calendar.
struct EWSCalendarEvent
{
    QString id;        // the server's item identifier; the record's identity
    QString changeKey; // needed to update the event
    QString subject;
    std::optional<QDateTime> start; // absent when the server gave none
    std::optional<QDateTime> end;
    bool isAllDay = false;
    QString location; // empty when none

    bool operator==(const EWSCalendarEvent &other) const = default;
};

size_t qHash(const EWSCalendarEvent &event, size_t seed = 0) noexcept;
