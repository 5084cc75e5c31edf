#include "state/NotificationSettingsState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

#include <limits>

namespace {

const QString kEnabledKey = QStringLiteral("notifyEnabled");
const QString kModeKey = QStringLiteral("notifyMode");
const QString kTagsKey = QStringLiteral("notifyTags");
const QString kQuietHoursKey = QStringLiteral("notifyQuietHoursEnabled");
const QString kQuietStartKey = QStringLiteral("notifyQuietStartMinutes");
const QString kQuietEndKey = QStringLiteral("notifyQuietEndMinutes");
const QString kWorkdaysOnlyKey = QStringLiteral("notifyWorkdaysOnly");

} // namespace

NotificationSettingsState::NotificationSettingsState(AppState &state)
    : m_state(state)
{
    UserDefaults defaults = state.accountDefaults();
    StatePersistence::persist(notifyEnabled, defaults, kEnabledKey);
    StatePersistence::persist(notifyMode, defaults, kModeKey);
    // The tag set is the one set kept in its own iteration order rather than
    // sorted: readers treat it as a set, and earlier versions wrote it so.
    notifyTags.setChangeHandler([this, defaults](const QSet<QString> &) mutable {
        const QSet<QString> &tags = notifyTags.get();
        defaults.setStringList(kTagsKey, QStringList(tags.begin(), tags.end()));
    });
    StatePersistence::persist(notifyQuietHoursEnabled, defaults, kQuietHoursKey);
    StatePersistence::persist(notifyQuietStartMinutes, defaults, kQuietStartKey);
    StatePersistence::persist(notifyQuietEndMinutes, defaults, kQuietEndKey);
    StatePersistence::persist(notifyWorkdaysOnly, defaults, kWorkdaysOnlyKey);
}

void NotificationSettingsState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    notifyEnabled.restore(defaults.boolean(kEnabledKey).value_or(false));
    notifyMode.restore(StatePersistence::readEnum(defaults, kModeKey, NotificationMode::selectedTags));
    // Only an absent list gives the default set: a stored empty list means the
    // user cleared every tag.
    if (const std::optional<QStringList> tags = defaults.stringList(kTagsKey))
        notifyTags.restore(QSet<QString>(tags->begin(), tags->end()));
    else
        notifyTags.restore(defaultNotifyTags());
    notifyQuietHoursEnabled.restore(defaults.boolean(kQuietHoursKey).value_or(false));
    const auto minutes = [&defaults](const QString &key, int fallback) {
        const std::optional<qint64> stored = defaults.integer(key);
        if (!stored || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(*stored);
    };
    notifyQuietStartMinutes.restore(minutes(kQuietStartKey, defaultQuietStartMinutes));
    notifyQuietEndMinutes.restore(minutes(kQuietEndKey, defaultQuietEndMinutes));
    notifyWorkdaysOnly.restore(defaults.boolean(kWorkdaysOnlyKey).value_or(false));
}

NotificationSchedule NotificationSettingsState::schedule(const QSet<int> &workingWeekdays) const
{
    NotificationSchedule schedule;
    schedule.quietHoursEnabled = notifyQuietHoursEnabled();
    schedule.quietStartMinutes = notifyQuietStartMinutes();
    schedule.quietEndMinutes = notifyQuietEndMinutes();
    schedule.workdaysOnly = notifyWorkdaysOnly();
    schedule.workdays = workingWeekdays;
    return schedule;
}

QSet<QString> NotificationSettingsState::defaultNotifyTags()
{
    return {QStringLiteral("Action Required")};
}
