#pragma once

#include "domain/Hashing.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>

// The user's exception to the global reminder lead time for one calendar
// event: a banner that many minutes before the start, or no banner at all.
// Kept per account under the event's reminder key; no value means the
// global default applies.
class EventReminderOverride
{
public:
    enum class Kind { leadMinutes, off };

    static EventReminderOverride leadMinutes(qint64 minutes) { return EventReminderOverride(Kind::leadMinutes, minutes); }
    static EventReminderOverride off() { return EventReminderOverride(Kind::off, 0); }

    Kind kind() const { return m_kind; }
    // The lead time of `leadMinutes`; none for `off`.
    std::optional<qint64> minutes() const
    {
        return m_kind == Kind::leadMinutes ? std::optional<qint64>(m_minutes) : std::nullopt;
    }

    // Two `off` values are equal whatever they were built from.
    bool operator==(const EventReminderOverride &) const = default;

    friend size_t qHash(const EventReminderOverride &value, size_t seed = 0) noexcept
    {
        return Hashing::combine(seed, value.m_kind, value.m_minutes);
    }

private:
    EventReminderOverride(Kind kind, qint64 minutes)
        : m_kind(kind)
        , m_minutes(minutes)
    {
    }

    Kind m_kind;
    qint64 m_minutes; // 0 for `off`, so that equality needs no special case
};
