#include "domain/AIProcessingWindow.h"

#include "domain/Localized.h"
#include "platform/Clock.h"

namespace {

constexpr RawValue::Entry<AIProcessingWindow> kAIProcessingWindowRawTexts[] = {
    {AIProcessingWindow::month, u"Last month"},
    {AIProcessingWindow::threeMonths, u"Last 3 months"},
    {AIProcessingWindow::sixMonths, u"Last 6 months"},
    {AIProcessingWindow::year, u"Last year"},
    {AIProcessingWindow::all, u"All emails"},
};

constexpr qint64 kSecondsPerDay = 86400;

// Calendar step back from now, and the fixed span used when the calendar
// cannot form the stepped-back date.
struct Step
{
    int months;
    qint64 fallbackSeconds;
};

Step stepOf(AIProcessingWindow window)
{
    switch (window) {
    case AIProcessingWindow::month:
        return {1, 30 * kSecondsPerDay};
    case AIProcessingWindow::threeMonths:
        return {3, 90 * kSecondsPerDay};
    case AIProcessingWindow::sixMonths:
        return {6, 180 * kSecondsPerDay};
    case AIProcessingWindow::year:
        return {12, 365 * kSecondsPerDay};
    case AIProcessingWindow::all:
        break;
    }
    return {0, 0};
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

QString toRaw(AIProcessingWindow window)
{
    return RawValue::text(kAIProcessingWindowRawTexts, window);
}

template<>
std::optional<AIProcessingWindow> fromRaw<AIProcessingWindow>(const QString &raw)
{
    return RawValue::find(kAIProcessingWindowRawTexts, raw);
}

QList<AIProcessingWindow> allAIProcessingWindows()
{
    return RawValue::cases(kAIProcessingWindowRawTexts);
}

AIProcessingWindow storedAIProcessingWindow(const std::optional<QString> &stored)
{
    if (!stored)
        return AIProcessingWindow::threeMonths;
    return fromRaw<AIProcessingWindow>(*stored).value_or(AIProcessingWindow::threeMonths);
}

QString label(AIProcessingWindow window)
{
    return localized(toRaw(window));
}

QString sentenceLabel(AIProcessingWindow window)
{
    if (window == AIProcessingWindow::all)
        return localized(QStringLiteral("all mail"));
    return localized(QStringLiteral("the ") + toRaw(window).toLower());
}

QDateTime cutoff(AIProcessingWindow window, const QDateTime &now)
{
    if (window == AIProcessingWindow::all)
        return distantPast();
    const Step step = stepOf(window);
    // Month arithmetic on the local calendar: QDateTime clamps the day to the
    // target month's length and moves a time in a daylight-saving gap forward.
    const QDateTime stepped = now.toLocalTime().addMonths(-step.months);
    if (!stepped.isValid())
        return now.toUTC().addSecs(-step.fallbackSeconds);
    return stepped.toUTC();
}

QDateTime cutoff(AIProcessingWindow window, const Clock &clock)
{
    return cutoff(window, clock.now());
}

bool isInsideWindow(const std::optional<QDateTime> &dateReceived, const QDateTime &cutoff)
{
    return dateReceived && *dateReceived >= cutoff;
}
