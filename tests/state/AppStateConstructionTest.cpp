#include "AccountStateFixture.h"

#include "../accounts/AccountsTestSupport.h"

#include "accounts/GraphClientIDs.h"
#include "platform/GlobalHotKeys.h"
#include "state/AccountConnectionState.h"
#include "state/AppStateFactory.h"
#include "state/ApplicationSessionServices.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantPresentationState.h"
#include "state/AssistantSettingsState.h"
#include "state/ClassifierSettingsState.h"
#include "state/CredentialState.h"
#include "state/FallbackAccount.h"
#include "state/FolderScopeState.h"
#include "state/KeyboardSettingsState.h"
#include "state/MailSyncStatusState.h"
#include "state/NavigationState.h"
#include "state/NotificationSettingsState.h"
#include "state/SidebarLayoutState.h"
#include "state/TagState.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// States built the way the application builds them: through the factory,
// from a temporary registry, keyring, suite folder and temporary folder.
class AppStateConstructionTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        suites = std::make_shared<ControllableSuites>(path(QStringLiteral("suites")));
        QDir().mkpath(path(QStringLiteral("tmp")));
    }

    AppStateEnvironment environment(MailAccountRegistry *chosenRegistry = nullptr) const
    {
        AppStateEnvironment result;
        result.registry = chosenRegistry ? chosenRegistry : registry.get();
        result.credentialStorage = storage.get();
        result.standardDefaults = standardSuite();
        result.suites = suites;
        result.temporaryDirectory = path(QStringLiteral("tmp"));
        result.languageModels = models;
        result.localModelRuntime = localModels;
        result.clock = clock;
        result.delayScheduler = scheduler;
        return result;
    }

    std::unique_ptr<AppState> construct(const std::optional<QUuid> &accountID = std::nullopt,
                                        bool recoverGraph = true)
    {
        return AppStateFactory::create(accountID, recoverGraph, environment());
    }

    // A registry of its own that has never been opened.
    std::unique_ptr<MailAccountRegistry> freshRegistry(const QString &name) const
    {
        return std::make_unique<MailAccountRegistry>(MailAccountRegistry::Configuration{
            UserDefaults::atPath(path(name + QStringLiteral(".json"))), QList<UserDefaults>{}, suites,
            path(name + QStringLiteral("-support")), path(QStringLiteral("tmp"))});
    }

    UserDefaults legacySuite(const QString &name) const { return *suites->open(name); }

    std::shared_ptr<ControllableSuites> suites;
};

TEST_F(AppStateConstructionTest, EveryPersistedGroupIsReadBackFromTheSettings)
{
    UserDefaults account = accountSuite();
    account.setString(QStringLiteral("senderDisplayName"), QStringLiteral("Ada L."));
    account.setString(QStringLiteral("mailSignature"), QStringLiteral("-- Ada"));
    account.setInteger(QStringLiteral("sendCountdownSeconds"), 5);
    account.setString(QStringLiteral("aiWindow"), QStringLiteral("Last year"));
    account.setStringList(QStringLiteral("aiApprovedMailboxes"), {QStringLiteral(" ADA.lind@example.org "), QString()});
    account.setStringList(QStringLiteral("taskFolderScope"), {QStringLiteral("folder:lab")});
    account.setStringList(QStringLiteral("triageFolderScope"), {QStringLiteral("*")});
    account.setBoolean(QStringLiteral("taskScopeIntroSeen"), true);
    account.setString(QStringLiteral("confirmedFilingFolderKey"), QStringLiteral("folder:filed"));
    account.setData(QStringLiteral("tagRules"), QByteArrayLiteral(R"([{"name":"Lab","description":"Lab mail"}])"));
    account.setBoolean(QStringLiteral("spamFilterEnabled"), false);
    account.setInteger(QStringLiteral("spamModelExampleCount"), 12);
    account.setBoolean(QStringLiteral("notifyEnabled"), true);
    account.setString(QStringLiteral("notifyMode"), QStringLiteral("Every new email"));
    account.setStringList(QStringLiteral("notifyTags"), {QStringLiteral("Lab")});
    account.setStringList(QStringLiteral("syncDetailRetryIDs.v1"), {QStringLiteral("m1")});
    account.setString(QStringLiteral("filesLayout"), QStringLiteral("list"));
    account.setString(QStringLiteral("lastMode"), QStringLiteral("calendar"));

    UserDefaults standard = standardSuite();
    standard.setString(QStringLiteral("appearance"), QStringLiteral("Sepia"));
    standard.setString(QStringLiteral("highContrastAccent"), QStringLiteral("Purple"));
    standard.setBoolean(QStringLiteral("showAIChat"), true);
    standard.setBoolean(QStringLiteral("globalCaptureEnabled"), false);
    // Outside a test profile the shared settings are the standard ones.
    standard.setString(QStringLiteral("intelligence.model"), QStringLiteral("alias-deep"));
    standard.setString(QStringLiteral("intelligence.baseURL"), QStringLiteral("https://llm.example.org/v1/"));
    standard.setStringList(QStringLiteral("sidebarHiddenModes"), {QStringLiteral("files")});

    ASSERT_TRUE(storage->setPassword(QStringLiteral("s3cret"), profile.keychainAccount(), CredentialStorageMode::keychain));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("key-1"), QStringLiteral("hb-lyj-xrx:rud"),
                                     CredentialStorageMode::keychain));

    const std::unique_ptr<AppState> state = construct();

    EXPECT_EQ(state->accountProfileID(), profile.id);
    EXPECT_EQ(state->accountPaths(), registry->paths(profile));
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_FALSE(state->isDemo());
    EXPECT_FALSE(state->isStandaloneDemoMode());

    const AccountConnectionState &connection = state->accountConnection();
    EXPECT_EQ(connection.username(), QStringLiteral("ada.lind@example.org"));
    EXPECT_EQ(connection.serverURL(), QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"));
    EXPECT_EQ(connection.exchangeVersion(), QStringLiteral("Exchange2013"));
    EXPECT_EQ(connection.authMode(), QStringLiteral("Basic"));
    EXPECT_EQ(connection.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(connection.senderDisplayName(), QStringLiteral("Ada L."));
    EXPECT_EQ(connection.mailSignature(), QStringLiteral("-- Ada"));
    EXPECT_EQ(connection.sendCountdownSeconds(), 5);
    EXPECT_FALSE(state->credentials().credentialsLocked());
    EXPECT_FALSE(state->requiresCredentialStorageDisclosure());

    EXPECT_EQ(state->appearance().appearance(), AppAppearance::sepia);
    EXPECT_EQ(state->appearance().highContrastAccent(), HighContrastAccent::purple);
    EXPECT_TRUE(state->assistantPresentation().showAIChat());
    EXPECT_FALSE(state->keyboardSettings().globalCaptureEnabled());

    EXPECT_EQ(state->assistantSettings().aiModel(), QStringLiteral("alias-deep"));
    EXPECT_EQ(state->assistantSettings().aiBaseURL(), QStringLiteral("https://llm.example.org/v1/"));
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("key-1"));
    EXPECT_EQ(state->assistantConsent().aiWindow(), AIProcessingWindow::year);
    EXPECT_EQ(state->assistantConsent().approvedAIMailboxIdentities,
              (QSet<QString>{QStringLiteral("ada.lind@example.org")}));
    EXPECT_TRUE(state->assistantConsent().aiProcessingApproved());

    EXPECT_EQ(state->folderScopes().taskFolderScope(), MailFolderScope::selected({QStringLiteral("folder:lab")}));
    EXPECT_EQ(state->folderScopes().triageFolderScope(), MailFolderScope::allMail());
    EXPECT_TRUE(state->folderScopes().taskScopeIntroSeen());
    EXPECT_EQ(state->folderScopes().confirmedFilingFolderKey(), QStringLiteral("folder:filed"));
    ASSERT_EQ(state->tags().tagRules().size(), 1);
    EXPECT_EQ(state->tags().tagRules().first().name, QStringLiteral("Lab"));
    EXPECT_FALSE(state->classifierSettings().spamFilterEnabled());
    EXPECT_EQ(state->classifierSettings().spamModelExampleCount(), 12);
    EXPECT_TRUE(state->notificationSettings().notifyEnabled());
    EXPECT_EQ(state->notificationSettings().notifyMode(), NotificationMode::allNew);
    EXPECT_EQ(state->notificationSettings().notifyTags(), (QSet<QString>{QStringLiteral("Lab")}));
    EXPECT_EQ(state->mailSyncStatus().syncDetailRetryIDs(), (QSet<QString>{QStringLiteral("m1")}));

    EXPECT_EQ(state->sidebarLayout().sidebarHiddenModes(), (QSet<QString>{QStringLiteral("files")}));
    EXPECT_EQ(state->navigation().filesLayout(), FilesLayout::list);
    EXPECT_EQ(state->navigation().mode(), AppMode::calendar);
    EXPECT_EQ(state->navigation().launchPhase(), LaunchPhase::launching);
    EXPECT_EQ(state->accountStore().current(), nullptr) << "construction opens no database";
}

TEST_F(AppStateConstructionTest, AFirstLaunchCreatesAnEmptyActiveAccount)
{
    const std::unique_ptr<MailAccountRegistry> empty = freshRegistry(QStringLiteral("first"));
    const std::unique_ptr<AppState> state = AppStateFactory::create(std::nullopt, true, environment(empty.get()));

    ASSERT_TRUE(empty->activeProfile());
    const MailAccountProfile created = *empty->activeProfile();
    EXPECT_EQ(state->accountProfileID(), created.id);
    EXPECT_EQ(created.username, QString());
    EXPECT_EQ(created.serverURL, QString());
    EXPECT_EQ(created.exchangeVersion, QStringLiteral("Exchange2013_SP1"));
    EXPECT_EQ(created.authMode, QStringLiteral("Automatic"));
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_FALSE(state->requiresCredentialStorageDisclosure()) << "no user name, nothing to disclose yet";
    EXPECT_EQ(state->accountConnection().password(), QString());
}

TEST_F(AppStateConstructionTest, ARequestedAccountIsMadeActive)
{
    const MailAccountProfile other = addAccount(QStringLiteral("ben@example.org"));
    const std::unique_ptr<AppState> state = construct(other.id);
    EXPECT_EQ(state->accountProfileID(), other.id);
    EXPECT_EQ(registry->activeProfile()->id, other.id);
    EXPECT_EQ(state->accountConnection().username(), QStringLiteral("ben@example.org"));
}

TEST_F(AppStateConstructionTest, AnUnknownAccountOpensAPrivateFallbackAccount)
{
    const QUuid unknown = QUuid::createUuid();
    const std::unique_ptr<AppState> state = construct(unknown);

    EXPECT_EQ(state->accountInitializationError(),
              MailAccountRegistryError::profileNotFound(unknown).localizedDescription());
    EXPECT_FALSE(registry->profile(state->accountProfileID())) << "the fallback account is never registered";
    EXPECT_EQ(registry->activeProfile()->id, profile.id);
    EXPECT_FALSE(state->isDemo());

    const MailAccountPaths &paths = state->accountPaths();
    EXPECT_EQ(paths.storageLayout, MailAccountStorageLayout::demo);
    const QFileInfo root(paths.rootDirectory);
    EXPECT_EQ(root.absolutePath(), QDir(path(QStringLiteral("tmp"))).absolutePath());
    EXPECT_TRUE(root.fileName().startsWith(
        QStringLiteral("QuorvexMail-Account-Error-")
        + state->accountProfileID().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-")));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(paths.rootDirectory).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(paths.databaseURL, paths.rootDirectory + QStringLiteral("/mail.sqlite"));
    EXPECT_EQ(paths.attachmentsDirectory, paths.rootDirectory + QStringLiteral("/Attachments"));
    EXPECT_EQ(paths.spamModelURL, paths.rootDirectory + QStringLiteral("/SpamModel.mlmodelc"));
    EXPECT_EQ(paths.actionModelURL, paths.rootDirectory + QStringLiteral("/ActionModel.mlmodelc"));

    EXPECT_EQ(state->accountDefaults().filePath(),
              suites->filePath(FallbackAccount::preferencesSuiteName(state->accountProfileID())));
}

TEST_F(AppStateConstructionTest, TwoFallbackAccountsNeverShareAFolder)
{
    const FallbackAccount first = FallbackAccount::make(false, path(QStringLiteral("tmp")));
    const FallbackAccount second = FallbackAccount::make(true, path(QStringLiteral("tmp")));
    EXPECT_NE(first.paths.rootDirectory, second.paths.rootDirectory);
    EXPECT_FALSE(first.profile.kind);
    EXPECT_EQ(second.profile.kind, MailAccountKind::demo);
    EXPECT_EQ(second.profile.username, AccountConnectionState::demoMailboxAddress);
}

TEST_F(AppStateConstructionTest, AFolderThatCannotBeMadeLeavesTheFallbackWithoutPaths)
{
    const FallbackAccount account = FallbackAccount::make(false, path(QStringLiteral("missing/parent")));
    EXPECT_EQ(account.paths.rootDirectory, QString());
    EXPECT_EQ(account.paths.databaseURL, QString());
}

TEST_F(AppStateConstructionTest, StandaloneDemoKeepsToItselfAndReadsNoSecret)
{
    legacySuite(QStringLiteral("QuorvexMail")).setString(QStringLiteral("serverURL"), QStringLiteral("https://old"));
    const std::unique_ptr<MailAccountRegistry> demoRegistry = freshRegistry(QStringLiteral("demo"));
    AppStateEnvironment demo = environment(demoRegistry.get());
    demo.launch.demoModeRequested = true;
    const std::unique_ptr<AppState> state = AppStateFactory::create(std::nullopt, true, demo);

    EXPECT_TRUE(state->isDemo());
    EXPECT_TRUE(state->isStandaloneDemoMode());
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_EQ(state->accountProfileID(), demoRegistry->activeProfile()->id);
    EXPECT_EQ(state->sharedDefaults().filePath(), state->accountDefaults().filePath());
    EXPECT_EQ(state->accountConnection().username(), AccountConnectionState::demoMailboxAddress);
    EXPECT_EQ(state->accountConnection().serverURL(), QString());
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QString());
    EXPECT_FALSE(standardSuite().contains(QStringLiteral("serverURL"))) << "demo never migrates";
    EXPECT_FALSE(standardSuite().contains(QStringLiteral("intelligence.embeddingSpaceGeneration.v1")));
}

TEST_F(AppStateConstructionTest, ATestProfileSharesItsOwnSuiteAndNeverMigrates)
{
    legacySuite(QStringLiteral("QuorvexMail")).setString(QStringLiteral("serverURL"), QStringLiteral("https://old"));
    AppStateEnvironment testProfile = environment();
    testProfile.launch.testProfileRoot = path(QStringLiteral("profile"));
    const std::unique_ptr<AppState> state = AppStateFactory::create(std::nullopt, true, testProfile);

    EXPECT_EQ(state->sharedDefaults().filePath(), suites->filePath(*testProfile.launch.testProfileSuiteName()));
    EXPECT_FALSE(standardSuite().contains(QStringLiteral("serverURL")));
}

TEST_F(AppStateConstructionTest, ANormalLaunchFillsMissingSettingsFromTheLegacySuites)
{
    legacySuite(QStringLiteral("QuorvexMail")).setString(QStringLiteral("aiModel"), QStringLiteral("newer"));
    legacySuite(QStringLiteral("Brenvo")).setString(QStringLiteral("aiModel"), QStringLiteral("older"));
    legacySuite(QStringLiteral("Brenvo")).setBoolean(QStringLiteral("notifyEnabled"), true);
    construct();
    EXPECT_EQ(standardSuite().string(QStringLiteral("aiModel")), QStringLiteral("newer"));
    EXPECT_EQ(standardSuite().boolean(QStringLiteral("notifyEnabled")), true);
}

TEST_F(AppStateConstructionTest, ASingleAccountInstallationKeepsItsPasswordUnderTheProfile)
{
    UserDefaults single = UserDefaults::atPath(path(QStringLiteral("single.json")));
    single.setString(QStringLiteral("username"), QStringLiteral("ada@lab.example.org"));
    single.setString(QStringLiteral("serverURL"), QStringLiteral("https://mail.lab.example.org/EWS/Exchange.asmx"));
    MailAccountRegistry legacyRegistry(MailAccountRegistry::Configuration{
        UserDefaults::atPath(path(QStringLiteral("legacy-registry.json"))), QList<UserDefaults>{single}, suites,
        path(QStringLiteral("legacy-support")), path(QStringLiteral("tmp"))});
    const QString legacyAccount = QStringLiteral("ada@lab.example.org");
    ASSERT_TRUE(storage->setPassword(QStringLiteral("old-pw"), legacyAccount, CredentialStorageMode::keychain));

    const std::unique_ptr<AppState> state = AppStateFactory::create(std::nullopt, true, environment(&legacyRegistry));

    ASSERT_EQ(state->accountPaths().storageLayout, MailAccountStorageLayout::legacy);
    const MailAccountProfile adopted = *legacyRegistry.activeProfile();
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("old-pw"));
    EXPECT_EQ(storedSecret(adopted.keychainAccount()), SecretReadOutcome::found(QStringLiteral("old-pw")));
    EXPECT_EQ(storedSecret(legacyAccount), SecretReadOutcome::missing());
    EXPECT_EQ(state->accountDefaults().boolean(QStringLiteral("legacyMailSecretAdopted.v1")), true);
}

TEST_F(AppStateConstructionTest, AnUncommittedAccountSetupLosesItsCredentialAtStartUp)
{
    MailAccountProfile abandoned;
    abandoned.id = QUuid::createUuid();
    abandoned.username = QStringLiteral("never@example.org");
    abandoned.transport = MailTransportKind::ews;
    registry->beginAccountCredentialCreation(abandoned, CredentialStorageMode::keychain);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("orphan"), abandoned.keychainAccount(),
                                     CredentialStorageMode::keychain));

    const std::unique_ptr<AppState> state = construct();
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_EQ(storedSecret(abandoned.keychainAccount()), SecretReadOutcome::missing());
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

// A registry of hot keys that only counts how often all were dropped.
class UnregisterCountingHotKeys final : public GlobalHotKeys
{
public:
    int unregisteredAll = 0;
    bool install(Kind, quint32, quint32, std::function<void()>) override { return true; }
    void unregister(Kind) override {}
    void unregisterAll() override { ++unregisteredAll; }
};

TEST_F(AppStateConstructionTest, AnAccountSwitchRequestReleasesTheCaptureHotKeysThroughTheApplicationsServices)
{
    const MailAccountProfile grace = addAccount(QStringLiteral("grace@example.org"));
    auto hotKeys = std::make_shared<UnregisterCountingHotKeys>();
    AppStateEnvironment live = environment();
    live.sessionServices = std::make_shared<ApplicationSessionServices>(hotKeys);
    const std::unique_ptr<AppState> state = AppStateFactory::create(std::nullopt, true, live);

    state->accountSwitching().requestAccountSwitch(grace.id);
    ASSERT_TRUE(state->accountSession().accountSwitchInProgress());
    EXPECT_EQ(hotKeys->unregisteredAll, 1);

    // The application drops its hot keys before it goes: the services do not
    // keep them alive, and a late hook finds none.
    const std::weak_ptr<UnregisterCountingHotKeys> dropped = hotKeys;
    hotKeys.reset();
    EXPECT_TRUE(dropped.expired());
    state->sessionServices().unregisterAllCaptureHotKeys();
}

TEST_F(AppStateConstructionTest, ARecoveryThatCannotDeleteIsReportedAndTriedAgain)
{
    MailAccountProfile abandoned;
    abandoned.id = QUuid::createUuid();
    abandoned.username = QStringLiteral("never@example.org");
    registry->beginAccountCredentialCreation(abandoned, CredentialStorageMode::keychain);
    failKeyring(QStringLiteral("remove"));

    const std::unique_ptr<AppState> state = construct();
    EXPECT_EQ(state->accountInitializationError(),
              QStringLiteral("An interrupted account setup could not remove its uncommitted credential from the "
                             "system keyring."));
    EXPECT_EQ(registry->accountCredentialCreationJournals().size(), 1) << "kept for the next start";
}

class GraphRegistrationRecoveryTest : public AppStateConstructionTest
{
protected:
    void SetUp() override
    {
        AppStateConstructionTest::SetUp();
        graphProfile = registry->create(QUuid::createUuid(), QStringLiteral("ada@lab.example.org"), QString(),
                                        QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                        MailTransportKind::graph, previous, true);
        registry->beginGraphRegistrationTransition(graphProfile.id, previous, staged);
        stagedAccount = GraphClientIDs::refreshTokenAccount(graphProfile.id, staged);
        ASSERT_TRUE(storage->setPassword(QStringLiteral("staged-token"), stagedAccount, CredentialStorageMode::keychain));
    }

    const QString previous = QStringLiteral("0b6f5f0e-6d1c-4c59-9a43-1f2f3e4d5c6b");
    const QString staged = QStringLiteral("7a8b9c0d-1e2f-4a3b-8c4d-5e6f7a8b9c0d");
    MailAccountProfile graphProfile;
    QString stagedAccount;
};

TEST_F(GraphRegistrationRecoveryTest, AnUncommittedChangeLosesItsStagedSignIn)
{
    const std::unique_ptr<AppState> state = construct();
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_EQ(storedSecret(stagedAccount), SecretReadOutcome::missing());
    EXPECT_FALSE(registry->graphRegistrationTransition(graphProfile.id));
}

TEST_F(GraphRegistrationRecoveryTest, IsNotAttemptedWhileTheOutgoingStateStillHoldsTheChange)
{
    const std::unique_ptr<AppState> state = construct(std::nullopt, false);
    EXPECT_EQ(state->accountInitializationError(), std::nullopt);
    EXPECT_EQ(storedSecret(stagedAccount), SecretReadOutcome::found(QStringLiteral("staged-token")));
    EXPECT_TRUE(registry->graphRegistrationTransition(graphProfile.id));
}

} // namespace
