#pragma once

#include "domain/PersonPosition.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// The small records that hang off a person. Days are "yyyy-MM-dd" texts in
// the local calendar. Each compares and hashes by all of its fields.

// One employment period; `endDay` is absent while the period is current.
struct PersonRolePeriod
{
    QString id;
    QString personId;
    PersonPosition position = PersonPosition::none;
    QString salaryGroup;
    QString startDay; // inclusive
    std::optional<QString> endDay; // inclusive

    bool operator==(const PersonRolePeriod &) const = default;
};

// A calendar event the person was tagged in; identified by `eventId`. Title
// and start are cached from the moment of tagging.
struct PersonMeeting
{
    QString eventId;
    QString title;
    std::optional<QDateTime> start;

    bool operator==(const PersonMeeting &) const = default;
};

// A labelled date such as a thesis defence.
struct PersonDate
{
    QString id;
    QString personId;
    QString label;
    QString day;

    bool operator==(const PersonDate &) const = default;
};

// A salary group that was replaced, and the day the change was noted.
struct PersonSalaryEntry
{
    QString id;
    QString personId;
    QString value;
    QString notedDay;

    bool operator==(const PersonSalaryEntry &) const = default;
};

// A user-defined roster column; its id keys `Person::custom`.
struct PersonField
{
    QString id;
    QString name;
    int position = 0;

    bool operator==(const PersonField &) const = default;
};

// A user-created roster group, shown as a tab.
struct PersonGroup
{
    QString id;
    QString name;
    int position = 0;

    bool operator==(const PersonGroup &) const = default;
};

// One dated entry of the people calendar; ids are unique within one range.
struct PersonCalendarEntry
{
    QString id;
    QString personId;
    QString personName;
    QString label;
    QString day;

    bool operator==(const PersonCalendarEntry &) const = default;
};

size_t qHash(const PersonRolePeriod &period, size_t seed = 0);
size_t qHash(const PersonMeeting &meeting, size_t seed = 0);
size_t qHash(const PersonDate &date, size_t seed = 0);
size_t qHash(const PersonSalaryEntry &entry, size_t seed = 0);
size_t qHash(const PersonField &field, size_t seed = 0);
size_t qHash(const PersonGroup &group, size_t seed = 0);
size_t qHash(const PersonCalendarEntry &entry, size_t seed = 0);
