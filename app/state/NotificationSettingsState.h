#pragma once

#include "domain/NotificationMode.h"
#include "domain/NotificationSchedule.h"
#include "state/ObservableProperty.h"

#include <QSet>
#include <QString>

class AppState;

// Whether and for which messages new mail raises a notification, and when
// notifications are held back. Per account (account defaults); every
// assignment writes its key, also when the value is unchanged. The
// notification step after each synchronisation reads these values.
class NotificationSettingsState
{
public:
    explicit NotificationSettingsState(AppState &state);

    void restore();

    ObservableProperty<bool> notifyEnabled{false};
    ObservableProperty<NotificationMode> notifyMode{NotificationMode::selectedTags};
    // Names of tag rules; a name that no longer exists simply matches nothing.
    ObservableProperty<QSet<QString>> notifyTags{defaultNotifyTags()};
    ObservableProperty<bool> notifyQuietHoursEnabled{false};
    ObservableProperty<int> notifyQuietStartMinutes{defaultQuietStartMinutes};
    ObservableProperty<int> notifyQuietEndMinutes{defaultQuietEndMinutes};
    ObservableProperty<bool> notifyWorkdaysOnly{false};

    // The hold-back rule as of the current settings and the calendar's working
    // weekdays (1 = Sunday … 7 = Saturday).
    NotificationSchedule schedule(const QSet<int> &workingWeekdays) const;

    static constexpr int defaultQuietStartMinutes = 18 * 60;
    static constexpr int defaultQuietEndMinutes = 8 * 60;
    static QSet<QString> defaultNotifyTags();

private:
    AppState &m_state;
};
