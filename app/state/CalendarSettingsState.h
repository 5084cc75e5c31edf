#pragma once

#include "calendar/CalendarFeedParse.h"
#include "calendar/CalendarRequests.h"
#include "calendar/GoogleCalendarConnection.h"
#include "calendar/WorkingHours.h"
#include "domain/CalendarFeed.h"
#include "state/ObservableProperty.h"
#include "state/StoredOptionalSecret.h"
#include "today/TodayEventTitle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;

// The account's calendar settings: which sources the calendar shows, how the
// grid looks, working hours, event reminders and the subscribed feeds, with
// the one-shot requests that ask the calendar space to show a date, reveal an
// event or open the event editor.
//
// The settings live in the account defaults; the feed list, whose addresses
// may carry private tokens, is a secret. A feed list that cannot be saved is
// reported and put back in memory, so what the user sees is what is stored.
class CalendarSettingsState : public StoredOptionalSecret
{
public:
    explicit CalendarSettingsState(AppState &state);
    ~CalendarSettingsState() override;

    // Reads the settings, and the feed list from the secret store (moving the
    // single-account layout's feeds once) without writing it back.
    void restore();

    // Saving a list writes the secret item (deletes it for an empty list);
    // once saved, the cached parses of removed feeds and of feeds with a new
    // address are dropped and the event reminders follow the new feeds.
    ObservableProperty<QList<CalendarFeed>> calendarFeeds;
    // Identifiers (standard UUID text) of hidden feeds, sorted, joined by commas.
    ObservableProperty<QString> calendarHiddenFeeds;
    // A CalendarViewMode raw text.
    ObservableProperty<QString> calendarViewMode{QStringLiteral("week")};
    ObservableProperty<bool> calendarShowExchange{true};
    ObservableProperty<bool> calendarShowLeave{true};
    ObservableProperty<bool> calendarShowPeopleDates{true};
    ObservableProperty<bool> calendarShowTasks{true};
    ObservableProperty<bool> calendarShowNotes{true};
    ObservableProperty<bool> calendarCollapseAllDayEvents{false};
    // The length of a new event.
    ObservableProperty<int> calendarDefaultEventMinutes{60};
    ObservableProperty<bool> workingHoursEnabled{true};
    // Calendar weekday numbers, 1 = Sunday … 7 = Saturday.
    ObservableProperty<QSet<int>> workingWeekdays{WorkingHours::standard().weekdays};
    ObservableProperty<int> workDayStartMinutes{WorkingHours::standard().startMinutes};
    ObservableProperty<int> workDayEndMinutes{WorkingHours::standard().endMinutes};
    // Turning reminders off refreshes them (without a default lead time);
    // turning them on only stores the setting, the settings page asks for
    // permission and refreshes itself.
    ObservableProperty<bool> eventRemindersEnabled{false};
    // A changed lead time refreshes the reminders.
    ObservableProperty<int> eventReminderLeadMinutes{10};

    // Requests: show this date, reveal this event, open the editor. The
    // calendar space takes the last two and sets them back to none.
    ObservableProperty<std::optional<QDateTime>> calendarRevealDate;
    ObservableProperty<std::optional<CalendarEventRevealRequest>> pendingCalendarEventReveal;
    ObservableProperty<std::optional<CalendarEventDraftRequest>> pendingCalendarEventDraft;
    // Short titles of the day's events, made by the assistant for Today.
    ObservableProperty<QHash<QString, TodayEventTitle>> shortenedEventTitles;

    // The last parse of each feed, by feed identifier.
    QHash<QUuid, CalendarFeedParse> calendarFeedParses;
    // Set while a list that could not be saved is put back.
    bool isRestoringCalendarFeeds = false;
    // Kept by the reminder refreshes: one runs at a time, and a request
    // during a run makes it run once more.
    bool isRefreshingEventReminders = false;
    bool eventReminderRerunNeeded = false;
    bool isRefreshingTodoReminders = false;
    bool todoReminderRerunNeeded = false;

    // The working hours in force: none while switched off, without weekdays,
    // or unless 0 <= start < end <= 1440.
    std::optional<WorkingHours> workingHours() const;
    // Subscribed feeds count as Google events, so either feeds or a saved
    // Google account.
    bool isGoogleCalendarConfigured() const;

    GoogleCalendarConnection &googleCalendar() { return m_googleCalendar; }
    const GoogleCalendarConnection &googleCalendar() const { return m_googleCalendar; }

    // Collects the events of every source and schedules their reminders.
    // Provided by the calendar feature.
    std::function<void()> refreshEventReminders;

    // StoredOptionalSecret
    SecretWriteKind secretWriteKind() const override { return SecretWriteKind::calendarFeeds; }
    Read prepareReload() override;
    std::optional<std::pair<QString, QByteArray>> inMemorySecret() const override;

    QString feedsAccount() const;

    static inline const QString hiddenFeedsKey = QStringLiteral("calendarHiddenFeeds");
    static inline const QString viewModeKey = QStringLiteral("calendarViewMode");
    static inline const QString showExchangeKey = QStringLiteral("calendarShowExchange");
    static inline const QString showLeaveKey = QStringLiteral("calendarShowLeave");
    static inline const QString showPeopleDatesKey = QStringLiteral("calendarShowPeopleDates");
    static inline const QString showTasksKey = QStringLiteral("calendarShowTasks");
    static inline const QString showNotesKey = QStringLiteral("calendarShowNotes");
    static inline const QString collapseAllDayKey = QStringLiteral("calendarCollapseAllDayEvents");
    static inline const QString defaultEventMinutesKey = QStringLiteral("calendarDefaultEventMinutes");
    static inline const QString workingHoursEnabledKey = QStringLiteral("workingHoursEnabled");
    static inline const QString workingWeekdaysKey = QStringLiteral("workingWeekdays");
    static inline const QString workDayStartKey = QStringLiteral("workDayStartMinutes");
    static inline const QString workDayEndKey = QStringLiteral("workDayEndMinutes");
    static inline const QString remindersEnabledKey = QStringLiteral("eventRemindersEnabled");
    static inline const QString reminderLeadKey = QStringLiteral("eventReminderLeadMinutes");

private:
    void onFeedsChanged(const QList<CalendarFeed> &previous);
    // What follows a saved (or not to be saved) list: prune the parse cache
    // and refresh the reminders.
    void followFeedChange(const QList<CalendarFeed> &previous, const QList<CalendarFeed> &current);
    void restoreFeeds();
    void refreshEventRemindersSoon();

    AppState &m_state;
    GoogleCalendarConnection m_googleCalendar;
};
