#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Clock;

// The span of received mail that background language-model work, the
// assistant, the review queue and the daily brief look at. The raw texts are
// the display labels.
enum class AIProcessingWindow {
    month,       // "Last month"
    threeMonths, // "Last 3 months"
    sixMonths,   // "Last 6 months"
    year,        // "Last year"
    all,         // "All emails"
};

QString toRaw(AIProcessingWindow window);
template<>
std::optional<AIProcessingWindow> fromRaw<AIProcessingWindow>(const QString &raw);

// Every window in declared order, as pickers offer them.
QList<AIProcessingWindow> allAIProcessingWindows();

// The window kept in settings; a missing or unreadable value means
// threeMonths.
AIProcessingWindow storedAIProcessingWindow(const std::optional<QString> &stored);

// The display label, through the string table.
QString label(AIProcessingWindow window);

// The window inside a sentence: "all mail", or "the last 3 months" and the
// like (the label in lower case after "the ").
QString sentenceLabel(AIProcessingWindow window);

// The earliest received time inside the window: `now` moved back by whole
// calendar months or a year in the local calendar (a day missing in the
// target month becomes that month's last day), or the distant past for all.
QDateTime cutoff(AIProcessingWindow window, const QDateTime &now);
QDateTime cutoff(AIProcessingWindow window, const Clock &clock);

// A message is inside the window when it has a received date not earlier than
// the cutoff; a message without a date is outside, even for all.
bool isInsideWindow(const std::optional<QDateTime> &dateReceived, const QDateTime &cutoff);

inline size_t qHash(AIProcessingWindow window, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(window), seed);
}
