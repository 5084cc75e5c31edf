#include "secrets/CredentialStorage.h"
#include "secrets/CredentialStorageDisclosure.h"

#include "TempDir.h"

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
