#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// How far back in time mail-derived tasks count for planning. The raw text is
// what the setting stores and also the label shown.
enum class TaskPlanningWindow {
    week,     // "Last week"
    twoWeeks, // "Last 2 weeks"
    month,    // "Last month"
    aiWindow, // "All AI mail": no cutoff of its own
};

QString toRaw(TaskPlanningWindow window);
template<>
std::optional<TaskPlanningWindow> fromRaw<TaskPlanningWindow>(const QString &raw);

QList<TaskPlanningWindow> allTaskPlanningWindows();

// The raw text looked up in the string table.
QString label(TaskPlanningWindow window);

// The earliest time that still counts, as of `now`: whole local calendar days
// or one calendar month back at the same wall-clock time (so across a
// daylight-saving change a week is not always 604800 seconds). None for
// `aiWindow`, where the caller applies its own limit.
std::optional<QDateTime> cutoff(TaskPlanningWindow window, const QDateTime &now);

inline size_t qHash(TaskPlanningWindow window, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(window), seed);
}
