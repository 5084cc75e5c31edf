#include "MailStateFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using NotificationSettingsStateTest = MailStateTest;

TEST_F(NotificationSettingsStateTest, AFreshAccountAnnouncesNothingAndWatchesActionRequired)
{
    const auto state = makeState();
    const NotificationSettingsState &settings = state->notificationSettings();
    EXPECT_FALSE(settings.notifyEnabled());
    EXPECT_EQ(settings.notifyMode(), NotificationMode::selectedTags);
    EXPECT_EQ(settings.notifyTags(), QSet<QString>{QStringLiteral("Action Required")});
    EXPECT_FALSE(settings.notifyQuietHoursEnabled());
    EXPECT_EQ(settings.notifyQuietStartMinutes(), 1080);
    EXPECT_EQ(settings.notifyQuietEndMinutes(), 480);
    EXPECT_FALSE(settings.notifyWorkdaysOnly());
}

TEST_F(NotificationSettingsStateTest, RestoresTheStoredChoices)
{
    UserDefaults defaults = accountDefaults();
    defaults.setBoolean(QStringLiteral("notifyEnabled"), true);
    defaults.setString(QStringLiteral("notifyMode"), QStringLiteral("Only action items"));
    defaults.setStringList(QStringLiteral("notifyTags"), {QStringLiteral("Grants"), QStringLiteral("Newsletter")});
    defaults.setBoolean(QStringLiteral("notifyQuietHoursEnabled"), true);
    defaults.setInteger(QStringLiteral("notifyQuietStartMinutes"), 1320);
    defaults.setInteger(QStringLiteral("notifyQuietEndMinutes"), 420);
    defaults.setBoolean(QStringLiteral("notifyWorkdaysOnly"), true);

    const auto state = makeState();
    const NotificationSettingsState &settings = state->notificationSettings();
    EXPECT_TRUE(settings.notifyEnabled());
    EXPECT_EQ(settings.notifyMode(), NotificationMode::actionItems);
    EXPECT_EQ(settings.notifyTags(), (QSet<QString>{QStringLiteral("Grants"), QStringLiteral("Newsletter")}));
    EXPECT_TRUE(settings.notifyQuietHoursEnabled());
    EXPECT_EQ(settings.notifyQuietStartMinutes(), 1320);
    EXPECT_EQ(settings.notifyQuietEndMinutes(), 420);
    EXPECT_TRUE(settings.notifyWorkdaysOnly());
}

TEST_F(NotificationSettingsStateTest, UnreadableValuesFallBackToTheirDefaults)
{
    UserDefaults defaults = accountDefaults();
    defaults.setString(QStringLiteral("notifyEnabled"), QStringLiteral("yes"));
    defaults.setString(QStringLiteral("notifyMode"), QStringLiteral("Only urgent mail"));
    defaults.setString(QStringLiteral("notifyTags"), QStringLiteral("Grants"));
    defaults.setNumber(QStringLiteral("notifyQuietStartMinutes"), 60.5);
    defaults.setString(QStringLiteral("notifyQuietEndMinutes"), QStringLiteral("480"));

    const auto state = makeState();
    const NotificationSettingsState &settings = state->notificationSettings();
    EXPECT_FALSE(settings.notifyEnabled());
    EXPECT_EQ(settings.notifyMode(), NotificationMode::selectedTags);
    EXPECT_EQ(settings.notifyTags(), QSet<QString>{QStringLiteral("Action Required")});
    EXPECT_EQ(settings.notifyQuietStartMinutes(), 1080);
    EXPECT_EQ(settings.notifyQuietEndMinutes(), 480);
}

TEST_F(NotificationSettingsStateTest, AnEmptiedTagSetStaysEmptyAfterARestart)
{
    {
        const auto state = makeState();
        state->notificationSettings().notifyTags.set({});
    }
    EXPECT_EQ(accountDefaults().stringList(QStringLiteral("notifyTags")), QStringList{});
    const auto restarted = makeState();
    EXPECT_TRUE(restarted->notificationSettings().notifyTags().isEmpty());
}

TEST_F(NotificationSettingsStateTest, EveryAssignmentWritesItsKeyButOnlyAChangeNotifies)
{
    const auto state = makeState();
    NotificationSettingsState &settings = state->notificationSettings();
    UserDefaults defaults = accountDefaults();
    QSignalSpy modeChanges(settings.notifyMode.notifier(), &PropertyNotifier::changed);

    settings.notifyMode.set(NotificationMode::selectedTags);
    EXPECT_EQ(defaults.string(QStringLiteral("notifyMode")), QStringLiteral("Only selected tags"));
    EXPECT_EQ(modeChanges.count(), 0);

    settings.notifyMode.set(NotificationMode::allNew);
    EXPECT_EQ(defaults.string(QStringLiteral("notifyMode")), QStringLiteral("Every new email"));
    EXPECT_EQ(modeChanges.count(), 1);

    settings.notifyQuietEndMinutes.set(480);
    EXPECT_EQ(defaults.integer(QStringLiteral("notifyQuietEndMinutes")), 480);
    settings.notifyTags.set({QStringLiteral("B"), QStringLiteral("A")});
    const QStringList stored = defaults.stringList(QStringLiteral("notifyTags")).value_or(QStringList{});
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(NotificationSettingsStateTest, TheScheduleCarriesTheQuietPeriodAcrossMidnight)
{
    const auto state = makeState();
    NotificationSettingsState &settings = state->notificationSettings();
    settings.notifyQuietHoursEnabled.set(true);
    // Monday 2 March 2026 in Berlin (UTC+1); Monday to Friday are working days.
    const NotificationSchedule schedule = settings.schedule({2, 3, 4, 5, 6});
    const auto at = [](int hour, int minute) {
        return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), QTimeZone::systemTimeZone());
    };
    EXPECT_TRUE(schedule.isSuppressed(at(23, 30)));
    EXPECT_TRUE(schedule.isSuppressed(at(7, 59)));
    EXPECT_FALSE(schedule.isSuppressed(at(8, 0)));
    EXPECT_FALSE(schedule.isSuppressed(at(17, 59)));

    settings.notifyWorkdaysOnly.set(true);
    const QDateTime sundayNoon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::systemTimeZone());
    EXPECT_TRUE(settings.schedule({2, 3, 4, 5, 6}).isSuppressed(sundayNoon));
}

} // namespace
