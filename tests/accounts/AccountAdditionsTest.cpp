#include "../state/AccountStateFixture.h"
#include "AccountsTestSupport.h"

#include "accounts/MailAccountRegistry.h"
#include "graph/GraphOAuth.h"
#include "graph/GraphTokenStore.h"
#include "state/AccountAdditions.h"

namespace {

const QString kAccountAdditionsClientID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

class AccountAdditionsTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
        settleSecrets(*state);
    }
    void TearDown() override
    {
        drainBackgroundWork();
        state.reset();
        AccountStateTest::TearDown();
    }

    AccountAdditions &additions() { return state->accountAdditions(); }

    AdditionalAccountDraft draft(const QString &username) const
    {
        AdditionalAccountDraft result;
        result.username = username;
        result.serverURL = QStringLiteral("mail.grace.example");
        result.password = QStringLiteral(" secret ");
        return result;
    }

    // Makes every keyring call of the listed operations fail.
    void failKeyringCalls(const QSet<QString> &operations)
    {
        backend->setScript([operations](const ScriptedSecretServiceBackend::Call &call,
                                        int) -> std::optional<SecretServiceBackend::Status> {
            if (operations.contains(call.operation))
                return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
            return std::nullopt;
        });
    }

    std::optional<QUuid> requestedSwitch() const { return state->accountSession().requestedAccountSwitchID(); }

    std::unique_ptr<AppState> state;
};

TEST_F(AccountAdditionsTest, StandaloneDemoModeRefusesEveryAdditionAndWritesNothing)
{
    AppStateBinding binding(accountSuite(), sharedSuite(), standardSuite(), profile.id);
    binding.isStandaloneDemoMode = true;
    binding.accountRegistry = registry.get();
    binding.credentialStorage = storage.get();
    binding.graphSignIn = graphSignIn;
    AppState standalone(binding);
    AccountAdditions &standaloneAdditions = standalone.accountAdditions();

    EXPECT_EQ(standaloneAdditions.restoreBundledDemoAccount(),
              QStringLiteral("Saved accounts cannot be changed in standalone Demo Mode."));
    const MailAccountProfile candidate
        = standaloneAdditions.preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), QUuid::createUuid());
    EXPECT_EQ(await(standaloneAdditions.addConnectedAccount(candidate, QStringLiteral("pw"))),
              QStringLiteral("Accounts cannot be added in Demo Mode."));
    EXPECT_EQ(await(standaloneAdditions.addGraphAccount(kAccountAdditionsClientID)),
              GraphSignInOutcome::failed(QStringLiteral("Accounts cannot be added in Demo Mode.")));
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
    EXPECT_TRUE(graphSignIn->signIns().isEmpty());
}

TEST_F(AccountAdditionsTest, ARunningSyncRefusesEachOperationWithItsSentence)
{
    state->mailSyncStatus().isSyncing.set(true);
    EXPECT_EQ(await(additions().addGraphAccount(kAccountAdditionsClientID)),
              GraphSignInOutcome::failed(QStringLiteral("Wait for the current sync to finish first.")));
    const MailAccountProfile candidate
        = additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), QUuid::createUuid());
    EXPECT_EQ(await(additions().addConnectedAccount(candidate, QStringLiteral("pw"))),
              QStringLiteral("Wait for the current account activity to finish first."));
    EXPECT_EQ(additions().restoreBundledDemoAccount(),
              QStringLiteral("Wait for the current account activity to finish first."));
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(graphSignIn->signIns().isEmpty());
}

TEST_F(AccountAdditionsTest, PreflightBuildsTheCandidateFromTheDraftWithoutWriting)
{
    const QUuid id = QUuid::createUuid();
    AdditionalAccountDraft typed = draft(QStringLiteral("  Grace@Grace.example \n"));
    typed.exchangeVersion = QStringLiteral("Exchange2010_SP2");
    typed.authMode = QStringLiteral("Basic");
    typed.acceptSelfSignedCertificates = true;
    const MailAccountProfile candidate = additions().preflightAdditionalAccount(typed, id);

    MailAccountProfile expected;
    expected.id = id;
    expected.username = QStringLiteral("Grace@Grace.example");
    expected.serverURL = QStringLiteral("https://mail.grace.example/EWS/Exchange.asmx");
    expected.exchangeVersion = QStringLiteral("Exchange2010_SP2");
    expected.authMode = QStringLiteral("Basic");
    expected.acceptSelfSignedCertificates = true;
    expected.storageLayout = MailAccountStorageLayout::isolated;
    EXPECT_EQ(candidate, expected);
    EXPECT_EQ(candidate.transportKind(), MailTransportKind::ews);
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

TEST_F(AccountAdditionsTest, PreflightRefusesDuplicatesAndLetsTheRegistryJudgeTheRest)
{
    const MailAccountRegistryError duplicate = registryErrorOf([&] {
        additions().preflightAdditionalAccount(draft(QStringLiteral(" ADA.lind@example.org ")), QUuid::createUuid());
    });
    EXPECT_EQ(duplicate, MailAccountRegistryError::duplicateUsername(QStringLiteral("ADA.lind@example.org")));
    EXPECT_EQ(duplicate.localizedDescription(),
              QStringLiteral("ADA.lind@example.org is already connected. Choose it from the account switcher instead."));

    EXPECT_EQ(registryErrorOf([&] {
                  additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), profile.id);
              }),
              MailAccountRegistryError::duplicateProfileID(profile.id));

    // An empty name skips the duplicate test and the registry's own rules
    // decide; they allow it (the view never offers the test without a name).
    const MailAccountProfile empty
        = additions().preflightAdditionalAccount(draft(QStringLiteral("   ")), QUuid::createUuid());
    EXPECT_EQ(empty.username, QString());
    EXPECT_EQ(registry->profiles().size(), 1);
}

TEST_F(AccountAdditionsTest, AConnectedAccountIsStoredCreatedInactiveAndSwitchedTo)
{
    const QUuid id = QUuid::createUuid();
    const MailAccountProfile candidate
        = additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), id);
    EXPECT_EQ(await(additions().addConnectedAccount(candidate, QStringLiteral(" secret "))), std::nullopt);

    EXPECT_EQ(registry->profile(id), candidate);
    EXPECT_EQ(registry->activeProfile()->id, profile.id) << "the switch makes it active, not the add";
    EXPECT_EQ(storedSecret(candidate.keychainAccount()), SecretReadOutcome::found(QStringLiteral(" secret ")));
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
    EXPECT_EQ(requestedSwitch(), id);
    EXPECT_TRUE(state->accountSession().accountSwitchInProgress());
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
}

TEST_F(AccountAdditionsTest, AProfileThatIsNotTheRebuiltCandidateIsRefused)
{
    const MailAccountProfile candidate = additions().preflightAdditionalAccount(
        draft(QStringLiteral("grace@grace.example")), QUuid::createUuid());
    const std::vector<std::function<void(MailAccountProfile &)>> changes{
        [](MailAccountProfile &p) { p.storageLayout = MailAccountStorageLayout::legacy; },
        [](MailAccountProfile &p) { p.kind = MailAccountKind::demo; },
        [](MailAccountProfile &p) { p.transport = MailTransportKind::ews; },
        [](MailAccountProfile &p) { p.graphClientID = kAccountAdditionsClientID; },
    };
    for (const auto &change : changes) {
        MailAccountProfile changed = candidate;
        change(changed);
        EXPECT_EQ(await(additions().addConnectedAccount(changed, QStringLiteral("pw"))),
                  QStringLiteral("The tested account details changed before they could be saved. Test the "
                                 "connection again."));
    }
    EXPECT_EQ(storedSecret(candidate.keychainAccount()), SecretReadOutcome::missing());
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

TEST_F(AccountAdditionsTest, APasswordThatCannotBeSavedLeavesAnEntryOnlyWhenItCannotBeRemoved)
{
    struct Case
    {
        QSet<QString> failing;
        QString message;
        bool entryKept;
    };
    const QList<Case> cases{
        {{QStringLiteral("store")},
         QStringLiteral("Could not save the password in the system keyring. The account was not added."), false},
        {{QStringLiteral("store"), QStringLiteral("remove")},
         QStringLiteral("Could not save or remove the uncommitted password in the system keyring."), true},
    };
    for (const Case &row : cases) {
        failKeyringCalls(row.failing);
        const QUuid id = QUuid::createUuid();
        const MailAccountProfile candidate
            = additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), id);
        EXPECT_EQ(await(additions().addConnectedAccount(candidate, QStringLiteral("pw"))), row.message);
        backend->setScript({});
        EXPECT_FALSE(registry->profile(id).has_value());
        EXPECT_EQ(registry->accountCredentialCreationJournals().size(), row.entryKept ? 1 : 0);
        EXPECT_FALSE(requestedSwitch().has_value());
        EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
        if (row.entryKept)
            registry->clearAccountCredentialCreation(id);
    }
}

TEST_F(AccountAdditionsTest, AFailedProfileCreationRemovesThePasswordAgain)
{
    registry->setCheckpointHook([](MailAccountRegistry::Checkpoint step) {
        if (step == MailAccountRegistry::Checkpoint::profileFolderMade)
            throw MailAccountRegistryError::preferencesUnavailable(QStringLiteral("registry"));
    });
    const QString description = MailAccountRegistryError::preferencesUnavailable(QStringLiteral("registry"))
                                    .localizedDescription();

    MailAccountProfile candidate
        = additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), QUuid::createUuid());
    EXPECT_EQ(await(additions().addConnectedAccount(candidate, QStringLiteral("pw"))), description);
    EXPECT_EQ(storedSecret(candidate.keychainAccount()), SecretReadOutcome::missing());
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());

    // The password stays behind: so does the entry, for the next launch.
    failKeyringCalls({QStringLiteral("remove")});
    candidate = additions().preflightAdditionalAccount(draft(QStringLiteral("grace@grace.example")), QUuid::createUuid());
    EXPECT_EQ(await(additions().addConnectedAccount(candidate, QStringLiteral("pw"))),
              description + QStringLiteral(" The uncommitted saved password could not be removed from the system "
                                           "keyring."));
    backend->setScript({});
    EXPECT_EQ(registry->accountCredentialCreationJournals().size(), 1);
    EXPECT_FALSE(requestedSwitch().has_value());
}

TEST_F(AccountAdditionsTest, AMicrosoftAccountIsAddedWithTheLowerCaseClientIDAndSwitchedTo)
{
    graphSignIn->address = [](const QString &) { return QStringLiteral("Grace.Hopper@Grace.example"); };
    const GraphSignInOutcome outcome
        = await(additions().addGraphAccount(QStringLiteral("  ") + kAccountAdditionsClientID.toUpper() + QStringLiteral("\n")));
    ASSERT_EQ(outcome, GraphSignInOutcome::signedIn());
    EXPECT_EQ(graphSignIn->signIns(), QStringList{kAccountAdditionsClientID});

    ASSERT_EQ(registry->profiles().size(), 2);
    const MailAccountProfile added = registry->profiles().last();
    EXPECT_EQ(added.username, QStringLiteral("Grace.Hopper@Grace.example")) << "as Microsoft 365 reported it";
    EXPECT_EQ(added.serverURL, QString());
    EXPECT_EQ(added.exchangeVersion, QStringLiteral("Exchange2013_SP1"));
    EXPECT_EQ(added.authMode, QStringLiteral("Automatic"));
    EXPECT_EQ(added.transport, MailTransportKind::graph);
    EXPECT_EQ(added.graphClientID, kAccountAdditionsClientID);
    EXPECT_EQ(registry->activeProfile()->id, profile.id);
    EXPECT_EQ(storedSecret(GraphTokenStore::credentialAccount(added.id, kAccountAdditionsClientID)),
              SecretReadOutcome::found(QStringLiteral("refresh-token")));
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
    EXPECT_EQ(requestedSwitch(), added.id);
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
}

TEST_F(AccountAdditionsTest, MicrosoftAdditionsThatEndEarlyLeaveNothingBehind)
{
    struct Case
    {
        const char *name;
        QString clientID;
        std::function<void()> arrange;
        GraphSignInOutcome expected;
        bool signInAsked;
    };
    const QList<Case> cases{
        {"not a client ID", QStringLiteral("not-a-uuid"), [] {},
         GraphSignInOutcome::failed(
             QStringLiteral("Enter a valid Microsoft Entra Application (client) ID before signing in.")),
         false},
        {"window closed", kAccountAdditionsClientID,
         [this] {
             graphSignIn->reply = [](const QString &) -> GraphOAuth::TokenResponse {
                 throw GraphOAuth::AuthError::signInCancelled();
             };
         },
         GraphSignInOutcome::cancelled(), true},
        {"address of a saved account", kAccountAdditionsClientID,
         [this] {
             graphSignIn->reply = [](const QString &) {
                 return GraphOAuth::TokenResponse{QStringLiteral("access-token"), QStringLiteral("refresh-token"), 3600};
             };
             graphSignIn->address = [](const QString &) { return QStringLiteral(" ADA.LIND@example.org"); };
         },
         GraphSignInOutcome::failed(QStringLiteral(
             " ADA.LIND@example.org is already connected. Choose it from the account switcher instead.")),
         true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange();
        const int signInsBefore = graphSignIn->signIns().size();
        EXPECT_EQ(await(additions().addGraphAccount(row.clientID)), row.expected);
        EXPECT_EQ(graphSignIn->signIns().size() - signInsBefore, row.signInAsked ? 1 : 0);
        EXPECT_EQ(registry->profiles().size(), 1);
        EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
        EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
    }
    EXPECT_FALSE(requestedSwitch().has_value());
}

TEST_F(AccountAdditionsTest, ASignInThatCannotBeKeptIsSignedOutAgain)
{
    graphSignIn->address = [](const QString &) { return QStringLiteral("grace@grace.example"); };
    graphSignIn->reply = [](const QString &) {
        return GraphOAuth::TokenResponse{QStringLiteral("access"), std::nullopt, 3600};
    };
    EXPECT_EQ(await(additions().addGraphAccount(kAccountAdditionsClientID)),
              GraphSignInOutcome::failed(QStringLiteral(
                  "Could not save the Microsoft sign-in in the system keyring. The account was not added.")));
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
    EXPECT_EQ(registry->profiles().size(), 1);
}

TEST_F(AccountAdditionsTest, ASyncThatStartsDuringTheSignInUndoesTheStoredSignIn)
{
    graphSignIn->address = [](const QString &) { return QStringLiteral("grace@grace.example"); };
    graphSignIn->gate.hold = true;
    QFuture<GraphSignInOutcome> adding = additions().addGraphAccount(kAccountAdditionsClientID);
    ASSERT_TRUE(waitFor([&] { return graphSignIn->gate.held() == 1; }));
    state->mailSyncStatus().isSyncing.set(true);
    graphSignIn->gate.release();
    EXPECT_EQ(await(adding), GraphSignInOutcome::failed(
                                 QStringLiteral("Wait for the current account activity to finish, then try again.")));
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
    for (const auto &item : storage->keychain().snapshot().items)
        EXPECT_FALSE(item.first.account.contains(QStringLiteral(":graph-refresh:"))) << "the refresh token was removed";
    EXPECT_EQ(state->mailSyncStatus().activeAccountMutationCount(), 0);
}

TEST_F(AccountAdditionsTest, CancellingDuringTheSignInEndsWithoutAMessage)
{
    graphSignIn->gate.hold = true;
    auto cancel = std::make_shared<CancellationToken>();
    QFuture<GraphSignInOutcome> adding = additions().addGraphAccount(kAccountAdditionsClientID, cancel);
    ASSERT_TRUE(waitFor([&] { return graphSignIn->gate.held() == 1; }));
    cancel->cancel();
    graphSignIn->gate.release();
    EXPECT_EQ(await(adding), GraphSignInOutcome::cancelled());
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

TEST_F(AccountAdditionsTest, RestoringTheDemoAccountRegistersItInactiveAndSwitchesToIt)
{
    EXPECT_EQ(additions().restoreBundledDemoAccount(), std::nullopt);
    ASSERT_EQ(registry->profiles().size(), 2);
    const MailAccountProfile demo = registry->profiles().last();
    EXPECT_TRUE(demo.isDemoAccount());
    EXPECT_EQ(registry->activeProfile()->id, profile.id);
    EXPECT_EQ(requestedSwitch(), demo.id);
}

} // namespace
