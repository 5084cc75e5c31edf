// The two ends of a Microsoft 365 registration change that the account switch
// carries out (the clean-up after a successful switch, the rollback after a
// failed one) are cut off after each of their durable steps, as a crash there
// would cut them off. The next launch's start-up recovery must then find the
// account registered under one client ID with that registration's sign-in,
// no sign-in of the other registration and no journal entry left.
#include "AccountStateFixture.h"
#include "RecordingSessionServices.h"

#include "accounts/AccountJournalRecovery.h"
#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountProfile.h"
#include "graph/GraphTokenStore.h"
#include "state/AccountSessionState.h"
#include "state/AccountSwitching.h"

#include <QJsonValue>

#include <mutex>

namespace {

// What survives a crash: the registry's record and journals, and which of
// the account's sign-ins the keyring holds.
struct DurableState
{
    QHash<QString, std::optional<QJsonValue>> registry;
    QSet<QString> signIns;
};

class AccountSwitchCrashTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = std::make_shared<RecordingSessionServices>();
    }

    UserDefaults registryDefaults() const { return UserDefaults::atPath(path(QStringLiteral("registry.json"))); }

    QStringList signInAccounts() const
    {
        return {GraphClientIDs::refreshTokenAccount(profile.id, kPreviousClientID),
                GraphClientIDs::refreshTokenAccount(profile.id, kStagedClientID),
                GraphClientIDs::legacyRefreshTokenAccount(profile.id)};
    }

    DurableState capture(const QSet<QString> &signIns) const
    {
        DurableState state;
        const UserDefaults defaults = registryDefaults();
        for (const QString &key : {MailAccountRegistry::registryKey, MailAccountRegistry::credentialCreationsKey,
                                   MailAccountRegistry::graphRegistrationTransitionsKey})
            state.registry.insert(key, defaults.value(key));
        state.signIns = signIns;
        return state;
    }

    void restore(const DurableState &state)
    {
        UserDefaults defaults = registryDefaults();
        for (auto entry = state.registry.begin(); entry != state.registry.end(); ++entry) {
            if (entry.value())
                defaults.set(entry.key(), *entry.value());
            else
                defaults.remove(entry.key());
        }
        backend->setScript({});
        for (const QString &account : signInAccounts()) {
            if (state.signIns.contains(account))
                ASSERT_TRUE(storage->setPassword(QStringLiteral("token of ") + account, account));
            else
                ASSERT_TRUE(storage->deletePassword(account));
        }
    }

    // Runs `flow` on a state whose account is being reopened under the staged
    // registration, recording the durable state before every keyring deletion
    // and after every registry write, and at the end.
    QList<DurableState> recordDurableSteps(const std::function<QFuture<void>(AppState &)> &flow)
    {
        profile = registry->create(QUuid::createUuid(), QStringLiteral("grace.hopper@example.org"), QString(),
                                   QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                   MailTransportKind::graph, kPreviousClientID, true);
        const QStringList accounts = signInAccounts();
        for (const QString &account : {accounts.at(0), accounts.at(2)})
            EXPECT_TRUE(storage->setPassword(QStringLiteral("token of ") + account, account));

        auto state = makeState();
        registry->beginGraphRegistrationTransition(profile.id, kPreviousClientID, kStagedClientID);
        EXPECT_TRUE(storage->setPassword(QStringLiteral("token of ") + accounts.at(1), accounts.at(1)));
        registry->updateGraphClientID(profile.id, kStagedClientID);
        state->accountSwitching().pendingGraphRegistrationTransition = PendingGraphRegistrationTransition{
            kPreviousClientID, kStagedClientID, state->accountConnection().makeGraphTokenStore(kPreviousClientID)};
        state->accountSwitching().requestAccountSwitch(profile.id);
        QFuture<bool> prepared = state->accountSwitching().prepareForAccountSwitch();
        EXPECT_TRUE(waitFor([&] { return prepared.isFinished(); }));

        std::mutex mutex;
        QSet<QString> signIns{accounts.at(0), accounts.at(1), accounts.at(2)};
        QList<DurableState> steps{capture(signIns)};
        backend->setScript([&](const ScriptedSecretServiceBackend::Call &call,
                               int) -> std::optional<SecretServiceBackend::Status> {
            if (call.operation == u"remove" && accounts.contains(call.account)) {
                std::lock_guard lock(mutex);
                steps.append(capture(signIns));
                signIns.remove(call.account);
            }
            return std::nullopt;
        });
        registry->setCheckpointHook([&](MailAccountRegistry::Checkpoint) {
            std::lock_guard lock(mutex);
            steps.append(capture(signIns));
        });

        QFuture<void> running = flow(*state);
        EXPECT_TRUE(waitFor([&] { return running.isFinished(); }));
        drainBackgroundWork();
        registry->setCheckpointHook({});
        backend->setScript({});
        steps.append(capture(signIns));
        return steps;
    }

    // The next launch from `crashed`: a registry opened on the same files and
    // the start-up recovery. Returns the client ID the account ended with.
    QString recoverFrom(const DurableState &crashed)
    {
        restore(crashed);
        MailAccountRegistry next(MailAccountRegistry::Configuration{
            registryDefaults(), QList<UserDefaults>{}, std::make_shared<PreferenceSuites>(path("suites")),
            path(QStringLiteral("support")), path(QStringLiteral("tmp"))});
        next.bootstrap(false);
        EXPECT_EQ(AccountJournalRecovery::recoverInterruptedGraphRegistrationTransition(
                      next, profile.id, CredentialStorageMode::keychain, AccountJournalRecovery::deletionThrough(*storage)),
                  std::nullopt);
        EXPECT_EQ(next.graphRegistrationTransition(profile.id), std::nullopt);
        const std::optional<MailAccountProfile> now = next.profile(profile.id);
        EXPECT_TRUE(now) << "the account is never lost";
        if (!now || !now->graphClientID)
            return QString();
        const QString kept = *now->graphClientID;
        const QString dropped = kept == kStagedClientID ? kPreviousClientID : kStagedClientID;
        EXPECT_TRUE(storedSecret(GraphClientIDs::refreshTokenAccount(profile.id, kept)).isFound())
            << "the registered client keeps its sign-in";
        EXPECT_EQ(storedSecret(GraphClientIDs::refreshTokenAccount(profile.id, dropped)), SecretReadOutcome::missing())
            << "no sign-in is left for the other registration";
        if (kept == kStagedClientID) {
            EXPECT_EQ(storedSecret(GraphClientIDs::legacyRefreshTokenAccount(profile.id)), SecretReadOutcome::missing());
        }
        return kept;
    }
};

TEST_F(AccountSwitchCrashTest, TheCleanUpAfterASuccessfulSwitchCutOffAtEveryStep)
{
    const QList<DurableState> steps = recordDurableSteps(
        [](AppState &state) { return state.accountSwitching().finishSuccessfulAccountSwitchCredentialCleanup(); });
    // Before: the staged registration is in the registry; legacy sign-in,
    // previous sign-in and journal entry go, in that order.
    ASSERT_GE(steps.size(), 4);
    for (qsizetype stop = 0; stop < steps.size(); ++stop) {
        SCOPED_TRACE("cut off after durable step " + std::to_string(stop));
        EXPECT_EQ(recoverFrom(steps.at(stop)), kStagedClientID);
    }
}

TEST_F(AccountSwitchCrashTest, TheRollbackOfAFailedSwitchCutOffAtEveryStep)
{
    const QList<DurableState> steps = recordDurableSteps([](AppState &state) {
        return state.accountSwitching().accountSwitchFailed(QStringLiteral("The account could not be opened."));
    });
    // Registry back on the previous ID, staged sign-in, journal entry.
    ASSERT_GE(steps.size(), 4);
    QStringList outcomes;
    for (qsizetype stop = 0; stop < steps.size(); ++stop) {
        SCOPED_TRACE("cut off after durable step " + std::to_string(stop));
        outcomes << recoverFrom(steps.at(stop));
    }
    EXPECT_EQ(outcomes.first(), kStagedClientID) << "cut off before the rollback began: the change is completed";
    EXPECT_EQ(outcomes.last(), kPreviousClientID);
}

} // namespace
