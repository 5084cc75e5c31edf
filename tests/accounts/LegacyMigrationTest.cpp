#include "AccountsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class LegacyMigrationTest : public RegistryTest
{
protected:
    // The standard defaults of the single-account versions, then the older suite.
    UserDefaults standardDefaults() const { return UserDefaults::atPath(path(QStringLiteral("legacy/standard.json"))); }
    UserDefaults olderSuite() const { return UserDefaults::atPath(path(QStringLiteral("legacy/QuorvexMail.json"))); }

    std::unique_ptr<MailAccountRegistry> openWithLegacySources() const
    {
        auto registry = makeRegistry(QList<UserDefaults>{standardDefaults(), olderSuite()});
        registry->bootstrap(false);
        return registry;
    }

    void createLegacyDatabase() const
    {
        ASSERT_TRUE(QDir().mkpath(applicationSupportRoot()));
        QFile database(applicationSupportRoot() + QStringLiteral("/mail.sqlite"));
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    }
};

TEST_F(LegacyMigrationTest, ADatabaseAloneBecomesTheActiveLegacyProfileWithDefaults)
{
    createLegacyDatabase();
    standardDefaults().setString(QStringLiteral("username"), QStringLiteral("   "));

    auto registry = openWithLegacySources();
    ASSERT_EQ(registry->profiles().size(), 1);
    const MailAccountProfile legacy = registry->profiles().first();
    EXPECT_EQ(registry->activeProfile(), legacy);
    EXPECT_EQ(legacy.storageLayout, MailAccountStorageLayout::legacy);
    EXPECT_TRUE(legacy.username.isEmpty());
    EXPECT_EQ(legacy.exchangeVersion, QStringLiteral("Exchange2013_SP1"));
    EXPECT_EQ(legacy.authMode, QStringLiteral("Basic"));
    EXPECT_FALSE(legacy.acceptSelfSignedCertificates);
    EXPECT_EQ(legacy.transportKind(), MailTransportKind::ews);
    EXPECT_EQ(registry->paths(legacy).databaseURL, applicationSupportRoot() + QStringLiteral("/mail.sqlite"));

    UserDefaults suite = registry->preferences(legacy);
    EXPECT_EQ(suite.string(QStringLiteral("username")), QStringLiteral("   "));
    EXPECT_EQ(suite.boolean(MailAccountRegistry::legacyPreferencesSeededKey), true);
}

TEST_F(LegacyMigrationTest, TheLegacyDataFolderBecomesOwnerOnlyLikeEveryAccountFolder)
{
    createLegacyDatabase();
    ASSERT_TRUE(QFile::setPermissions(applicationSupportRoot(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
    openWithLegacySources();
    EXPECT_EQ(permissionBits(applicationSupportRoot()), 0700);

    // Also at later launches, for an installation migrated with the old mode.
    ASSERT_TRUE(QFile::setPermissions(applicationSupportRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                                    | QFileDevice::ExeOther));
    openWithLegacySources();
    EXPECT_EQ(permissionBits(applicationSupportRoot()), 0700);
}

TEST_F(LegacyMigrationTest, ConnectionSettingsAreTakenTrimmedWithTheFirstSourceWinning)
{
    standardDefaults().setString(QStringLiteral("username"), QStringLiteral("  ada@example.org\n"));
    standardDefaults().setString(QStringLiteral("serverURL"), QStringLiteral(" https://mail.example.org "));
    standardDefaults().setNumber(QStringLiteral("authMode"), 3); // wrong type: missing
    standardDefaults().setBoolean(QStringLiteral("acceptSelfSigned"), true);
    olderSuite().setString(QStringLiteral("exchangeVersion"), QStringLiteral("Exchange2010_SP2"));
    olderSuite().setString(QStringLiteral("username"), QStringLiteral("older@example.org"));

    auto registry = openWithLegacySources();
    const MailAccountProfile legacy = registry->profiles().value(0);
    EXPECT_EQ(legacy.username, QStringLiteral("ada@example.org"));
    EXPECT_EQ(legacy.serverURL, QStringLiteral("https://mail.example.org"));
    EXPECT_EQ(legacy.exchangeVersion, QStringLiteral("Exchange2010_SP2"));
    EXPECT_EQ(legacy.authMode, QStringLiteral("Basic"));
    EXPECT_TRUE(legacy.acceptSelfSignedCertificates);
}

TEST_F(LegacyMigrationTest, NothingToMigrateMakesNoProfileAndAnEmptySavedListMigrates)
{
    EXPECT_TRUE(openWithLegacySources()->profiles().isEmpty());

    storeRecord(QByteArray(R"({"version":1,"profiles":[]})"));
    standardDefaults().setString(QStringLiteral("username"), QStringLiteral("ada@example.org"));
    EXPECT_EQ(openWithLegacySources()->profiles().size(), 1);
}

TEST_F(LegacyMigrationTest, SettingsAreCopiedOnceWithoutOverwritingTheAccountsOwnValues)
{
    standardDefaults().setString(QStringLiteral("username"), QStringLiteral("ada@example.org"));
    standardDefaults().setString(QStringLiteral("aiModel"), QStringLiteral("legacy-model"));
    standardDefaults().set(QStringLiteral("workingWeekdays"), QJsonArray{2, 3, 4});
    standardDefaults().setString(QStringLiteral("notAnAccountSetting"), QStringLiteral("x"));
    olderSuite().setString(QStringLiteral("aiBaseURL"), QStringLiteral("https://older.example/v1/"));
    olderSuite().setString(QStringLiteral("lastMode"), QStringLiteral("older"));
    standardDefaults().setString(QStringLiteral("lastMode"), QStringLiteral("standard"));

    auto first = openWithLegacySources();
    const MailAccountProfile legacy = first->profiles().value(0);
    UserDefaults suite = first->preferences(legacy);
    EXPECT_EQ(suite.string(QStringLiteral("aiModel")), QStringLiteral("legacy-model"));
    EXPECT_EQ(suite.value(QStringLiteral("workingWeekdays")), QJsonValue(QJsonArray{2, 3, 4}));
    EXPECT_EQ(suite.string(QStringLiteral("aiBaseURL")), QStringLiteral("https://older.example/v1/"));
    EXPECT_EQ(suite.string(QStringLiteral("lastMode")), QStringLiteral("standard"));
    EXPECT_FALSE(suite.contains(QStringLiteral("notAnAccountSetting")));

    // Guarded by the marker: later launches copy nothing again.
    suite.setString(QStringLiteral("aiModel"), QStringLiteral("chosen-later"));
    suite.remove(QStringLiteral("lastMode"));
    openWithLegacySources();
    EXPECT_EQ(suite.string(QStringLiteral("aiModel")), QStringLiteral("chosen-later"));
    EXPECT_FALSE(suite.contains(QStringLiteral("lastMode")));

    // Without the marker the copy runs again and fills only missing keys.
    suite.remove(MailAccountRegistry::legacyPreferencesSeededKey);
    openWithLegacySources();
    EXPECT_EQ(suite.string(QStringLiteral("aiModel")), QStringLiteral("chosen-later"));
    EXPECT_EQ(suite.string(QStringLiteral("lastMode")), QStringLiteral("standard"));
    EXPECT_EQ(MailAccountRegistry::legacyAccountPreferenceKeys.size(), 70);
}

TEST_F(LegacyMigrationTest, AnUnopenableSuiteFailsTheBootstrapAfterTheProfileWasSaved)
{
    standardDefaults().setString(QStringLiteral("username"), QStringLiteral("ada@example.org"));
    // The legacy profile's id is only known once made: refuse every account suite.
    suites->refusedPrefix = QStringLiteral("test.registry.account.");
    MailAccountRegistry failing(configuration(QList<UserDefaults>{standardDefaults()}));

    const MailAccountRegistryError error = registryErrorOf([&] { failing.bootstrap(false); });
    EXPECT_EQ(error.kind(), MailAccountRegistryError::Kind::preferencesUnavailable);
    EXPECT_FALSE(failing.bootstrapMode());
    // The saved list already holds the profile; the next launch finds it and copies again.
    suites->refusedPrefix.clear();
    auto next = openRegistry();
    ASSERT_EQ(next->profiles().size(), 1);
    EXPECT_EQ(next->profiles().first().storageLayout, MailAccountStorageLayout::legacy);
}
