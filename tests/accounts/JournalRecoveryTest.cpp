#include "SecretStoreFixture.h"

#include "accounts/AccountJournalRecovery.h"
#include "accounts/GraphClientIDs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using AccountJournalRecovery::Failure;

namespace {

// Collects every log line written while it exists.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            s_lines.append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class JournalRecoveryTest : public SecretStoreTest
{
protected:
    void SetUp() override
    {
        SecretStoreTest::SetUp();
        registry = openRegistry();
    }

    std::optional<Failure> recoverCreations()
    {
        return AccountJournalRecovery::recoverInterruptedAccountCredentialCreations(
            *registry, AccountJournalRecovery::deletionThrough(*storage));
    }

    std::optional<Failure> recoverTransition(const QUuid &id, CredentialStorageMode mode)
    {
        return AccountJournalRecovery::recoverInterruptedGraphRegistrationTransition(
            *registry, id, mode, AccountJournalRecovery::deletionThrough(*storage));
    }

    std::unique_ptr<MailAccountRegistry> registry;
};

TEST_F(JournalRecoveryTest, UncommittedSecretsAreDeletedFromTheirOwnStoreAndCommittedOnesKept)
{
    const MailAccountProfile orphan = exchangeProfile(QStringLiteral("orphan@example.org"));
    const MailAccountProfile saved = exchangeProfile(QStringLiteral("saved@example.org"));
    registry->beginAccountCredentialCreation(orphan, CredentialStorageMode::appData);
    registry->beginAccountCredentialCreation(saved, CredentialStorageMode::keychain);
    ASSERT_TRUE(storage->setPassword(QStringLiteral("orphan-pw"), orphan.keychainAccount(), CredentialStorageMode::appData));
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved-pw"), saved.keychainAccount(), CredentialStorageMode::keychain));
    registry->create(saved.id, saved.username, saved.serverURL, saved.exchangeVersion, saved.authMode, false,
                     std::nullopt, std::nullopt, true);

    EXPECT_FALSE(recoverCreations());
    EXPECT_FALSE(vaultAccounts().contains(orphan.keychainAccount()));
    EXPECT_EQ(storage->readPassword(saved.keychainAccount(), CredentialStorageMode::keychain),
              SecretReadOutcome::found(QStringLiteral("saved-pw")));
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

TEST_F(JournalRecoveryTest, ARefusedDeletionIsASecretStoreFailureAndKeepsTheRemainingEntries)
{
    const MailAccountProfile first = exchangeProfile(QStringLiteral("first@example.org"));
    const MailAccountProfile stuck = exchangeProfile(QStringLiteral("stuck@example.org"));
    const MailAccountProfile last = exchangeProfile(QStringLiteral("last@example.org"));
    for (const MailAccountProfile &profile : {first, stuck, last}) {
        registry->beginAccountCredentialCreation(profile, CredentialStorageMode::keychain);
        ASSERT_TRUE(storage->setPassword(QStringLiteral("pw"), profile.keychainAccount(), CredentialStorageMode::keychain));
    }
    keyring->failRemovals({stuck.keychainAccount()});

    const std::optional<Failure> failure = recoverCreations();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (Failure{Failure::Cause::secretStore,
                                 QStringLiteral("An interrupted account setup could not remove its uncommitted "
                                                "credential from the system keyring."),
                                 CredentialStorageMode::keychain}));
    QList<QUuid> left;
    for (const AccountCredentialCreationJournal &entry : registry->accountCredentialCreationJournals())
        left.append(entry.profileID);
    EXPECT_EQ(left, (QList<QUuid>{stuck.id, last.id}));
    EXPECT_FALSE(keyring->accounts().contains(first.keychainAccount()));
    EXPECT_TRUE(keyring->accounts().contains(last.keychainAccount()));

    // Once the keyring answers again, the next start finishes the job.
    keyring->failRemovals({});
    EXPECT_FALSE(recoverCreations());
    EXPECT_TRUE(keyring->accounts().isEmpty());
}

TEST_F(JournalRecoveryTest, AnUnreadableJournalIsAJournalFailureAndIsLeftAlone)
{
    const QByteArray broken = QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("profileID"), QStringLiteral("x")}}}).toJson();
    registryDefaults().setData(MailAccountRegistry::credentialCreationsKey, broken);

    const std::optional<Failure> failure = recoverCreations();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->cause, Failure::Cause::journal);
    EXPECT_TRUE(failure->message.startsWith(QStringLiteral(
        "An interrupted account setup could not be recovered: The saved mail account list could not be read: The "
        "account credential recovery journal could not be read: ")))
        << failure->message.toStdString();
    EXPECT_FALSE(failure->storageMode);
    EXPECT_EQ(registryDefaults().data(MailAccountRegistry::credentialCreationsKey), broken);
}

class GraphTransitionRecoveryTest : public JournalRecoveryTest
{
protected:
    void SetUp() override
    {
        JournalRecoveryTest::SetUp();
        profile = registry->create(QUuid::createUuid(), QStringLiteral("g@example.org"), QString(),
                                   QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                                   MailTransportKind::graph, kPreviousClientID, true);
        previousAccount = GraphClientIDs::refreshTokenAccount(profile.id, kPreviousClientID);
        stagedAccount = GraphClientIDs::refreshTokenAccount(profile.id, kStagedClientID);
        olderAccount = GraphClientIDs::legacyRefreshTokenAccount(profile.id);
        for (const QString &account : {previousAccount, stagedAccount, olderAccount})
            EXPECT_TRUE(storage->setPassword(QStringLiteral("refresh"), account, CredentialStorageMode::appData));
        registry->beginGraphRegistrationTransition(profile.id, kPreviousClientID, kStagedClientID);
    }

    MailAccountProfile profile;
    QString previousAccount;
    QString stagedAccount;
    QString olderAccount;
};

TEST_F(GraphTransitionRecoveryTest, AnUncommittedChangeLosesTheStagedSignIn)
{
    EXPECT_FALSE(recoverTransition(profile.id, CredentialStorageMode::appData));
    EXPECT_EQ(vaultAccounts(), (QSet<QString>{previousAccount, olderAccount}));
    EXPECT_FALSE(registry->graphRegistrationTransition(profile.id));
}

TEST_F(GraphTransitionRecoveryTest, ACommittedChangeLosesThePreviousSignIns)
{
    registry->updateGraphClientID(profile.id, kStagedClientID);
    EXPECT_FALSE(recoverTransition(profile.id, CredentialStorageMode::appData));
    EXPECT_EQ(vaultAccounts(), QSet<QString>{stagedAccount});
    EXPECT_FALSE(registry->graphRegistrationTransition(profile.id));
}

TEST_F(GraphTransitionRecoveryTest, AMismatchDeletesNothingAndKeepsTheEntry)
{
    registry->updateGraphClientID(profile.id, QStringLiteral("11111111-2222-4333-8444-555555555555"));
    const std::optional<Failure> failure = recoverTransition(profile.id, CredentialStorageMode::appData);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->cause, Failure::Cause::registrationMismatch);
    EXPECT_EQ(failure->message, QStringLiteral("The saved Microsoft registration does not match its recovery journal; "
                                               "no sign-in was deleted."));
    EXPECT_EQ(vaultAccounts(), (QSet<QString>{previousAccount, stagedAccount, olderAccount}));
    EXPECT_TRUE(registry->graphRegistrationTransition(profile.id));
}

TEST_F(GraphTransitionRecoveryTest, AStoreThatCannotDeleteNamesItselfAndKeepsTheEntry)
{
    // The data-folder store without its vault file cannot delete anything.
    QFile::remove(vaultPath());
    const std::optional<Failure> failure = recoverTransition(profile.id, CredentialStorageMode::appData);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (Failure{Failure::Cause::secretStore,
                                 QStringLiteral("An interrupted Microsoft registration change could not be recovered "
                                                "because a credential could not be removed from the Quorvex Lab data "
                                                "folder."),
                                 CredentialStorageMode::appData}));
    EXPECT_TRUE(registry->graphRegistrationTransition(profile.id));
    EXPECT_FALSE(recoverTransition(QUuid::createUuid(), CredentialStorageMode::appData)); // no entry: nothing to do
}

TEST_F(JournalRecoveryTest, SecretsNeverAppearInMessagesOrLogs)
{
    const QString secret = QStringLiteral("Tr0ub4dor&3-never-shown");
    const MailAccountProfile orphan = exchangeProfile(QStringLiteral("orphan@example.org"));
    registry->beginAccountCredentialCreation(orphan, CredentialStorageMode::keychain);
    ASSERT_TRUE(storage->setPassword(secret, orphan.keychainAccount(), CredentialStorageMode::keychain));
    keyring->failRemovals({orphan.keychainAccount()});

    LogCapture logs;
    const std::optional<Failure> failed = recoverCreations();
    keyring->failRemovals({});
    const std::optional<Failure> succeeded = recoverCreations();

    ASSERT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(failed->message.contains(secret));
    EXPECT_FALSE(logs.text().contains(secret));
    EXPECT_FALSE(logs.text().contains(QStringLiteral("orphan@example.org"))); // no mailbox address either
}
