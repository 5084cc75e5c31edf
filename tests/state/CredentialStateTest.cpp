#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "state/AccountConnectionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/CredentialState.h"
#include "state/SharedAIKeyAdoption.h"

#include <QSignalSpy>

namespace {

const QString kCredentialStateSharedKey = SharedAIKeyAdoption::sharedKeyAccount;

// An optional secret of another feature, answering as the test says.
class FakeOptionalSecret final : public StoredOptionalSecret
{
public:
    SecretWriteKind kind = SecretWriteKind::calendarFeeds;
    QString account = QStringLiteral("google-calendar-ics-feeds:test");
    QString inMemory;
    bool readable = true;
    int applied = 0;
    bool sawLoadingFlag = false;
    CredentialState *credentials = nullptr;

    SecretWriteKind secretWriteKind() const override { return kind; }
    Read prepareReload() override
    {
        return [this, readable = readable]() -> Apply {
            return [this, readable] {
                ++applied;
                sawLoadingFlag = credentials && credentials->isLoadingStoredSecrets;
                return readable;
            };
        };
    }
    std::optional<std::pair<QString, QByteArray>> inMemorySecret() const override
    {
        if (inMemory.isEmpty())
            return std::nullopt;
        return std::make_pair(account, inMemory.toUtf8());
    }
};

class CredentialStateTest : public AccountStateTest
{
protected:
    QString mailAccount() const { return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profile.id); }
    QString earlierAccountKey() const { return QStringLiteral("ai-api-key:") + MailAccountNames::lowerCaseID(profile.id); }

    void approveMailbox(AppState &state)
    {
        state.assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
        state.assistantConsent().approveAIProcessing();
        ASSERT_TRUE(state.assistantConsent().isAIEnabled());
    }

    QStringList lookedUpAccounts() const
    {
        QStringList accounts;
        for (const auto &call : backend->calls()) {
            if (call.operation == u"lookup")
                accounts.append(call.account);
        }
        return accounts;
    }
};

TEST_F(CredentialStateTest, AFailedPasswordWriteStaysListedUntilALaterWriteSucceeds)
{
    auto state = makeState();
    AccountConnectionState &connection = state->accountConnection();
    CredentialState &credentials = state->credentials();

    failKeyring(QStringLiteral("store"));
    connection.password.set(QStringLiteral("first"));
    settleSecrets(*state);
    EXPECT_TRUE(credentials.failedSecretWrites.contains(SecretWriteKind::exchangePassword));
    EXPECT_EQ(connection.status(), ConnectionStatus::failed(QStringLiteral(
                                       "Could not save the password to the system keyring — it will not survive a "
                                       "restart.")));
    EXPECT_EQ(connection.password(), QStringLiteral("first")) << "memory keeps the new password";
    EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::missing());

    // Another kind succeeding does not clear the password's failure.
    backend->setScript({});
    state->assistantSettings().aiAPIKey.set(QStringLiteral("key"));
    settleSecrets(*state);
    EXPECT_TRUE(credentials.failedSecretWrites.contains(SecretWriteKind::exchangePassword));

    connection.password.set(QStringLiteral("second"));
    settleSecrets(*state);
    EXPECT_FALSE(credentials.failedSecretWrites.contains(SecretWriteKind::exchangePassword));
    EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::found(QStringLiteral("second")));
}

TEST_F(CredentialStateTest, AFailedDeletionKeepsThePreviousSavedPassword)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    auto state = makeState();
    ASSERT_EQ(state->accountConnection().password(), QStringLiteral("saved"));

    failKeyring(QStringLiteral("remove"));
    state->accountConnection().password.set(QString());
    settleSecrets(*state);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Could not remove the password from the system keyring. The "
                                                      "previous saved password was kept.")));
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::exchangePassword));
    backend->setScript({});
    EXPECT_EQ(storedSecret(mailAccount()), SecretReadOutcome::found(QStringLiteral("saved")));
}

TEST_F(CredentialStateTest, FailuresInTheDataFolderModeNameTheDataFolder)
{
    // The recorded mode is the data folder, but its vault is gone: every
    // write there fails rather than silently recreate it.
    storage->commitMode(CredentialStorageMode::appData);
    auto state = makeState();
    state->assistantSettings().aiAPIKey.set(QStringLiteral("sk-new"));
    settleSecrets(*state);
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Could not update the AI API key in the Quorvex Lab data "
                                                      "folder. The previous saved value was kept.")));
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::aiAPIKey));
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-new"));
}

TEST_F(CredentialStateTest, TheSnapshotHoldsWhatMemoryHolds)
{
    auto state = makeState();
    FakeOptionalSecret feeds;
    feeds.inMemory = QStringLiteral("[]x");
    state->credentials().addOptionalSecret(feeds);
    FakeOptionalSecret emptyToken;
    emptyToken.kind = SecretWriteKind::teamToken;
    emptyToken.account = QStringLiteral("team-sync-token:test");
    state->credentials().addOptionalSecret(emptyToken);
    state->credentials().assignLoaded([&] {
        state->accountConnection().password.set(QStringLiteral("pässword"));
        state->assistantSettings().aiAPIKey.set(QStringLiteral("sk-1"));
    });

    const SecretSnapshot snapshot = state->credentials().inMemoryCredentialSnapshot();
    EXPECT_EQ(snapshot, snapshotOf({{currentID(mailAccount()), QStringLiteral("pässword").toUtf8()},
                                    {currentID(kCredentialStateSharedKey), QByteArray("sk-1")},
                                    {currentID(feeds.account), QByteArray("[]x")}}));

    state->credentials().assignLoaded([&] { state->accountConnection().password.set(QString()); });
    const SecretSnapshot withoutPassword = state->credentials().inMemoryCredentialSnapshot();
    EXPECT_EQ(withoutPassword.items.count(currentID(mailAccount())), 0u);
    const SecretSnapshot overridden = state->credentials().inMemoryCredentialSnapshot(QStringLiteral("typed"));
    EXPECT_EQ(overridden.items.at(currentID(mailAccount())), QByteArray("typed"));
}

TEST_F(CredentialStateTest, TheRetryDoesNothingForADemoAccount)
{
    auto state = makeState(true);
    backend->clearCalls();
    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_TRUE(backend->calls().isEmpty());
}

TEST_F(CredentialStateTest, AFoundSharedKeySetsBothMarkersAndIsNotWrittenBack)
{
    auto state = makeState();
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-shared"), kCredentialStateSharedKey));
    sharedSuite().setBoolean(SharedAIKeyAdoption::migrationFinalizedKey, true);
    backend->clearCalls();

    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-shared"));
    EXPECT_EQ(sharedSuite().boolean(SharedAIKeyAdoption::migrationFinalizedKey), true);
    EXPECT_EQ(accountSuite().boolean(SharedAIKeyAdoption::promotedKey), true);
    for (const auto &call : backend->calls())
        EXPECT_NE(call.operation, QStringLiteral("store")) << "a loaded key is never written back";
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
}

TEST_F(CredentialStateTest, AMissingSharedKeyAfterTheMoveEmptiesTheKeyWithoutSearchingEarlierForms)
{
    auto state = makeState();
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-old"), earlierAccountKey()));
    accountSuite().setBoolean(SharedAIKeyAdoption::promotedKey, true);
    state->credentials().assignLoaded([&] { state->assistantSettings().aiAPIKey.set(QStringLiteral("stale")); });
    backend->clearCalls();

    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QString());
    EXPECT_FALSE(lookedUpAccounts().contains(earlierAccountKey()));
}

TEST_F(CredentialStateTest, AnIsolatedAccountPromotesOnlyItsOwnEarlierKey)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-installation"), QStringLiteral("ai-api-key")));
    backend->clearCalls();
    auto state = makeState();
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QString()) << "the installation item is for legacy accounts";
    EXPECT_TRUE(lookedUpAccounts().contains(earlierAccountKey()));
    EXPECT_FALSE(lookedUpAccounts().contains(QStringLiteral("ai-api-key")));

    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-account"), earlierAccountKey()));
    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-account"));
    EXPECT_EQ(storedSecret(kCredentialStateSharedKey), SecretReadOutcome::found(QStringLiteral("sk-account")));
    EXPECT_EQ(sharedSuite().boolean(SharedAIKeyAdoption::migrationFinalizedKey), true);
}

TEST_F(CredentialStateTest, ALegacyAccountFallsBackToTheInstallationKeyWhenItsOwnCannotBeRead)
{
    registry.reset();
    AppStateBinding binding(UserDefaults::atPath(path("legacy-account.json")), sharedSuite(), standardSuite(),
                            profile.id);
    binding.accountPaths.storageLayout = MailAccountStorageLayout::legacy;
    binding.credentialStorage = storage.get();
    binding.credentialStorageMode = CredentialStorageMode::keychain;
    binding.clock = clock;
    binding.delayScheduler = scheduler;
    AppState state(std::move(binding));

    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-installation"), QStringLiteral("ai-api-key")));
    const QString ownKey = earlierAccountKey();
    backend->setScript([ownKey](const ScriptedSecretServiceBackend::Call &call,
                                int) -> std::optional<SecretServiceBackend::Status> {
        if (call.operation == u"lookup" && call.account == ownKey)
            return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
        return std::nullopt;
    });
    state.credentials().retryOptionalStoredSecrets();
    settleSecrets(state);
    EXPECT_EQ(state.assistantSettings().aiAPIKey(), QStringLiteral("sk-installation"));
    EXPECT_FALSE(state.credentials().optionalSecretsUnavailable());

    // With nothing to find and one form unreadable, the key is unavailable,
    // not empty: memory keeps what it holds.
    backend->setScript({});
    ASSERT_TRUE(storage->deletePassword(kCredentialStateSharedKey));
    ASSERT_TRUE(storage->deletePassword(QStringLiteral("ai-api-key")));
    state.sharedDefaults().remove(SharedAIKeyAdoption::migrationFinalizedKey);
    state.accountDefaults().remove(SharedAIKeyAdoption::promotedKey);
    backend->setScript([ownKey](const ScriptedSecretServiceBackend::Call &call,
                                int) -> std::optional<SecretServiceBackend::Status> {
        if (call.operation == u"lookup" && call.account == ownKey)
            return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
        return std::nullopt;
    });
    state.credentials().retryOptionalStoredSecrets();
    settleSecrets(state);
    EXPECT_TRUE(state.credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state.assistantSettings().aiAPIKey(), QStringLiteral("sk-installation"));
}

TEST_F(CredentialStateTest, AnUnreadableOptionalSecretKeepsTheCollaborationSyncStopped)
{
    auto services = std::make_shared<RecordingSessionServices>();
    sessionServices = services;
    UserDefaults suite = accountSuite();
    suite.setString(QStringLiteral("teamServerURL"), QStringLiteral("https://lab.example.org"));
    suite.setString(QStringLiteral("teamWorkspaceID"), QStringLiteral("ws-1"));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("qxt_") + QString(64, u'1'),
                                     QStringLiteral("team-sync-token:") + MailAccountNames::lowerCaseID(profile.id)));
    auto state = makeState();
    ASSERT_TRUE(state->collaborationSession().isTeamConfigured());
    FakeOptionalSecret feeds;
    feeds.credentials = &state->credentials();
    state->credentials().addOptionalSecret(feeds);
    QSignalSpy reloaded(&state->credentials(), &CredentialState::optionalSecretsReloaded);

    feeds.readable = false;
    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(feeds.applied, 1);
    EXPECT_TRUE(feeds.sawLoadingFlag) << "loaded values are assigned while the guard is set";
    EXPECT_FALSE(state->credentials().isLoadingStoredSecrets);
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_TRUE(services->calls.isEmpty());

    feeds.readable = true;
    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(services->calls, QStringList{QStringLiteral("startTeamSync(false)")});

    // Without a lab there is nothing to start.
    state.reset();
    suite.remove(QStringLiteral("teamWorkspaceID"));
    auto withoutLab = makeState();
    services->calls.clear();
    withoutLab->credentials().retryOptionalStoredSecrets();
    settleSecrets(*withoutLab);
    EXPECT_FALSE(withoutLab->credentials().optionalSecretsUnavailable());
    EXPECT_TRUE(services->calls.isEmpty());
}

TEST_F(CredentialStateTest, TheDirectDataFolderSetupIsOfferedOnlyToAFirstRealAccount)
{
    {
        auto state = makeState();
        EXPECT_TRUE(state->credentials().canInitializeAppDataWithoutKeychain());
        registry->createBundledDemoAccount(false);
        EXPECT_TRUE(state->credentials().canInitializeAppDataWithoutKeychain())
            << "a demo account's user name does not count";
        state->accountConnection().hasImported.set(true);
        EXPECT_FALSE(state->credentials().canInitializeAppDataWithoutKeychain());
    }
    addAccount(QStringLiteral("grace@example.org"));
    auto state = makeState();
    EXPECT_FALSE(state->credentials().canInitializeAppDataWithoutKeychain());
}

TEST_F(CredentialStateTest, RereadingALockedPasswordUnlocksWithoutWritingIt)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    failKeyring(QStringLiteral("lookup"));
    auto state = makeState();
    EXPECT_TRUE(state->credentials().credentialsLocked());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state->accountConnection().password(), QString());

    backend->setScript({});
    backend->clearCalls();
    QSignalSpy sync(&state->credentials(), &CredentialState::synchronisationRequested);
    state->credentials().retryKeychainPassword(true);
    settleSecrets(*state);
    EXPECT_FALSE(state->credentials().credentialsLocked());
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved"));
    EXPECT_EQ(sync.count(), 1);
    for (const auto &call : backend->calls())
        EXPECT_NE(call.operation, QStringLiteral("store"));
}

// Re-reading the stored key is not a change of the assistant settings: the
// key is the one the user saved (and approved the mailbox for) before the
// keyring was locked, or before the first-run storage question.
TEST_F(CredentialStateTest, RereadingTheKeyAfterALockedKeyringKeepsTheApprovals)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-saved"), kCredentialStateSharedKey));
    failKeyring(QStringLiteral("lookup"));
    auto state = makeState();
    ASSERT_EQ(state->assistantSettings().aiAPIKey(), QString());
    approveMailbox(*state);
    const QString generation = state->assistantSettings().embeddingSpaceGeneration;

    backend->setScript({});
    state->credentials().retryOptionalStoredSecrets();
    settleSecrets(*state);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-saved"));
    EXPECT_TRUE(state->assistantConsent().isAIEnabled());
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey),
              QStringList{QStringLiteral("ada.lind@example.org")});
    EXPECT_EQ(state->assistantSettings().aiTestStatus().kind(), ConnectionStatus::Kind::connected);
    EXPECT_EQ(state->assistantSettings().embeddingSpaceGeneration, generation);

    // The user's own change still names a new destination.
    state->assistantSettings().aiAPIKey.set(QStringLiteral("sk-typed"));
    EXPECT_FALSE(state->assistantConsent().isAIEnabled());
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey), QStringList{});
    EXPECT_EQ(state->assistantSettings().aiTestStatus(), ConnectionStatus::idle());
    EXPECT_NE(state->assistantSettings().embeddingSpaceGeneration, generation);
    settleSecrets(*state);
    EXPECT_EQ(storedSecret(kCredentialStateSharedKey), SecretReadOutcome::found(QStringLiteral("sk-typed")));
}

TEST_F(CredentialStateTest, ReadingSecretsOnceTheStorageQuestionIsAnsweredKeepsTheApprovals)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("sk-saved"), kCredentialStateSharedKey));
    storage->preferences().remove(CredentialStorage::disclosureVersionKey);
    accountSuite().setStringList(AssistantConsentState::approvedMailboxesKey, {QStringLiteral("ada.lind@example.org")});
    auto state = makeState();
    ASSERT_TRUE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->accountConnection().password(), QString()) << "nothing is read before the question";
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QString());
    EXPECT_TRUE(state->assistantConsent().aiProcessingApproved());

    state->credentials().retryKeychainPassword(false);
    settleSecrets(*state);
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved"));
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-saved"));
    EXPECT_TRUE(state->assistantConsent().aiProcessingApproved());
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey),
              QStringList{QStringLiteral("ada.lind@example.org")});
}

TEST_F(CredentialStateTest, ACommittedKeyIsAUserChangeAndIsAssignedOnlyOnceSaved)
{
    auto state = makeState();
    approveMailbox(*state);

    failKeyring(QStringLiteral("store"));
    std::optional<bool> saved;
    state->assistantSettings().commitAIAPIKey(QStringLiteral("sk-new"), [&](bool result) { saved = result; });
    settleSecrets(*state);
    ASSERT_EQ(saved, false);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QString()) << "a refused save changes nothing";
    EXPECT_TRUE(state->assistantConsent().isAIEnabled());
    EXPECT_TRUE(state->credentials().failedSecretWrites.contains(SecretWriteKind::aiAPIKey));

    backend->setScript({});
    backend->clearCalls();
    state->assistantSettings().commitAIAPIKey(QStringLiteral("sk-new"), [&](bool result) { saved = result; });
    settleSecrets(*state);
    ASSERT_EQ(saved, true);
    EXPECT_EQ(state->assistantSettings().aiAPIKey(), QStringLiteral("sk-new"));
    EXPECT_FALSE(state->assistantConsent().isAIEnabled()) << "a new key is a new destination";
    EXPECT_FALSE(state->credentials().failedSecretWrites.contains(SecretWriteKind::aiAPIKey));
    EXPECT_EQ(sharedSuite().boolean(SharedAIKeyAdoption::migrationFinalizedKey), true);
    int stores = 0;
    for (const auto &call : backend->calls())
        stores += call.operation == u"store" ? 1 : 0;
    EXPECT_EQ(stores, 1) << "the key is written once, by the commit";
}

} // namespace
