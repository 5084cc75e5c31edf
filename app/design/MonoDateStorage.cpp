#include "design/MonoDateStorage.h"

MonoDateStorage MonoDateStorage::required(Binding<QDateTime> date)
{
    MonoDateStorage storage;
    storage.m_kind = Kind::required;
    storage.m_date = std::move(date);
    return storage;
}

MonoDateStorage MonoDateStorage::optional(Binding<std::optional<QDateTime>> date, bool allowsClear)
{
    MonoDateStorage storage;
    storage.m_kind = Kind::optional;
    storage.m_optionalDate = std::move(date);
    storage.m_allowsClear = allowsClear;
    return storage;
}

MonoDateStorage MonoDateStorage::enabled(Binding<QDateTime> date, Binding<bool> isOn)
{
    MonoDateStorage storage;
    storage.m_kind = Kind::enabled;
    storage.m_date = std::move(date);
    storage.m_isOn = std::move(isOn);
    return storage;
}

std::optional<QDateTime> MonoDateStorage::selectedDate() const
{
    switch (m_kind) {
    case Kind::required: return m_date.get();
    case Kind::optional: return m_optionalDate.get();
    case Kind::enabled: return m_isOn.get() ? std::optional(m_date.get()) : std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

QDateTime MonoDateStorage::pickerDate(const QDateTime &startOfToday) const
{
    switch (m_kind) {
    case Kind::required:
    case Kind::enabled: return m_date.get();
    case Kind::optional: return m_optionalDate.get().value_or(startOfToday);
    }
    Q_UNREACHABLE();
    return startOfToday;
}

void MonoDateStorage::select(const QDateTime &date, const DayCalendar &calendar) const
{
    const QDateTime dayStart = calendar.startOfDay(date);
    switch (m_kind) {
    case Kind::required: m_date.set(dayStart); return;
    case Kind::optional: m_optionalDate.set(dayStart); return;
    case Kind::enabled:
        m_date.set(dayStart);
        m_isOn.set(true);
        return;
    }
}

void MonoDateStorage::clear() const
{
    switch (m_kind) {
    case Kind::required: return;
    case Kind::optional:
        if (m_allowsClear)
            m_optionalDate.set(std::nullopt);
        return;
    case Kind::enabled: m_isOn.set(false); return;
    }
}

bool MonoDateStorage::offersClear() const
{
    const bool clearable = m_kind == Kind::enabled || (m_kind == Kind::optional && m_allowsClear);
    return clearable && selectedDate().has_value();
}
