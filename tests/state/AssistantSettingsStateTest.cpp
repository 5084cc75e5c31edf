#include "AccountStateFixture.h"

#include "ai/AIError.h"
#include "platform/Cancellation.h"
#include "state/AccountConnectionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/CredentialState.h"

#include <QSignalSpy>

namespace {

using Settings = AssistantSettingsState;

class AssistantSettingsStateTest : public AccountStateTest
{
protected:
    void approveMailbox(AppState &state)
    {
        state.assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
        state.assistantConsent().approveAIProcessing();
        ASSERT_TRUE(state.assistantConsent().isAIEnabled());
    }
};

TEST_F(AssistantSettingsStateTest, EveryEndpointSettingIsRestoredFromTheSharedSuite)
{
    UserDefaults shared = sharedSuite();
    shared.setString(Settings::providerKey, QStringLiteral("local"));
    shared.setString(Settings::localModelIDKey, QStringLiteral("chat-plain"));
    shared.setString(Settings::baseURLKey, QStringLiteral("https://llm.example.org/v1/"));
    shared.setString(Settings::modelKey, QStringLiteral("gpt-x"));
    shared.setString(Settings::embeddingModelKey, QStringLiteral("embed-x"));
    shared.setString(Settings::embeddingSpaceGenerationKey, QStringLiteral("gen-1"));
    accountSuite().setStringList(AssistantConsentState::approvedMailboxesKey,
                                 {QStringLiteral(" Ada.Lind@example.org"), QString(), QStringLiteral("x@y.z")});
    accountSuite().setString(AssistantConsentState::windowKey, QStringLiteral("Last year"));

    auto state = makeState();
    const Settings &settings = state->assistantSettings();
    EXPECT_EQ(settings.aiEndpointProvider(), AIEndpointProvider::local);
    EXPECT_EQ(settings.localAIModelID(), QStringLiteral("chat-plain"));
    EXPECT_EQ(settings.aiBaseURL(), QStringLiteral("https://llm.example.org/v1/"));
    EXPECT_EQ(settings.aiModel(), QStringLiteral("gpt-x"));
    EXPECT_EQ(settings.embeddingModel(), QStringLiteral("embed-x"));
    EXPECT_EQ(settings.embeddingSpaceGeneration, QStringLiteral("gen-1"));
    EXPECT_EQ(state->assistantConsent().approvedAIMailboxIdentities,
              (QSet<QString>{QStringLiteral("ada.lind@example.org"), QStringLiteral("x@y.z")}));
    EXPECT_TRUE(state->assistantConsent().aiProcessingApproved());
    EXPECT_EQ(state->assistantConsent().aiWindow(), AIProcessingWindow::year);
}

TEST_F(AssistantSettingsStateTest, AbsentSettingsStartWithTheirDefaults)
{
    auto state = makeState();
    const Settings &settings = state->assistantSettings();
    EXPECT_EQ(settings.aiEndpointProvider(), AIEndpointProvider::hosted);
    EXPECT_EQ(settings.localAIModelID(), QStringLiteral("chat-small")) << "the recommended model";
    EXPECT_EQ(settings.aiBaseURL(), Settings::defaultBaseURL);
    EXPECT_EQ(settings.aiModel(), QStringLiteral("alias-fast"));
    EXPECT_EQ(settings.embeddingModel(), QString());
    EXPECT_EQ(settings.embeddingSpaceGeneration.size(), 36);
    EXPECT_EQ(settings.embeddingSpaceGeneration, settings.embeddingSpaceGeneration.toLower());
    EXPECT_EQ(sharedSuite().string(Settings::embeddingSpaceGenerationKey), settings.embeddingSpaceGeneration);
    EXPECT_FALSE(sharedSuite().contains(Settings::localModelIDKey)) << "only a local provider writes its model back";
    EXPECT_EQ(state->assistantConsent().aiWindow(), AIProcessingWindow::threeMonths);
}

struct RepairCase
{
    const char *name;
    std::optional<QString> provider;
    std::optional<QString> localModel;
    bool repaired;
    std::optional<QString> providerAfter;
    std::optional<QString> localModelAfter;
};

class RepairedConfiguration : public AssistantSettingsStateTest, public ::testing::WithParamInterface<RepairCase>
{
};

// A repaired configuration is not what the user approved: the approvals go.
TEST_P(RepairedConfiguration, VoidsTheStoredApprovals)
{
    const RepairCase &row = GetParam();
    if (row.provider)
        sharedSuite().setString(Settings::providerKey, *row.provider);
    if (row.localModel)
        sharedSuite().setString(Settings::localModelIDKey, *row.localModel);
    accountSuite().setStringList(AssistantConsentState::approvedMailboxesKey, {QStringLiteral("ada.lind@example.org")});

    auto state = makeState();
    EXPECT_EQ(state->assistantSettings().restoredConfigurationWasRepaired(), row.repaired);
    EXPECT_EQ(state->assistantConsent().aiProcessingApproved(), !row.repaired);
    EXPECT_EQ(accountSuite().contains(AssistantConsentState::approvedMailboxesKey), !row.repaired);
    EXPECT_EQ(sharedSuite().string(Settings::providerKey), row.providerAfter);
    EXPECT_EQ(sharedSuite().string(Settings::localModelIDKey), row.localModelAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RepairedConfiguration,
    ::testing::Values(
        RepairCase{"Hosted", QStringLiteral("hosted"), std::nullopt, false, QStringLiteral("hosted"), std::nullopt},
        RepairCase{"EmptyProvider", QString(), std::nullopt, false, QString(), std::nullopt},
        RepairCase{"UnknownProvider", QStringLiteral("azure"), std::nullopt, true, QStringLiteral("hosted"),
                   std::nullopt},
        RepairCase{"LocalKnownModel", QStringLiteral("local"), QStringLiteral("chat-plain"), false,
                   QStringLiteral("local"), QStringLiteral("chat-plain")},
        RepairCase{"LocalUnknownModel", QStringLiteral("local"), QStringLiteral("retired"), true,
                   QStringLiteral("local"), QStringLiteral("chat-small")},
        RepairCase{"LocalWithoutModel", QStringLiteral("local"), std::nullopt, true, QStringLiteral("local"),
                   QStringLiteral("chat-small")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AssistantSettingsStateTest, PerAccountSettingsOfEarlierVersionsArePromotedOnce)
{
    accountSuite().setString(Settings::modelKey, QStringLiteral("account-model"));
    accountSuite().setString(Settings::baseURLKey, QStringLiteral("https://account.example.org/v1/"));
    sharedSuite().setString(Settings::baseURLKey, QStringLiteral("https://shared.example.org/v1/"));
    {
        auto state = makeState();
        EXPECT_EQ(state->assistantSettings().aiModel(), QStringLiteral("account-model"));
        EXPECT_EQ(state->assistantSettings().aiBaseURL(), QStringLiteral("https://shared.example.org/v1/"))
            << "a shared value is never overwritten";
        EXPECT_EQ(accountSuite().boolean(Settings::settingsPromotedKey), true);
    }
    sharedSuite().remove(Settings::modelKey);
    auto state = makeState();
    EXPECT_EQ(state->assistantSettings().aiModel(), QStringLiteral("alias-fast")) << "promoted only once";
}

TEST_F(AssistantSettingsStateTest, TheSameBaseAddressIsWrittenAgainWithoutAnyReset)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    approveMailbox(*state);
    const QString generation = settings.embeddingSpaceGeneration;
    sharedSuite().remove(Settings::baseURLKey);

    settings.aiBaseURL.set(settings.aiBaseURL());
    EXPECT_EQ(sharedSuite().string(Settings::baseURLKey), Settings::defaultBaseURL);
    EXPECT_TRUE(state->assistantConsent().isAIEnabled());
    EXPECT_EQ(settings.aiTestStatus().kind(), ConnectionStatus::Kind::connected);
    EXPECT_EQ(settings.embeddingSpaceGeneration, generation);

    settings.aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
    EXPECT_FALSE(state->assistantConsent().isAIEnabled());
    EXPECT_NE(settings.embeddingSpaceGeneration, generation);
    EXPECT_EQ(sharedSuite().string(Settings::embeddingSpaceGenerationKey), settings.embeddingSpaceGeneration);
}

TEST_F(AssistantSettingsStateTest, ANewChatModelRevokesEveryAccountsConsentButKeepsTheSpace)
{
    const MailAccountProfile other = addAccount(QStringLiteral("grace@example.org"));
    UserDefaults otherSuite = registry->preferences(other);
    otherSuite.setStringList(AssistantConsentState::approvedMailboxesKey, {QStringLiteral("grace@example.org")});
    const MailAccountProfile demo = registry->createBundledDemoAccount(false);
    UserDefaults demoSuite = registry->preferences(demo);
    demoSuite.setStringList(AssistantConsentState::approvedMailboxesKey, {QStringLiteral("demo@example.org")});

    auto state = makeState();
    Settings &settings = state->assistantSettings();
    approveMailbox(*state);
    settings.aiChatEndpointReachable.set(true);
    settings.searchQueryVectors.insert(QStringLiteral("budget"), EmbeddingVector{1.0f});
    const QString generation = settings.embeddingSpaceGeneration;
    state->assistantConsent().isAIProcessing.set(true);

    settings.aiModel.set(QStringLiteral("bigger-model"));
    EXPECT_FALSE(state->assistantConsent().aiProcessingApproved());
    EXPECT_TRUE(state->assistantConsent().approvedAIMailboxIdentities.isEmpty());
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey), QStringList{});
    EXPECT_FALSE(otherSuite.contains(AssistantConsentState::approvedMailboxesKey));
    EXPECT_TRUE(demoSuite.contains(AssistantConsentState::approvedMailboxesKey)) << "demo accounts are left alone";
    EXPECT_EQ(settings.aiTestStatus(), ConnectionStatus::idle());
    EXPECT_EQ(settings.aiChatEndpointReachable(), std::nullopt);
    EXPECT_TRUE(settings.searchQueryVectors.isEmpty());
    EXPECT_FALSE(state->assistantConsent().isAIProcessing());
    EXPECT_EQ(settings.embeddingSpaceGeneration, generation);
}

TEST_F(AssistantSettingsStateTest, ANewEmbeddingModelStartsANewSpace)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    settings.embeddingModel.set(QStringLiteral("embed-1"));
    const std::optional<EmbeddingProfile> first = settings.configuredEmbeddingProfile();
    ASSERT_TRUE(first);
    settings.searchQueryVectors.insert(QStringLiteral("q"), EmbeddingVector{1.0f});

    settings.embeddingModel.set(QStringLiteral("embed-1"));
    EXPECT_EQ(settings.configuredEmbeddingProfile(), first) << "an equal value starts nothing";
    EXPECT_EQ(settings.searchQueryVectors.size(), 1);

    settings.embeddingModel.set(QStringLiteral("embed-2"));
    const std::optional<EmbeddingProfile> second = settings.configuredEmbeddingProfile();
    ASSERT_TRUE(second);
    EXPECT_NE(second->space, first->space);
    EXPECT_TRUE(settings.searchQueryVectors.isEmpty());

    settings.embeddingModel.set(QStringLiteral("embed-1"));
    EXPECT_NE(settings.configuredEmbeddingProfile()->space, first->space) << "a new generation, not the old space";
}

struct EndpointCase
{
    const char *name;
    QString baseURL;
    QString model;
    bool configured;
    bool embeddingProfile;
};

class HostedEndpoint : public AssistantSettingsStateTest, public ::testing::WithParamInterface<EndpointCase>
{
};

TEST_P(HostedEndpoint, IsConfiguredAndCarriesSecretsOnlyWhereItShould)
{
    const EndpointCase &row = GetParam();
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    settings.aiBaseURL.set(row.baseURL);
    settings.aiModel.set(row.model);
    settings.embeddingModel.set(QStringLiteral(" embed-x "));
    EXPECT_EQ(settings.isAIConfigured(), row.configured);
    const std::optional<EmbeddingProfile> profile = settings.configuredEmbeddingProfile();
    EXPECT_EQ(profile.has_value(), row.embeddingProfile);
    if (profile) {
        EXPECT_EQ(profile->model, QStringLiteral("embed-x"));
    }
    if (row.configured && !row.embeddingProfile) {
        try {
            settings.makeAIClientFromSettings();
            ADD_FAILURE() << "a client was built for an address that may not carry the key";
        } catch (const AIError &error) {
            EXPECT_EQ(error, AIError::invalidBaseURL(row.baseURL));
            EXPECT_EQ(error.localizedDescription(),
                      QStringLiteral("\"%1\" is not a valid AI base URL.").arg(row.baseURL));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HostedEndpoint,
    ::testing::Values(
        EndpointCase{"Https", QStringLiteral("https://llm.example.org/v1/"), QStringLiteral("m"), true, true},
        EndpointCase{"HttpLocalhost", QStringLiteral("http://localhost:8080/v1"), QStringLiteral("m"), true, true},
        EndpointCase{"HttpLoopbackAddress", QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("m"), true,
                     true},
        EndpointCase{"HttpElsewhere", QStringLiteral("http://llm.example.org/v1"), QStringLiteral("m"), true,
                     false},
        EndpointCase{"LeadingSpace", QStringLiteral(" https://llm.example.org/v1/"), QStringLiteral("m"), true,
                     false},
        EndpointCase{"NoModel", QStringLiteral("https://llm.example.org/v1/"), QString(), false, true},
        EndpointCase{"NoAddress", QString(), QStringLiteral("m"), false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AssistantSettingsStateTest, AHostedClientCarriesTheKeyAndAnEmptyKeyIsFine)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    settings.aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
    EXPECT_EQ(settings.makeAIClientFromSettings(),
              (AIClient{QUrl(QStringLiteral("https://llm.example.org/v1/")), QString(), QStringLiteral("alias-fast"),
                        std::nullopt}));
    state->credentials().assignLoaded([&] { settings.aiAPIKey.set(QStringLiteral("sk-1")); });
    EXPECT_EQ(settings.makeAIClientFromSettings().apiKey, QStringLiteral("sk-1"));

    state->invalidateAccountSession();
    EXPECT_THROW(settings.makeAIClientFromSettings(), CancellationError);
}

TEST_F(AssistantSettingsStateTest, TheLocalProviderNeedsAModelThisComputerRunsAndHasInstalled)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    settings.aiEndpointProvider.set(AIEndpointProvider::local);
    EXPECT_FALSE(settings.isAIConfigured()) << "not installed";
    localModels->installed = {QStringLiteral("chat-small")};
    EXPECT_TRUE(settings.isAIConfigured());
    EXPECT_EQ(settings.makeAIClientFromSettings(),
              (AIClient{QUrl(QStringLiteral("http://127.0.0.1/")), QString(), QStringLiteral("chat-small"),
                        QStringLiteral("chat-small")}));
    localModels->qualifies = false;
    EXPECT_FALSE(settings.isAIConfigured());

    EXPECT_FALSE(settings.configuredEmbeddingProfile());
    localModels->installed.insert(QStringLiteral("embed-local"));
    const std::optional<EmbeddingProfile> profile = settings.configuredEmbeddingProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->model, QStringLiteral("embed-local"));
    EXPECT_EQ(profile->expectedNativeDimensions, 1024);
    EXPECT_EQ(profile->queryEncoding, EmbeddingProfile::QueryEncoding::qwenRetrieval);

    auto demo = makeState(true);
    demo->assistantSettings().aiEndpointProvider.set(AIEndpointProvider::local);
    localModels->qualifies = true;
    EXPECT_FALSE(demo->assistantSettings().isAIConfigured());
    EXPECT_FALSE(demo->assistantSettings().configuredEmbeddingProfile());
}

TEST_F(AssistantSettingsStateTest, SwitchingTheProviderDuringATestStopsTheServerAndIdlesBothStatuses)
{
    auto state = makeState();
    const ConnectionStatus loading = ConnectionStatus::loading(QStringLiteral("Testing intelligence endpoint..."));
    state->assistantSettings().aiTestStatus.set(loading);
    state->accountConnection().status.set(loading);

    state->assistantSettings().aiEndpointProvider.set(AIEndpointProvider::local);
    EXPECT_EQ(sharedSuite().string(Settings::providerKey), QStringLiteral("local"));
    EXPECT_EQ(localModels->stops, 1);
    EXPECT_EQ(state->assistantSettings().aiTestStatus(), ConnectionStatus::idle());
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle());
}

TEST_F(AssistantSettingsStateTest, ADemoAccountNeverStoresTheKeyNorRotatesTheSpace)
{
    auto state = makeState(true);
    Settings &settings = state->assistantSettings();
    const QString generation = settings.embeddingSpaceGeneration;
    EXPECT_FALSE(sharedSuite().contains(Settings::embeddingSpaceGenerationKey));
    backend->clearCalls();

    settings.aiAPIKey.set(QStringLiteral("sk-demo"));
    settings.aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
    settleSecrets(*state);
    EXPECT_TRUE(backend->calls().isEmpty());
    EXPECT_EQ(settings.embeddingSpaceGeneration, generation);
    EXPECT_FALSE(sharedSuite().contains(Settings::baseURLKey)) << "demo keeps its settings in its own suite";
}

TEST_F(AssistantSettingsStateTest, AKeyLoadedFromTheStoreIsNeitherWrittenNorANewSpace)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    const QString generation = settings.embeddingSpaceGeneration;
    backend->clearCalls();
    state->credentials().assignLoaded([&] { settings.aiAPIKey.set(QStringLiteral("sk-loaded")); });
    settleSecrets(*state);
    EXPECT_TRUE(backend->calls().isEmpty());
    EXPECT_EQ(settings.embeddingSpaceGeneration, generation);
}

TEST_F(AssistantSettingsStateTest, BackgroundEmbeddingNeedsConsentAndASpace)
{
    auto state = makeState();
    Settings &settings = state->assistantSettings();
    EXPECT_THROW(
        {
            try {
                settings.makeEmbeddingClient();
            } catch (const AIError &error) {
                EXPECT_EQ(error.kind(), AIError::Kind::processingNotApproved);
                throw;
            }
        },
        AIError);
    approveMailbox(*state);
    try {
        settings.makeEmbeddingClient();
        ADD_FAILURE() << "no embedding model is configured";
    } catch (const AIError &error) {
        EXPECT_EQ(error.kind(), AIError::Kind::notConfigured);
    }

    settings.embeddingModel.set(QStringLiteral("embed-x")); // revokes consent
    approveMailbox(*state);
    const AIClient client = settings.makeEmbeddingClient();
    EXPECT_EQ(client.model, QStringLiteral("embed-x"));
    EXPECT_EQ(client.baseURL, QUrl(Settings::defaultBaseURL));
}

} // namespace
