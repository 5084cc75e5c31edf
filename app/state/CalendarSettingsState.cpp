#include "state/CalendarSettingsState.h"

#include "accounts/MailAccountPaths.h"
#include "calendar/CalendarFeedConfiguration.h"
#include "calendar/CalendarViewMode.h"
#include "domain/Localized.h"
#include "secrets/CredentialStorage.h"
#include "state/AppState.h"
#include "state/CalendarFeedLoading.h"
#include "state/StatePersistence.h"

#include <QJsonArray>

namespace {

constexpr int minutesPerDay = 1440;

// An array of whole numbers; anything else (or an empty array) is no value.
std::optional<QSet<int>> readWeekdays(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QJsonValue> value = defaults.value(key);
    if (!value || !value->isArray())
        return std::nullopt;
    QSet<int> weekdays;
    for (const QJsonValue &element : value->toArray()) {
        const double number = element.toDouble(-1.0);
        if (!element.isDouble() || number != static_cast<int>(number))
            return std::nullopt;
        weekdays.insert(static_cast<int>(number));
    }
    if (weekdays.isEmpty())
        return std::nullopt;
    return weekdays;
}

} // namespace

CalendarSettingsState::CalendarSettingsState(AppState &state)
    : m_state(state)
{
    UserDefaults &defaults = m_state.accountDefaults();
    using StatePersistence::persist;
    persist(calendarHiddenFeeds, defaults, hiddenFeedsKey);
    persist(calendarViewMode, defaults, viewModeKey);
    persist(calendarShowExchange, defaults, showExchangeKey);
    persist(calendarShowLeave, defaults, showLeaveKey);
    persist(calendarShowPeopleDates, defaults, showPeopleDatesKey);
    persist(calendarShowTasks, defaults, showTasksKey);
    persist(calendarShowNotes, defaults, showNotesKey);
    persist(calendarCollapseAllDayEvents, defaults, collapseAllDayKey);
    persist(calendarDefaultEventMinutes, defaults, defaultEventMinutesKey);
    persist(workingHoursEnabled, defaults, workingHoursEnabledKey);
    persist(workingWeekdays, defaults, workingWeekdaysKey);
    persist(workDayStartMinutes, defaults, workDayStartKey);
    persist(workDayEndMinutes, defaults, workDayEndKey);

    eventRemindersEnabled.setChangeHandler([this](const bool &previous) {
        StatePersistence::write(m_state.accountDefaults(), remindersEnabledKey, eventRemindersEnabled.get());
        if (previous && !eventRemindersEnabled.get())
            refreshEventRemindersSoon();
    });
    eventReminderLeadMinutes.setChangeHandler([this](const int &previous) {
        StatePersistence::write(m_state.accountDefaults(), reminderLeadKey, eventReminderLeadMinutes.get());
        if (eventReminderLeadMinutes.get() != previous)
            refreshEventRemindersSoon();
    });

    calendarFeeds.setChangeHandler([this](const QList<CalendarFeed> &previous) { onFeedsChanged(previous); });
}

CalendarSettingsState::~CalendarSettingsState() = default;

void CalendarSettingsState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    const auto flag = [&defaults](const QString &key, bool fallback) {
        return defaults.boolean(key).value_or(fallback);
    };
    const auto wholeNumber = [&defaults](const QString &key, int fallback) {
        return static_cast<int>(defaults.integer(key).value_or(fallback));
    };
    calendarHiddenFeeds.restore(defaults.string(hiddenFeedsKey).value_or(QString()));
    const QString viewMode = defaults.string(viewModeKey).value_or(QString());
    calendarViewMode.restore(fromRaw<CalendarViewMode>(viewMode) ? viewMode : toRaw(CalendarViewMode::week));
    calendarShowExchange.restore(flag(showExchangeKey, true));
    calendarShowLeave.restore(flag(showLeaveKey, true));
    calendarShowPeopleDates.restore(flag(showPeopleDatesKey, true));
    calendarShowTasks.restore(flag(showTasksKey, true));
    calendarShowNotes.restore(flag(showNotesKey, true));
    calendarCollapseAllDayEvents.restore(flag(collapseAllDayKey, false));
    calendarDefaultEventMinutes.restore(wholeNumber(defaultEventMinutesKey, 60));
    workingHoursEnabled.restore(flag(workingHoursEnabledKey, true));
    workingWeekdays.restore(readWeekdays(defaults, workingWeekdaysKey).value_or(WorkingHours::standard().weekdays));
    workDayStartMinutes.restore(wholeNumber(workDayStartKey, WorkingHours::standard().startMinutes));
    workDayEndMinutes.restore(wholeNumber(workDayEndKey, WorkingHours::standard().endMinutes));
    eventRemindersEnabled.restore(flag(remindersEnabledKey, false));
    eventReminderLeadMinutes.restore(wholeNumber(reminderLeadKey, 10));

    restoreFeeds();
}

void CalendarSettingsState::restoreFeeds()
{
    m_state.credentials().addOptionalSecret(*this);
    CredentialStorage *storage = m_state.credentialStorage();
    // Nothing is read before the user chose where secrets live; the re-read
    // after that choice restores the list. A demo account never saves one.
    if (!storage || m_state.isDemo() || m_state.requiresCredentialStorageDisclosure())
        return;
    const CalendarFeedLoading::Result result
        = CalendarFeedLoading::load(*storage, m_state.credentialStorageMode(), m_state.accountProfileID(),
                                    m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy,
                                    m_state.accountDefaults());
    if (result.unavailable)
        m_state.credentials().optionalSecretsUnavailable.restore(true);
    else
        calendarFeeds.restore(result.feeds);
}

QString CalendarSettingsState::feedsAccount() const
{
    return CalendarFeedLoading::feedsAccount(m_state.accountProfileID());
}

void CalendarSettingsState::onFeedsChanged(const QList<CalendarFeed> &previous)
{
    if (isRestoringCalendarFeeds)
        return;
    CredentialState &credentials = m_state.credentials();
    const QList<CalendarFeed> attempted = calendarFeeds.get();
    if (credentials.isLoadingStoredSecrets || m_state.isDemo() || !m_state.credentialStorage()) {
        followFeedChange(previous, attempted);
        return;
    }
    const QString text = attempted.isEmpty() ? QString() : CalendarFeedLoading::encode(attempted);
    credentials.writeSecret(feedsAccount(), text, [this, previous, attempted](bool succeeded) {
        CredentialState &credentials = m_state.credentials();
        credentials.recordSecretWrite(
            SecretWriteKind::calendarFeeds, succeeded,
            localizedFormat(
                QStringLiteral("Could not update the calendar feed addresses in %@. The previous saved list was kept."),
                {credentials.storagePlace()}));
        if (succeeded) {
            followFeedChange(previous, attempted);
            return;
        }
        // Put the stored list back on screen, unless the user has moved on to
        // another list meanwhile (its own write decides then).
        if (calendarFeeds.get() != attempted)
            return;
        isRestoringCalendarFeeds = true;
        calendarFeeds.set(previous);
        isRestoringCalendarFeeds = false;
    });
}

void CalendarSettingsState::followFeedChange(const QList<CalendarFeed> &previous, const QList<CalendarFeed> &current)
{
    const QSet<QUuid> unchanged = CalendarFeedConfiguration::unchangedAddressIDs(previous, current);
    for (auto parse = calendarFeedParses.begin(); parse != calendarFeedParses.end();) {
        if (unchanged.contains(parse.key()))
            ++parse;
        else
            parse = calendarFeedParses.erase(parse);
    }
    refreshEventRemindersSoon();
}

void CalendarSettingsState::refreshEventRemindersSoon()
{
    QMetaObject::invokeMethod(
        &m_state,
        [this] {
            if (refreshEventReminders)
                refreshEventReminders();
        },
        Qt::QueuedConnection);
}

std::optional<WorkingHours> CalendarSettingsState::workingHours() const
{
    const int start = workDayStartMinutes.get();
    const int end = workDayEndMinutes.get();
    if (!workingHoursEnabled.get() || workingWeekdays.get().isEmpty() || start < 0 || start >= end
        || end > minutesPerDay)
        return std::nullopt;
    return WorkingHours{workingWeekdays.get(), start, end};
}

bool CalendarSettingsState::isGoogleCalendarConfigured() const
{
    return !calendarFeeds.get().isEmpty() || m_googleCalendar.saved.get().has_value();
}

StoredOptionalSecret::Read CalendarSettingsState::prepareReload()
{
    CredentialStorage *storage = m_state.credentialStorage();
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    const QUuid profileID = m_state.accountProfileID();
    const bool migrateLegacy = m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy;
    UserDefaults defaults = m_state.accountDefaults();
    return [this, storage, mode, profileID, migrateLegacy, defaults]() -> Apply {
        if (!storage)
            return [] { return true; };
        const CalendarFeedLoading::Result result
            = CalendarFeedLoading::load(*storage, mode, profileID, migrateLegacy, defaults);
        return [this, result] {
            if (result.unavailable)
                return false;
            calendarFeeds.set(result.feeds);
            // The list in the store is the one just read: a failure to save
            // an earlier list no longer stands.
            m_state.credentials().failedSecretWrites.remove(SecretWriteKind::calendarFeeds);
            return true;
        };
    };
}

std::optional<std::pair<QString, QByteArray>> CalendarSettingsState::inMemorySecret() const
{
    if (calendarFeeds.get().isEmpty())
        return std::nullopt;
    return std::make_pair(feedsAccount(), CalendarFeedLoading::encode(calendarFeeds.get()).toUtf8());
}
