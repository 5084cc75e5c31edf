#include "AccountStateFixture.h"
#include "StateSuitesTest.h"

#include "accounts/MailAccountProfile.h"
#include "state/CalendarFeedLoading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

void runQueuedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// ==== Settings in the account defaults ====

class CalendarSettingsTest : public StateSuitesTest
{
};

TEST_F(CalendarSettingsTest, SettingsRestoreWithTheirDefaults)
{
    struct Case
    {
        const char *name;
        QByteArray stored;
        QString viewMode;
        QSet<int> weekdays;
        int start;
        bool showExchange;
    };
    const QSet<int> standardDays = WorkingHours::standard().weekdays;
    const Case cases[] = {
        {"absent", R"({})", QStringLiteral("week"), standardDays, 540, true},
        {"stored", R"({"calendarViewMode": "threeDay", "workingWeekdays": [7, 1], "workDayStartMinutes": 480,
                       "calendarShowExchange": false})",
         QStringLiteral("threeDay"), {1, 7}, 480, false},
        {"unknown text, empty days, other types",
         R"({"calendarViewMode": "year", "workingWeekdays": [], "workDayStartMinutes": "8:00",
             "calendarShowExchange": "no"})",
         QStringLiteral("week"), standardDays, 540, true},
        {"days that are not whole numbers", R"({"workingWeekdays": [2, "3"]})", QStringLiteral("week"),
         standardDays, 540, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(path("account.json"));
        writeSuiteFile(QStringLiteral("account.json"), testCase.stored);
        const auto state = makeState();
        const CalendarSettingsState &calendar = state->calendarSettings();
        EXPECT_EQ(calendar.calendarViewMode.get(), testCase.viewMode);
        EXPECT_EQ(calendar.workingWeekdays.get(), testCase.weekdays);
        EXPECT_EQ(calendar.workDayStartMinutes.get(), testCase.start);
        EXPECT_EQ(calendar.calendarShowExchange.get(), testCase.showExchange);
        EXPECT_EQ(calendar.eventReminderLeadMinutes.get(), 10);
        EXPECT_FALSE(calendar.eventRemindersEnabled.get());
        EXPECT_EQ(calendar.calendarDefaultEventMinutes.get(), 60);
    }
}

TEST_F(CalendarSettingsTest, WorkingHoursExistOnlyWhenEnabledAndInRange)
{
    struct Case
    {
        const char *name;
        bool enabled;
        QSet<int> weekdays;
        int start;
        int end;
        bool present;
    };
    const Case cases[] = {
        {"standard", true, {2, 3, 4, 5, 6}, 540, 1020, true},
        {"whole day", true, {1}, 0, 1440, true},
        {"start after end", true, {2}, 1020, 540, false},
        {"equal", true, {2}, 600, 600, false},
        {"past midnight", true, {2}, 600, 1441, false},
        {"negative start", true, {2}, -1, 600, false},
        {"no weekdays", true, {}, 540, 1020, false},
        {"switched off", false, {2}, 540, 1020, false},
    };
    const auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        calendar.workingHoursEnabled.set(testCase.enabled);
        calendar.workingWeekdays.set(testCase.weekdays);
        calendar.workDayStartMinutes.set(testCase.start);
        calendar.workDayEndMinutes.set(testCase.end);
        const std::optional<WorkingHours> hours = calendar.workingHours();
        EXPECT_EQ(hours.has_value(), testCase.present);
        if (hours) {
            EXPECT_EQ(*hours, (WorkingHours{testCase.weekdays, testCase.start, testCase.end}));
        }
    }
    EXPECT_EQ(accountSuite().integer("workDayEndMinutes"), 1020) << "out-of-range hours are stored as they are";

    calendar.workingWeekdays.set({6, 2, 4});
    EXPECT_EQ(accountSuite().value("workingWeekdays"), QJsonValue(QJsonArray{2, 4, 6}));
}

TEST_F(CalendarSettingsTest, RemindersRefreshWhenTurnedOffOrTheLeadTimeChanges)
{
    const auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    int refreshes = 0;
    calendar.refreshEventReminders = [&refreshes] { ++refreshes; };

    calendar.eventRemindersEnabled.set(true);
    runQueuedWork();
    EXPECT_EQ(refreshes, 0) << "turning reminders on only stores the setting";
    EXPECT_EQ(accountSuite().boolean("eventRemindersEnabled"), true);

    calendar.eventRemindersEnabled.set(false);
    EXPECT_EQ(refreshes, 0) << "the refresh runs as a task of its own";
    runQueuedWork();
    EXPECT_EQ(refreshes, 1);

    calendar.eventReminderLeadMinutes.set(10);
    runQueuedWork();
    EXPECT_EQ(refreshes, 1) << "an unchanged lead time is stored again without a refresh";
    EXPECT_EQ(accountSuite().integer("eventReminderLeadMinutes"), 10);

    calendar.eventReminderLeadMinutes.set(15);
    runQueuedWork();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(CalendarSettingsTest, GoogleCalendarCountsAsConfiguredWithFeedsOrASavedAccount)
{
    const auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    EXPECT_FALSE(calendar.isGoogleCalendarConfigured());

    calendar.googleCalendar().saved.set(GoogleCalendarConnection::SavedAccount{QStringLiteral("ada@example.org")});
    EXPECT_TRUE(calendar.isGoogleCalendarConfigured());
    calendar.googleCalendar().saved.set(std::nullopt);

    // No secret store here: the list changes in memory only.
    calendar.calendarFeeds.set({CalendarFeed{QUuid::createUuid(), QStringLiteral("Lab"),
                                             QStringLiteral("webcal://example.org/lab.ics")}});
    EXPECT_TRUE(calendar.isGoogleCalendarConfigured());
}

// ==== The feed list in the secret store ====

class CalendarFeedsTest : public AccountStateTest
{
protected:
    QString feedsAccount() const
    {
        return QStringLiteral("google-calendar-ics-feeds:") + MailAccountNames::lowerCaseID(profile.id);
    }

    static QList<CalendarFeed> decodeFeeds(const SecretReadOutcome &outcome)
    {
        return CalendarFeed::fromJsonArray(QJsonDocument::fromJson(outcome.text.toUtf8()).array());
    }

    static CalendarFeedParse parse()
    {
        return CalendarFeedParse{QDateTime::fromSecsSinceEpoch(1772441100, Qt::UTC), {}};
    }

    const CalendarFeed lab{QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")),
                           QStringLiteral("Lab"), QStringLiteral("webcal://example.org/lab.ics")};
    const CalendarFeed holidays{QUuid::fromString(QStringLiteral("{66666666-7777-8888-9999-aaaaaaaaaaaa}")),
                                QStringLiteral("Holidays"), QStringLiteral("https://example.org/holidays.ics")};
};

TEST_F(CalendarFeedsTest, SavingWritesTheListAndAnEmptyListDeletesTheItem)
{
    auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    int refreshes = 0;
    calendar.refreshEventReminders = [&refreshes] { ++refreshes; };

    calendar.calendarFeeds.set({lab, holidays});
    settleSecrets(*state);
    const SecretReadOutcome stored = storedSecret(feedsAccount());
    ASSERT_TRUE(stored.isFound());
    EXPECT_EQ(decodeFeeds(stored), (QList<CalendarFeed>{lab, holidays}));
    EXPECT_TRUE(stored.text.contains(QStringLiteral("\"id\":\"11111111-2222-3333-4444-555555555555\"")))
        << stored.text.toStdString();
    runQueuedWork();
    EXPECT_EQ(refreshes, 1) << "the reminders follow the saved feeds";

    // Read back at the next start without being written again.
    auto next = makeState();
    EXPECT_EQ(next->calendarSettings().calendarFeeds.get(), (QList<CalendarFeed>{lab, holidays}));
    EXPECT_EQ(next->credentials().pendingSecretWork(), 0);

    calendar.calendarFeeds.set({});
    settleSecrets(*state);
    EXPECT_EQ(storedSecret(feedsAccount()), SecretReadOutcome::missing()) << "not stored as \"[]\"";
}

TEST_F(CalendarFeedsTest, AFailedSaveShowsTheStoredListAgainUntilALaterSaveSucceeds)
{
    auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    CredentialState &credentials = state->credentials();
    calendar.calendarFeeds.set({lab});
    settleSecrets(*state);
    calendar.calendarFeedParses.insert(lab.id, parse());

    failKeyring(QStringLiteral("store"));
    QSignalSpy feedsChanged(calendar.calendarFeeds.notifier(), &PropertyNotifier::changed);
    calendar.calendarFeeds.set({lab, holidays});
    settleSecrets(*state);
    EXPECT_EQ(calendar.calendarFeeds.get(), QList<CalendarFeed>{lab}) << "observers see the old list again";
    EXPECT_EQ(feedsChanged.count(), 2);
    EXPECT_TRUE(credentials.failedSecretWrites.contains(SecretWriteKind::calendarFeeds));
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Could not update the calendar feed addresses in the system "
                                                      "keyring. The previous saved list was kept.")));
    EXPECT_TRUE(calendar.calendarFeedParses.contains(lab.id));

    backend->setScript({});
    EXPECT_EQ(decodeFeeds(storedSecret(feedsAccount())), QList<CalendarFeed>{lab});
    calendar.calendarFeeds.set({holidays});
    settleSecrets(*state);
    EXPECT_FALSE(credentials.failedSecretWrites.contains(SecretWriteKind::calendarFeeds));
    EXPECT_EQ(decodeFeeds(storedSecret(feedsAccount())), QList<CalendarFeed>{holidays});
}

TEST_F(CalendarFeedsTest, RenamingKeepsTheCachedParseAndANewAddressDropsIt)
{
    auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    calendar.calendarFeeds.set({lab, holidays});
    settleSecrets(*state);
    calendar.calendarFeedParses.insert(lab.id, parse());
    calendar.calendarFeedParses.insert(holidays.id, parse());

    CalendarFeed renamed = lab;
    renamed.name = QStringLiteral("Lab meetings");
    renamed.url = QStringLiteral("  webcal://example.org/lab.ics ");
    CalendarFeed moved = holidays;
    moved.url = QStringLiteral("https://example.org/holidays-2026.ics");
    calendar.calendarFeeds.set({renamed, moved});
    settleSecrets(*state);
    EXPECT_TRUE(calendar.calendarFeedParses.contains(lab.id));
    EXPECT_FALSE(calendar.calendarFeedParses.contains(holidays.id));

    calendar.calendarFeeds.set({moved});
    settleSecrets(*state);
    EXPECT_TRUE(calendar.calendarFeedParses.isEmpty()) << "a removed feed's parse goes";
}

TEST_F(CalendarFeedsTest, ADemoAccountKeepsItsFeedsInMemoryOnly)
{
    auto state = makeState(true);
    CalendarSettingsState &calendar = state->calendarSettings();
    calendar.calendarFeedParses.insert(lab.id, parse());
    calendar.calendarFeeds.set({holidays});
    settleSecrets(*state);
    EXPECT_EQ(calendar.calendarFeeds.get(), QList<CalendarFeed>{holidays});
    EXPECT_TRUE(calendar.calendarFeedParses.isEmpty());
    EXPECT_EQ(storedSecret(feedsAccount()), SecretReadOutcome::missing());
}

TEST_F(CalendarFeedsTest, TheRetryOfOptionalSecretsReadsTheListAndEndsAnEarlierFailure)
{
    auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    CredentialState &credentials = state->credentials();
    failKeyring(QStringLiteral("store"));
    calendar.calendarFeeds.set({lab});
    settleSecrets(*state);
    ASSERT_TRUE(credentials.failedSecretWrites.contains(SecretWriteKind::calendarFeeds));

    backend->setScript({});
    ASSERT_TRUE(storage->setPassword(CalendarFeedLoading::encode({holidays}), feedsAccount()));
    credentials.retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(calendar.calendarFeeds.get(), QList<CalendarFeed>{holidays});
    EXPECT_FALSE(credentials.failedSecretWrites.contains(SecretWriteKind::calendarFeeds));
    EXPECT_FALSE(credentials.optionalSecretsUnavailable.get());

    failKeyring(QStringLiteral("lookup"));
    credentials.retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(calendar.calendarFeeds.get(), QList<CalendarFeed>{holidays}) << "an unreadable store is not an empty list";
    EXPECT_TRUE(credentials.optionalSecretsUnavailable.get());
}

TEST_F(CalendarFeedsTest, TheSingleAccountLayoutsFeedsMoveOnce)
{
    const QString account = feedsAccount();
    UserDefaults defaults = accountSuite();
    const CredentialStorageMode mode = storage->mode(false);

    // The oldest form: one address.
    ASSERT_TRUE(storage->setPassword(QStringLiteral("webcal://example.org/old.ics"),
                                     CalendarFeedLoading::legacyAddressAccount));
    CalendarFeedLoading::Result moved = CalendarFeedLoading::load(*storage, mode, profile.id, true, defaults);
    EXPECT_FALSE(moved.unavailable);
    ASSERT_EQ(moved.feeds.size(), 1);
    EXPECT_EQ(moved.feeds.first().name, QStringLiteral("Google"));
    EXPECT_EQ(moved.feeds.first().url, QStringLiteral("webcal://example.org/old.ics"));
    EXPECT_EQ(decodeFeeds(storedSecret(account)), moved.feeds);
    EXPECT_EQ(storedSecret(CalendarFeedLoading::legacyAddressAccount), SecretReadOutcome::missing());
    EXPECT_EQ(defaults.boolean(CalendarFeedLoading::legacyAdoptedKey), true);

    // Once moved, legacy items are no longer read.
    ASSERT_TRUE(storage->deletePassword(account));
    ASSERT_TRUE(storage->setPassword(CalendarFeedLoading::encode({lab}), CalendarFeedLoading::legacyFeedsAccount));
    const CalendarFeedLoading::Result after = CalendarFeedLoading::load(*storage, mode, profile.id, true, defaults);
    EXPECT_TRUE(after.feeds.isEmpty());
    EXPECT_FALSE(after.unavailable);
}

TEST_F(CalendarFeedsTest, AnUnreadableOrUndecodableListLeavesEverythingInPlace)
{
    UserDefaults defaults = accountSuite();
    const CredentialStorageMode mode = storage->mode(false);
    ASSERT_TRUE(storage->setPassword(CalendarFeedLoading::encode({lab}), CalendarFeedLoading::legacyFeedsAccount));

    failKeyring(QStringLiteral("lookup"));
    EXPECT_TRUE(CalendarFeedLoading::load(*storage, mode, profile.id, true, defaults).unavailable);
    backend->setScript({});
    EXPECT_FALSE(defaults.boolean(CalendarFeedLoading::legacyAdoptedKey).has_value());
    EXPECT_TRUE(storedSecret(CalendarFeedLoading::legacyFeedsAccount).isFound());

    ASSERT_TRUE(storage->setPassword(QStringLiteral("not json"), feedsAccount()));
    const CalendarFeedLoading::Result broken = CalendarFeedLoading::load(*storage, mode, profile.id, true, defaults);
    EXPECT_TRUE(broken.unavailable);
    EXPECT_TRUE(broken.feeds.isEmpty());
    EXPECT_TRUE(storedSecret(CalendarFeedLoading::legacyFeedsAccount).isFound());

    // At construction such a list raises the flag and leaves the property empty.
    auto state = makeState();
    EXPECT_TRUE(state->calendarSettings().calendarFeeds.get().isEmpty());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable.get());
}

} // namespace
