#pragma once

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

// When new-mail notifications are held back: quiet hours and non-working
// days. Built afresh from the settings whenever the notifier is about to
// notify.
struct NotificationSchedule
{
    bool quietHoursEnabled = false;
    int quietStartMinutes = 0; // minutes after local midnight
    int quietEndMinutes = 0;   // same unit, exclusive; before the start for a window across midnight
    bool workdaysOnly = false;
    // Working days as calendar weekday numbers: 1 is Sunday, 2 Monday, up to
    // 7 Saturday (not Qt's Monday-first numbering).
    QSet<int> workdays;

    // Whether a notification at `at` must be held back, reading the weekday
    // and the time of day in `zone`. A non-working day suppresses whatever
    // the quiet hours say; an empty quiet window (start equal to end)
    // suppresses nothing.
    bool isSuppressed(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
};

// Qt numbers weekdays from Monday = 1; the schedule from Sunday = 1.
int sundayFirstWeekday(int qtDayOfWeek);
