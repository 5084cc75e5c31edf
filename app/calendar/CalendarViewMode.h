#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// The layouts of the calendar grid; the raw text is the stored setting.
enum class CalendarViewMode { day, threeDay, week, month, agenda };

QString toRaw(CalendarViewMode mode);
template<>
std::optional<CalendarViewMode> fromRaw<CalendarViewMode>(const QString &raw);
