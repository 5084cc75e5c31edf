#pragma once

#include "design/Binding.h"
#include "design/DayCalendar.h"

#include <QDateTime>

#include <optional>

// How a date field reaches the caller's date: a date that always exists, an
// optional date, or a date with a separate on/off switch (a filter bound that
// keeps its date while switched off). Everything stored is a day start.
class MonoDateStorage
{
public:
    enum class Kind { required, optional, enabled };

    static MonoDateStorage required(Binding<QDateTime> date);
    // The date can be cleared only when `allowsClear` is set.
    static MonoDateStorage optional(Binding<std::optional<QDateTime>> date, bool allowsClear);
    static MonoDateStorage enabled(Binding<QDateTime> date, Binding<bool> isOn);

    Kind kind() const { return m_kind; }

    // What the field shows: for `enabled` only while the switch is on.
    std::optional<QDateTime> selectedDate() const;
    // What a calendar opens on: the kept date of `enabled` also while it is
    // off; for an empty `optional` the start of today (nothing is written).
    QDateTime pickerDate(const QDateTime &startOfToday) const;
    // Stores the start of `date`'s day, and turns an `enabled` switch on.
    void select(const QDateTime &date, const DayCalendar &calendar) const;
    // `optional` with allowsClear: stores no date; `enabled`: turns the
    // switch off and keeps the date; otherwise nothing.
    void clear() const;
    // Whether a field offers "Clear Date": never for `required`, for
    // `optional` only with allowsClear, always for `enabled`; and only while
    // a date is shown.
    bool offersClear() const;

private:
    MonoDateStorage() = default;

    Kind m_kind = Kind::required;
    Binding<QDateTime> m_date;
    Binding<std::optional<QDateTime>> m_optionalDate;
    Binding<bool> m_isOn;
    bool m_allowsClear = false;
};
