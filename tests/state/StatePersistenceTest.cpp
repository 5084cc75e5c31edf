#include "state/StatePersistence.h"

#include "domain/AppMode.h"
#include "domain/TagRule.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class StatePersistenceTest : public TempDirTest
{
protected:
    UserDefaults defaults() const { return UserDefaults::atPath(path("suite.json")); }
};

TEST_F(StatePersistenceTest, SetsAreWrittenSortedWhateverTheirOrder)
{
    UserDefaults suite = defaults();
    StatePersistence::write(suite, "hidden", QSet<QString>{"people", "calendar", "addons"});
    StatePersistence::write(suite, "numbers", QSet<int>{30, 4, 12});
    EXPECT_EQ(suite.stringList("hidden"), (QStringList{"addons", "calendar", "people"}));
    EXPECT_EQ(suite.value("numbers")->toArray(), (QJsonArray{4, 12, 30}));
    EXPECT_EQ(StatePersistence::readStringSet(suite, "hidden"), (QSet<QString>{"addons", "calendar", "people"}));
}

TEST_F(StatePersistenceTest, OptionalDatesUseZeroForNone)
{
    UserDefaults suite = defaults();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC).addMSecs(250);
    StatePersistence::write(suite, "at", std::optional<QDateTime>(at));
    EXPECT_DOUBLE_EQ(*suite.number("at"), 1'700'000'000.25);
    EXPECT_EQ(StatePersistence::readDate(suite, "at"), at);

    StatePersistence::write(suite, "at", std::optional<QDateTime>());
    EXPECT_EQ(suite.integer("at"), 0);
    EXPECT_FALSE(StatePersistence::readDate(suite, "at"));

    suite.setNumber("at", -5);
    EXPECT_FALSE(StatePersistence::readDate(suite, "at")) << "not greater than 0 reads as absent";
    suite.setString("at", "yesterday");
    EXPECT_FALSE(StatePersistence::readDate(suite, "at"));
}

TEST_F(StatePersistenceTest, EnumerationsUseTheirRawTextAndFallBackOnAnythingElse)
{
    UserDefaults suite = defaults();
    StatePersistence::write(suite, "lastMode", AppMode::teamChat);
    EXPECT_EQ(suite.string("lastMode"), "teamChat");
    EXPECT_EQ(StatePersistence::readEnum(suite, "lastMode", AppMode::focus), AppMode::teamChat);
    suite.setString("lastMode", "nowhere");
    EXPECT_EQ(StatePersistence::readEnum(suite, "lastMode", AppMode::focus), AppMode::focus);
    suite.setInteger("lastMode", 3);
    EXPECT_EQ(StatePersistence::readEnum(suite, "lastMode", AppMode::focus), AppMode::focus);
}

TEST_F(StatePersistenceTest, RecordsRoundTripAsJsonDataAndAbsentRecordsRemoveTheKey)
{
    UserDefaults suite = defaults();
    TagRule rule;
    rule.name = "Grants";
    rule.description = "Funding calls";
    StatePersistence::writeOrRemove(suite, "rule", std::optional<TagRule>(rule));
    ASSERT_TRUE(suite.data("rule"));
    EXPECT_EQ(StatePersistence::readRecord<TagRule>(suite, "rule"), rule);

    StatePersistence::writeOrRemove(suite, "rule", std::optional<TagRule>());
    EXPECT_FALSE(suite.contains("rule"));

    suite.setData("rule", "not json");
    EXPECT_FALSE(StatePersistence::readRecord<TagRule>(suite, "rule"));
}

TEST_F(StatePersistenceTest, APersistedPropertyWritesEvenAnEqualValueButNotifiesOnlyOnChange)
{
    UserDefaults suite = defaults();
    ObservableProperty<bool> enabled(true);
    StatePersistence::persist(enabled, suite, "enabled");
    QSignalSpy spy(enabled.notifier(), &PropertyNotifier::changed);

    enabled.set(true);
    EXPECT_EQ(suite.boolean("enabled"), true) << "an equal write still persists";
    EXPECT_EQ(spy.count(), 0);
    enabled.set(false);
    EXPECT_EQ(suite.boolean("enabled"), false);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
