#include "MailStateFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ClassifierSettingsStateTest = MailStateTest;

TEST_F(ClassifierSettingsStateTest, AFreshAccountFiltersSpamWithoutMovingItAndHasNoTrainingStatus)
{
    const auto state = makeState();
    const ClassifierSettingsState &classifiers = state->classifierSettings();
    EXPECT_TRUE(classifiers.spamFilterEnabled());
    EXPECT_FALSE(classifiers.spamAutoMoveEnabled());
    EXPECT_FALSE(classifiers.spamIntroSeen());
    EXPECT_FALSE(classifiers.spamModelTrainedAt().has_value());
    EXPECT_FALSE(classifiers.spamModelTestAccuracy().has_value());
    EXPECT_EQ(classifiers.spamModelExampleCount(), 0);
    EXPECT_FALSE(classifiers.actionModelTrainedAt().has_value());
    EXPECT_FALSE(classifiers.actionModelTestAccuracy().has_value());
    EXPECT_EQ(classifiers.actionModelTestCount(), 0);
}

TEST_F(ClassifierSettingsStateTest, TrainingStatusSurvivesARestartPerClassifier)
{
    const QDateTime trained(QDate(2026, 2, 27), QTime(14, 30, 15), Qt::UTC);
    {
        const auto state = makeState();
        ClassifierSettingsState &classifiers = state->classifierSettings();
        classifiers.spamModelTrainedAt.set(trained);
        classifiers.spamModelExampleCount.set(240);
        classifiers.spamModelTestAccuracy.set(0.9375);
        classifiers.spamModelTestCount.set(48);
        classifiers.actionModelExampleCount.set(12);
    }
    UserDefaults defaults = accountDefaults();
    EXPECT_EQ(defaults.number(QStringLiteral("spamModelTrainedAt")), trained.toSecsSinceEpoch());
    EXPECT_EQ(defaults.number(QStringLiteral("spamModelTestAccuracy")), 0.9375);

    const auto restarted = makeState();
    const ClassifierSettingsState &classifiers = restarted->classifierSettings();
    EXPECT_EQ(classifiers.spamModelTrainedAt(), trained);
    EXPECT_EQ(classifiers.spamModelExampleCount(), 240);
    EXPECT_EQ(classifiers.spamModelTestAccuracy(), 0.9375);
    EXPECT_EQ(classifiers.spamModelTestCount(), 48);
    EXPECT_EQ(classifiers.actionModelExampleCount(), 12);
    EXPECT_FALSE(classifiers.actionModelTrainedAt().has_value());
}

TEST_F(ClassifierSettingsStateTest, ClearedStatusIsStoredAsItsNoneMarkerAndReadsBackAsNone)
{
    {
        const auto state = makeState();
        ClassifierSettingsState &classifiers = state->classifierSettings();
        classifiers.spamModelTrainedAt.set(clock->now());
        classifiers.spamModelTestAccuracy.set(0.8);
        classifiers.spamModelTrainedAt.set(std::nullopt);
        classifiers.spamModelTestAccuracy.set(std::nullopt);
    }
    UserDefaults defaults = accountDefaults();
    EXPECT_EQ(defaults.value(QStringLiteral("spamModelTrainedAt")), QJsonValue(0));
    EXPECT_EQ(defaults.value(QStringLiteral("spamModelTestAccuracy")), QJsonValue(-1));

    // An accuracy of exactly 0 is no measurement either.
    defaults.setNumber(QStringLiteral("actionModelTestAccuracy"), 0);
    defaults.setNumber(QStringLiteral("actionModelTrainedAt"), -5);
    const auto restarted = makeState();
    EXPECT_FALSE(restarted->classifierSettings().spamModelTrainedAt().has_value());
    EXPECT_FALSE(restarted->classifierSettings().spamModelTestAccuracy().has_value());
    EXPECT_FALSE(restarted->classifierSettings().actionModelTestAccuracy().has_value());
    EXPECT_FALSE(restarted->classifierSettings().actionModelTrainedAt().has_value());
}

TEST_F(ClassifierSettingsStateTest, TheSpamFilterStaysOnUnlessTurnedOffExplicitly)
{
    UserDefaults defaults = accountDefaults();
    defaults.setString(QStringLiteral("spamFilterEnabled"), QStringLiteral("false"));
    EXPECT_TRUE(makeState()->classifierSettings().spamFilterEnabled());
    defaults.setBoolean(QStringLiteral("spamFilterEnabled"), false);
    EXPECT_FALSE(makeState()->classifierSettings().spamFilterEnabled());
}

TEST_F(ClassifierSettingsStateTest, AnUnchangedSwitchIsWrittenAgainWithoutNotifying)
{
    const auto state = makeState();
    ClassifierSettingsState &classifiers = state->classifierSettings();
    UserDefaults defaults = accountDefaults();
    ASSERT_FALSE(defaults.contains(QStringLiteral("spamAutoMoveEnabled")));
    QSignalSpy changes(classifiers.spamAutoMoveEnabled.notifier(), &PropertyNotifier::changed);

    classifiers.spamAutoMoveEnabled.set(false);
    EXPECT_EQ(defaults.boolean(QStringLiteral("spamAutoMoveEnabled")), false);
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
