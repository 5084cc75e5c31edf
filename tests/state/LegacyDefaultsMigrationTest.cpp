#include "state/LegacyDefaultsMigration.h"

#include "TempDir.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class LegacyDefaultsMigrationTest : public TempDirTest
{
protected:
    void migrate() { LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(destination, {newer, older}); }

    UserDefaults destination = UserDefaults::atPath(path(QStringLiteral("standard.json")));
    UserDefaults newer = UserDefaults::atPath(path(QStringLiteral("QuorvexMail.json")));
    UserDefaults older = UserDefaults::atPath(path(QStringLiteral("Brenvo.json")));
};

TEST_F(LegacyDefaultsMigrationTest, CopiesEachMissingKeyFromTheFirstSuiteThatHoldsIt)
{
    destination.setString(QStringLiteral("serverURL"), QStringLiteral("https://current"));
    newer.setString(QStringLiteral("serverURL"), QStringLiteral("https://newer"));
    newer.set(QStringLiteral("notifyTags"), QJsonArray{QStringLiteral("Lab")});
    older.set(QStringLiteral("notifyTags"), QJsonArray{QStringLiteral("Old")});
    older.setNumber(QStringLiteral("spamModelTrainedAt"), 1700000000.5);
    newer.setString(QStringLiteral("unrelated"), QStringLiteral("stays behind"));

    migrate();

    EXPECT_EQ(destination.string(QStringLiteral("serverURL")), QStringLiteral("https://current"));
    EXPECT_EQ(destination.value(QStringLiteral("notifyTags")), QJsonValue(QJsonArray{QStringLiteral("Lab")}));
    EXPECT_EQ(destination.number(QStringLiteral("spamModelTrainedAt")), 1700000000.5) << "copied with its type";
    EXPECT_FALSE(destination.contains(QStringLiteral("unrelated")));
    EXPECT_EQ(newer.string(QStringLiteral("serverURL")), QStringLiteral("https://newer"))
        << "the old suites are never written";
}

TEST_F(LegacyDefaultsMigrationTest, AKeyRemovedLaterComesBackAtTheNextStart)
{
    older.setBoolean(QStringLiteral("notifyEnabled"), true);
    migrate();
    destination.remove(QStringLiteral("notifyEnabled"));
    migrate();
    EXPECT_EQ(destination.boolean(QStringLiteral("notifyEnabled")), true);
}

} // namespace
