// Every multi-step change of the accounts is stopped after each of its durable
// steps, as a crash there would stop it; the next launch (a fresh registry and
// secret storage on the same files, then the start-up recovery) must find a
// valid registry, no secret without its account and no account without its
// secret.
#include "SecretStoreFixture.h"

#include "accounts/AccountJournalRecovery.h"
#include "accounts/GraphClientIDs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr CredentialStorageMode kMode = CredentialStorageMode::appData;

// Thrown at the chosen stop; not a std::exception, so no code under test
// can mistake it for an ordinary failure and handle it.
struct SimulatedCrash
{
};

// Counts durable steps and stops the run at the n-th.
struct StopPoint
{
    int remaining;
    void step()
    {
        if (--remaining == 0)
            throw SimulatedCrash{};
    }
};

struct Launch
{
    std::unique_ptr<MailAccountRegistry> registry;
    std::unique_ptr<CredentialStorage> storage;
};

} // namespace

class CrashRecoveryTest : public SecretStoreTest
{
protected:
    // One launch of the application: the registry opened in normal mode.
    Launch launch() const
    {
        Launch next{makeRegistry(QList<UserDefaults>{legacySource()}), makeStorage()};
        next.registry->bootstrap(false);
        return next;
    }

    UserDefaults legacySource() const { return UserDefaults::atPath(path(QStringLiteral("legacy-standard.json"))); }

    // The state before the change: a saved Exchange account with its password,
    // a Microsoft 365 account with its sign-ins (current and older form), the
    // bundled demo account and an onboarding account not configured yet.
    void arrange()
    {
        Launch first = launch();
        MailAccountRegistry &registry = *first.registry;
        keep = registry.create(QUuid::createUuid(), QStringLiteral("keep@example.org"),
                               QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"),
                               QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false, std::nullopt,
                               std::nullopt, true);
        ASSERT_TRUE(first.storage->setPassword(QStringLiteral("keep-pw"), keep.keychainAccount(), kMode));
        graph = registry.create(QUuid::createUuid(), QStringLiteral("graph@example.org"), QString(),
                                QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                MailTransportKind::graph, kPreviousClientID, false);
        ASSERT_TRUE(first.storage->setPassword(QStringLiteral("r1"), GraphClientIDs::refreshTokenAccount(graph.id, kPreviousClientID), kMode));
        ASSERT_TRUE(first.storage->setPassword(QStringLiteral("r0"), GraphClientIDs::legacyRefreshTokenAccount(graph.id), kMode));
        demo = registry.createBundledDemoAccount(false);
        placeholder = registry.create(QUuid::createUuid(), QString(), QString(), QStringLiteral("Exchange2013_SP1"),
                                      QStringLiteral("Basic"), false, std::nullopt, std::nullopt, false);
    }

    // Runs the next launch's recovery, then checks what every change must leave.
    void recoverAndCheck(const char *flow, int stop)
    {
        SCOPED_TRACE(std::string(flow) + ", stopped after durable step " + std::to_string(stop));
        Launch next;
        ASSERT_NO_THROW(next = launch());
        MailAccountRegistry &registry = *next.registry;
        const auto deletion = AccountJournalRecovery::deletionThrough(*next.storage);
        EXPECT_FALSE(AccountJournalRecovery::recoverInterruptedAccountCredentialCreations(registry, deletion));
        for (const MailAccountProfile &profile : registry.profiles())
            EXPECT_FALSE(AccountJournalRecovery::recoverInterruptedGraphRegistrationTransition(registry, profile.id,
                                                                                              kMode, deletion));
        EXPECT_TRUE(registry.accountCredentialCreationJournals().isEmpty());
        EXPECT_TRUE(registry.graphRegistrationTransitionJournals().isEmpty());

        // No lost account: the accounts that existed before are all there.
        for (const MailAccountProfile &before : {keep, graph, placeholder})
            EXPECT_TRUE(registry.profile(before.id)) << before.username.toStdString();
        EXPECT_TRUE(registry.activeProfile());

        // Their secrets are all there, and every stored secret has its account.
        const QSet<QString> stored = vaultAccounts();
        EXPECT_TRUE(stored.contains(keep.keychainAccount()));
        const MailAccountProfile graphNow = *registry.profile(graph.id);
        ASSERT_TRUE(graphNow.graphClientID);
        EXPECT_TRUE(stored.contains(GraphClientIDs::refreshTokenAccount(graph.id, *graphNow.graphClientID)));
        for (const QString &account : stored)
            EXPECT_TRUE(belongsToAnAccount(registry, account)) << "orphaned secret " << account.toStdString();

        lastRegistry = registry.profiles();
        lastSecrets = stored;
    }

    // Whether a secret-store account belongs to a registered profile as it stands.
    static bool belongsToAnAccount(const MailAccountRegistry &registry, const QString &account)
    {
        for (const MailAccountProfile &profile : registry.profiles()) {
            if (account == profile.keychainAccount() && profile.transportKind() == MailTransportKind::ews)
                return true;
            if (account == GraphClientIDs::legacyRefreshTokenAccount(profile.id))
                return true;
            if (profile.graphClientID
                && account == GraphClientIDs::refreshTokenAccount(profile.id, *profile.graphClientID))
                return true;
        }
        return false;
    }

    // Runs a change stopped after each durable step in turn, until it runs to
    // its end, and checks each time what the next launch recovers. Returns the
    // number of durable steps.
    template<typename Change, typename Check>
    int forEveryStop(const char *flow, Change change, Check check)
    {
        for (int stop = 1;; ++stop) {
            // Fresh files for every run; every handle of the last run is gone.
            storage.reset();
            EXPECT_TRUE(QDir(path()).removeRecursively());
            EXPECT_TRUE(QDir().mkpath(path()));
            DiskSecretVault::atPath(vaultPath()).writeSnapshot(SecretSnapshot{});
            arrange();

            StopPoint point{stop};
            bool finished = false;
            {
                Launch current = launch();
                current.registry->setCheckpointHook([&](MailAccountRegistry::Checkpoint) { point.step(); });
                try {
                    change(current, point);
                    finished = true;
                } catch (const SimulatedCrash &) {
                }
            }
            recoverAndCheck(flow, stop);
            SCOPED_TRACE(std::string(flow) + " at stop " + std::to_string(stop));
            check(finished);
            if (finished)
                return stop - 1;
        }
    }

    MailAccountProfile keep;
    MailAccountProfile graph;
    MailAccountProfile demo;
    MailAccountProfile placeholder;
    QList<MailAccountProfile> lastRegistry;
    QSet<QString> lastSecrets;
};

TEST_F(CrashRecoveryTest, AddingAnExchangeAccountWithItsPassword)
{
    const QUuid id = QUuid::createUuid();
    const QString account = QStringLiteral("profile:") + MailAccountNames::lowerCaseID(id);
    const int steps = forEveryStop(
        "add Exchange account",
        [&](Launch &current, StopPoint &point) {
            MailAccountProfile candidate = exchangeProfile(QStringLiteral("new@example.org"), id);
            current.registry->beginAccountCredentialCreation(candidate, kMode);
            ASSERT_TRUE(current.storage->setPassword(QStringLiteral("new-pw"), account, kMode));
            point.step();
            current.registry->create(id, candidate.username, candidate.serverURL, candidate.exchangeVersion,
                                     candidate.authMode, false, std::nullopt, std::nullopt, false);
            current.registry->clearAccountCredentialCreation(id);
        },
        [&](bool finished) {
            const bool registered = std::any_of(lastRegistry.begin(), lastRegistry.end(),
                                                [&](const MailAccountProfile &p) { return p.id == id; });
            // All or nothing: the account with its password, or neither.
            EXPECT_EQ(registered, lastSecrets.contains(account));
            if (finished) {
                EXPECT_TRUE(registered);
            }
        });
    EXPECT_EQ(steps, 5); // journal, password, folder, list, journal cleared
}

TEST_F(CrashRecoveryTest, CommittingAMicrosoftSignInToTheOnboardingAccount)
{
    const int steps = forEveryStop(
        "convert onboarding account",
        [&](Launch &current, StopPoint &point) {
            MailAccountRegistry &registry = *current.registry;
            registry.setActive(placeholder.id);
            const MailAccountProfile converted = registry.preflightGraphOnboardingConversion(
                placeholder.id, QStringLiteral("Signed.In@example.org"), kStagedClientID, true);
            registry.beginAccountCredentialCreation(converted, kMode);
            ASSERT_TRUE(current.storage->setPassword(QStringLiteral("refresh"),
                                                     GraphClientIDs::refreshTokenAccount(placeholder.id, kStagedClientID), kMode));
            point.step();
            registry.convertOnboardingPlaceholderToGraph(converted);
            registry.clearAccountCredentialCreation(converted.id);
        },
        [&](bool finished) {
            const auto now = std::find_if(lastRegistry.begin(), lastRegistry.end(),
                                          [&](const MailAccountProfile &p) { return p.id == placeholder.id; });
            ASSERT_NE(now, lastRegistry.end());
            const bool converted = now->transport == MailTransportKind::graph;
            EXPECT_EQ(converted, lastSecrets.contains(GraphClientIDs::refreshTokenAccount(placeholder.id, kStagedClientID)));
            if (finished) {
                EXPECT_TRUE(converted);
            }
        });
    EXPECT_EQ(steps, 5); // active, journal, sign-in, list, journal cleared
}

TEST_F(CrashRecoveryTest, ChangingTheMicrosoftRegistrationOfAnAccount)
{
    const int steps = forEveryStop(
        "change Microsoft registration",
        [&](Launch &current, StopPoint &point) {
            MailAccountRegistry &registry = *current.registry;
            CredentialStorage &secrets = *current.storage;
            registry.beginGraphRegistrationTransition(graph.id, kPreviousClientID, kStagedClientID);
            ASSERT_TRUE(secrets.setPassword(QStringLiteral("r2"), GraphClientIDs::refreshTokenAccount(graph.id, kStagedClientID), kMode));
            point.step();
            registry.updateGraphClientID(graph.id, kStagedClientID);
            for (const QString &old : {GraphClientIDs::legacyRefreshTokenAccount(graph.id),
                                       GraphClientIDs::refreshTokenAccount(graph.id, kPreviousClientID)}) {
                ASSERT_TRUE(secrets.deletePassword(old, kMode));
                point.step();
            }
            registry.clearGraphRegistrationTransition(graph.id);
        },
        [&](bool finished) {
            const auto now = std::find_if(lastRegistry.begin(), lastRegistry.end(),
                                          [&](const MailAccountProfile &p) { return p.id == graph.id; });
            ASSERT_NE(now, lastRegistry.end());
            const QString kept = *now->graphClientID;
            const QString dropped = kept == kStagedClientID ? kPreviousClientID : kStagedClientID;
            EXPECT_TRUE(lastSecrets.contains(GraphClientIDs::refreshTokenAccount(graph.id, kept)));
            EXPECT_FALSE(lastSecrets.contains(GraphClientIDs::refreshTokenAccount(graph.id, dropped)));
            if (finished) {
                EXPECT_EQ(kept, kStagedClientID);
            }
        });
    EXPECT_EQ(steps, 6); // journal, sign-in, list, two old sign-ins, journal cleared
}

TEST_F(CrashRecoveryTest, RemovingTheBundledDemoAccountAndItsFiles)
{
    QString demoRoot;
    const int steps = forEveryStop(
        "remove demo account",
        [&](Launch &current, StopPoint &point) {
            current.registry->setActive(demo.id);
            const MailAccountRemoval removal = current.registry->removeBundledDemoAccount(demo.id);
            demoRoot = removal.paths.rootDirectory;
            removal.deleteLocalData();
            point.step();
        },
        [&](bool finished) {
            const bool registered = std::any_of(lastRegistry.begin(), lastRegistry.end(),
                                                [&](const MailAccountProfile &p) { return p.id == demo.id; });
            if (finished) {
                EXPECT_FALSE(registered);
                EXPECT_FALSE(QFileInfo::exists(demoRoot));
            }
        });
    EXPECT_EQ(steps, 4); // active, list, settings dropped, files deleted
}

TEST_F(CrashRecoveryTest, ProvisioningTheDemoAccountAgain)
{
    const int steps = forEveryStop(
        "restore demo account",
        [&](Launch &current, StopPoint &) {
            current.registry->removeBundledDemoAccount(demo.id);
            current.registry->createBundledDemoAccount(false);
        },
        [&](bool) {
            const auto demos = std::count_if(lastRegistry.begin(), lastRegistry.end(),
                                             [](const MailAccountProfile &p) { return p.isDemoAccount(); });
            EXPECT_LE(demos, 1);
        });
    EXPECT_EQ(steps, 4); // list, settings dropped, folder, list
}
