#include "secrets/CredentialStorage.h"
#include "secrets/CredentialStorageDisclosure.h"

#include "FakeDisclosureHost.h"
#include "TempDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

struct RequirementCase
{
    const char *name;
    bool isDemo;
    CredentialStorageMode mode;
    const char *username;
    std::optional<QJsonValue> recordedVersion;
    bool required;
};

class DisclosureRequirement : public TempDirTest, public ::testing::WithParamInterface<RequirementCase>
{
};

TEST_P(DisclosureRequirement, AsksOnlyBeforeTheFirstKeyringRead)
{
    UserDefaults preferences = UserDefaults::atPath(path(QStringLiteral("preferences.json")));
    if (GetParam().recordedVersion)
        preferences.set(CredentialStorage::disclosureVersionKey, *GetParam().recordedVersion);
    EXPECT_EQ(CredentialStorageDisclosure::isRequired(GetParam().isDemo, GetParam().mode,
                                                      QString::fromUtf8(GetParam().username), preferences),
              GetParam().required);
}

INSTANTIATE_TEST_SUITE_P(
    States, DisclosureRequirement,
    ::testing::Values(
        RequirementCase{"FirstRun", false, CredentialStorageMode::keychain, "ada@lab.example", std::nullopt, true},
        RequirementCase{"VersionZero", false, CredentialStorageMode::keychain, "ada", QJsonValue(0), true},
        RequirementCase{"VersionAsText", false, CredentialStorageMode::keychain, "ada", QJsonValue(QStringLiteral("1")), true},
        RequirementCase{"AlreadyChosen", false, CredentialStorageMode::keychain, "ada", QJsonValue(1), false},
        RequirementCase{"DemoAccount", true, CredentialStorageMode::keychain, "demo", std::nullopt, false},
        RequirementCase{"NoUserName", false, CredentialStorageMode::keychain, "", std::nullopt, false},
        RequirementCase{"DataFolder", false, CredentialStorageMode::appData, "ada", std::nullopt, false}),
    [](const ::testing::TestParamInfo<RequirementCase> &info) { return std::string(info.param.name); });

class CredentialStorageDisclosureTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        disclosure = std::make_unique<CredentialStorageDisclosure>(host, preferences(), true);
    }

    // Lets the continuation of a ready change run.
    void settle(QSignalSpy &spy) { ASSERT_TRUE(spy.count() > 0 || spy.wait(5000)); }

    UserDefaults preferences() const { return UserDefaults::atPath(path(QStringLiteral("preferences.json"))); }

    FakeDisclosureHost host;
    std::unique_ptr<CredentialStorageDisclosure> disclosure;
};

TEST_F(CredentialStorageDisclosureTest, KeepingTheKeyringRecordsTheChoiceWithoutAMove)
{
    QSignalSpy ended(disclosure.get(), &CredentialStorageDisclosure::requiredChanged);
    disclosure->completeCredentialStorageDisclosure(CredentialStorageMode::keychain, false);

    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_EQ(host.passwordReads, 1);
    EXPECT_EQ(preferences().integer(CredentialStorage::disclosureVersionKey), 1);
    EXPECT_FALSE(disclosure->requiresCredentialStorageDisclosure());
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(CredentialStorageDisclosureTest, ChoosingTheDataFolderChangesTheModeThenEnds)
{
    QSignalSpy ended(disclosure.get(), &CredentialStorageDisclosure::requiredChanged);
    disclosure->completeCredentialStorageDisclosure(CredentialStorageMode::appData, true);
    settle(ended);

    EXPECT_EQ(host.changes, QList<FakeDisclosureHost::Change>({{CredentialStorageMode::appData, true}}));
    EXPECT_EQ(host.passwordReads, 1);
    EXPECT_EQ(preferences().integer(CredentialStorage::disclosureVersionKey), 1);
    EXPECT_FALSE(disclosure->requiresCredentialStorageDisclosure());
}

TEST_F(CredentialStorageDisclosureTest, AFailedChangeKeepsTheDisclosureAndRecordsNothing)
{
    host.changeSucceeds = false;
    QSignalSpy status(disclosure.get(), &CredentialStorageDisclosure::statusChanged);
    disclosure->completeCredentialStorageDisclosure(CredentialStorageMode::appData, false);
    settle(status);

    EXPECT_TRUE(disclosure->requiresCredentialStorageDisclosure());
    EXPECT_FALSE(disclosure->isBusy());
    EXPECT_EQ(host.passwordReads, 0);
    EXPECT_FALSE(preferences().contains(CredentialStorage::disclosureVersionKey));
    EXPECT_EQ(disclosure->failedStatusText(),
              QStringLiteral("Could not change secret storage: The credential vault is missing."));
}

TEST_F(CredentialStorageDisclosureTest, ANoLongerRequiredDisclosureIgnoresChoices)
{
    CredentialStorageDisclosure settled(host, preferences(), false);
    settled.completeCredentialStorageDisclosure(CredentialStorageMode::appData, false);
    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_EQ(host.passwordReads, 0);
    EXPECT_FALSE(preferences().contains(CredentialStorage::disclosureVersionKey));
}
