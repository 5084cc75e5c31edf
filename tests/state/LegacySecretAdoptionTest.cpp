#include "state/LegacySecretAdoption.h"

#include "../secrets/SecretTestSupport.h"

#include "TempDir.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

const QString kProfile = QStringLiteral("profile:6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f");
const QString kMarker = LegacySecretAdoption::mailPasswordMarkerKey;

// A secret store in memory whose accounts can be unreadable and whose writes
// can fail; it logs every call.
class LegacySecretAdoptionTest : public TempDirTest
{
protected:
    LegacySecretAdoption::Operations operations()
    {
        LegacySecretAdoption::Operations result;
        result.read = [this](const QString &account) {
            calls.append(QStringLiteral("read ") + account);
            if (unavailable.contains(account))
                return SecretReadOutcome::unavailable();
            return items.contains(account) ? SecretReadOutcome::found(items.value(account))
                                           : SecretReadOutcome::missing();
        };
        result.write = [this](const QString &secret, const QString &account) {
            calls.append(QStringLiteral("write ") + account);
            if (failWrites)
                return false;
            items.insert(account, secret);
            return true;
        };
        result.remove = [this](const QString &account) {
            calls.append(QStringLiteral("remove ") + account);
            items.remove(account);
        };
        return result;
    }

    SecretReadOutcome adopt(const SecretReadOutcome &current, const QStringList &legacyAccounts)
    {
        return LegacySecretAdoption::adopt(current, kProfile, legacyAccounts, kMarker, defaults, operations());
    }

    bool markerSet() const { return defaults.boolean(kMarker) == true; }

    UserDefaults defaults = UserDefaults::atPath(path(QStringLiteral("account.json")));
    QHash<QString, QString> items;
    QSet<QString> unavailable;
    bool failWrites = false;
    QStringList calls;
};

TEST_F(LegacySecretAdoptionTest, AFinishedAdoptionReadsNothingMore)
{
    defaults.setBoolean(kMarker, true);
    items.insert(QStringLiteral("ada"), QStringLiteral("old"));
    EXPECT_EQ(adopt(SecretReadOutcome::missing(), {QStringLiteral("ada")}), SecretReadOutcome::missing());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(LegacySecretAdoptionTest, APasswordAlreadyInPlaceRetiresTheLegacyCopyUnread)
{
    items.insert(QStringLiteral("ada"), QStringLiteral("old"));
    EXPECT_EQ(adopt(SecretReadOutcome::found(QStringLiteral("new")), {QStringLiteral("ada")}),
              SecretReadOutcome::found(QStringLiteral("new")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("remove ada")});
    EXPECT_TRUE(markerSet());
}

TEST_F(LegacySecretAdoptionTest, AnUnreadableProfileItemIsLeftAlone)
{
    EXPECT_EQ(adopt(SecretReadOutcome::unavailable(), {QStringLiteral("ada")}), SecretReadOutcome::unavailable());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(markerSet());
}

TEST_F(LegacySecretAdoptionTest, TheFirstReadableLegacyPasswordMovesAndEveryLegacyItemGoes)
{
    unavailable.insert(QStringLiteral("first"));
    items.insert(QStringLiteral("second"), QStringLiteral("pw"));
    EXPECT_EQ(adopt(SecretReadOutcome::missing(), {QStringLiteral("first"), QStringLiteral("second")}),
              SecretReadOutcome::found(QStringLiteral("pw")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("read first"), QStringLiteral("read second"),
                                  QStringLiteral("write ") + kProfile, QStringLiteral("remove first"),
                                  QStringLiteral("remove second")}));
    EXPECT_EQ(items.value(kProfile), QStringLiteral("pw"));
    EXPECT_TRUE(markerSet());
}

TEST_F(LegacySecretAdoptionTest, AFailedWriteKeepsTheLegacyCopyForTheNextTry)
{
    items.insert(QStringLiteral("ada"), QStringLiteral("pw"));
    failWrites = true;
    EXPECT_EQ(adopt(SecretReadOutcome::missing(), {QStringLiteral("ada")}), SecretReadOutcome::unavailable());
    EXPECT_EQ(items.value(QStringLiteral("ada")), QStringLiteral("pw"));
    EXPECT_FALSE(markerSet());
}

struct NothingFoundCase
{
    const char *name;
    QStringList legacyAccounts;
    QSet<QString> unreadable;
    SecretReadOutcome expected;
    bool marks;
};

class NothingFound : public LegacySecretAdoptionTest, public ::testing::WithParamInterface<NothingFoundCase>
{
};

TEST_P(NothingFound, MarksTheAdoptionDoneOnlyWhenEveryStoreAnswered)
{
    unavailable = GetParam().unreadable;
    EXPECT_EQ(adopt(SecretReadOutcome::missing(), GetParam().legacyAccounts), GetParam().expected);
    EXPECT_EQ(markerSet(), GetParam().marks);
    EXPECT_TRUE(items.isEmpty()) << "nothing written or deleted";
}

INSTANTIATE_TEST_SUITE_P(
    LegacySecretAdoption, NothingFound,
    ::testing::Values(NothingFoundCase{"noLegacyAccounts", {}, {}, SecretReadOutcome::missing(), true},
                      NothingFoundCase{"allMissing", {QStringLiteral("a"), QStringLiteral("b")}, {},
                                       SecretReadOutcome::missing(), true},
                      NothingFoundCase{"oneUnreadable", {QStringLiteral("a"), QStringLiteral("b")},
                                       {QStringLiteral("b")}, SecretReadOutcome::unavailable(), false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
