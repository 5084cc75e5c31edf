#include "AccountStateFixture.h"

#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/CredentialState.h"
#include "state/MessageSummaryState.h"
#include "state/ServerAddressRules.h"

#include "domain/Email.h"

#include <QSignalSpy>

namespace {

class AccountSessionStateTest : public AccountStateTest
{
};

// A calendar feed list held in memory by the calendar feature.
class HeldFeeds final : public StoredOptionalSecret
{
public:
    bool empty = true;
    SecretWriteKind secretWriteKind() const override { return SecretWriteKind::calendarFeeds; }
    Read prepareReload() override
    {
        return [] { return Apply([] { return true; }); };
    }
    std::optional<std::pair<QString, QByteArray>> inMemorySecret() const override
    {
        if (empty)
            return std::nullopt;
        return std::make_pair(QStringLiteral("google-calendar-ics-feeds:x"), QByteArray("[{}]"));
    }
};

TEST_F(AccountSessionStateTest, AStampMatchesAgainWhenTheSameSessionIsRevived)
{
    auto state = makeState();
    const AccountSessionBoundary captured = state->accountSessionBoundary();
    QSignalSpy ended(state.get(), &AppState::accountSessionEnded);
    QSignalSpy revived(state.get(), &AppState::accountSessionReactivated);

    state->invalidateAccountSession();
    EXPECT_NE(state->accountSessionBoundary(), captured);
    EXPECT_FALSE(state->isCurrentSession(captured));

    state->reactivateAccountSessionAfterFailedSwitch();
    EXPECT_EQ(state->accountSessionBoundary(), captured);
    EXPECT_TRUE(state->isCurrentSession(captured));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(revived.count(), 1);

    state->invalidateAccountSession();
    EXPECT_EQ(ended.count(), 2) << "a revived session can end again";
}

TEST_F(AccountSessionStateTest, ALateResultOfAnEndedSessionIsDropped)
{
    auto state = makeState();
    state->assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
    state->assistantConsent().approveAIProcessing();
    ASSERT_TRUE(state->assistantConsent().isAIEnabled());

    models->holdRequests = true;
    Email email;
    email.id = QStringLiteral("m1");
    email.subject = QStringLiteral("Budget");
    email.dateReceived = clock->now().addDays(-1);
    state->messageSummaries().summarizeEmail(email, false);
    ASSERT_TRUE(waitFor([&] { return models->heldRequests() == 1; }));

    state->invalidateAccountSession();
    models->release();
    ASSERT_TRUE(waitFor([&] { return state->messageSummaries().summarizingIDs().isEmpty(); }));
    EXPECT_TRUE(state->messageSummaries().summaries().isEmpty()) << "the answer came after the session ended";
    EXPECT_TRUE(state->messageSummaries().summaryErrors().isEmpty());
}

TEST_F(AccountSessionStateTest, AnAbandonedSwitchAsksForTheCollaborationPreferences)
{
    auto state = makeState();
    AccountSessionState &session = state->accountSession();
    QSignalSpy abandoned(&session, &AccountSessionState::accountSwitchAbandoned);
    session.accountSwitchInProgress.set(false);
    EXPECT_EQ(abandoned.count(), 0);
    session.accountSwitchInProgress.set(true);
    session.requestedAccountSwitchID.set(QUuid::createUuid());
    session.accountSwitchInProgress.set(false);
    EXPECT_EQ(abandoned.count(), 1);
}

struct OwnerCase
{
    const char *name;
    std::optional<QString> owner;
    QString mailbox;
    bool matches;
    QString message;
};

class ArchiveOwner : public AccountSessionStateTest, public ::testing::WithParamInterface<OwnerCase>
{
};

TEST_P(ArchiveOwner, DecidesTheMatchAndTheSentence)
{
    const OwnerCase &row = GetParam();
    EXPECT_EQ(ServerAddressRules::archiveMailboxMatches(row.owner, row.mailbox), row.matches);
    auto state = makeState();
    state->accountSession().archiveOwnerMailbox.set(row.owner);
    EXPECT_EQ(state->accountSession().archiveOwnerMismatchMessage(), row.message);
}

const QString kAnotherMailboxSentence = QStringLiteral(
    "This workspace remains bound to another mailbox. Switch to that account, or connect this mailbox as a separate "
    "account with its own local workspace.");

INSTANTIATE_TEST_SUITE_P(
    Owners, ArchiveOwner,
    ::testing::Values(
        OwnerCase{"NoOwner", std::nullopt, QStringLiteral("ada@example.org"), true, kAnotherMailboxSentence},
        OwnerCase{"BlankOwner", QStringLiteral(" \n"), QStringLiteral("ada@example.org"), true,
                  kAnotherMailboxSentence},
        OwnerCase{"CaseAndSpaces", QStringLiteral(" Ada@Example.org"), QStringLiteral("ada@example.org\n"), true,
                  QStringLiteral("This workspace remains bound to  Ada@Example.org. Switch to that account, or "
                                 "connect this mailbox as a separate account with its own local workspace.")},
        OwnerCase{"OtherMailbox", QStringLiteral("grace@example.org"), QStringLiteral("ada@example.org"), false,
                  QStringLiteral("This workspace remains bound to grace@example.org. Switch to that account, or "
                                 "connect this mailbox as a separate account with its own local workspace.")},
        OwnerCase{"UnknownLegacyArchive", AccountSessionState::unknownLegacyArchiveOwner,
                  QStringLiteral("ada@example.org"), false,
                  QStringLiteral("This existing workspace could not be tied safely to a mailbox. Its local data is "
                                 "kept isolated; connect the mailbox as a separate account instead of reusing this "
                                 "workspace.")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountSessionStateTest, AResetKeepsTheOwnerBindingWhileAnythingCouldNotBeReadOrIsSaved)
{
    auto state = makeState();
    AccountSessionState &session = state->accountSession();
    HeldFeeds feeds;
    state->credentials().addOptionalSecret(feeds);
    EXPECT_FALSE(session.preservesArchiveOwnerOutsideDatabase());

    state->credentials().credentialsLocked.set(true);
    EXPECT_TRUE(session.preservesArchiveOwnerOutsideDatabase());
    state->credentials().credentialsLocked.set(false);

    state->credentials().optionalSecretsUnavailable.set(true);
    EXPECT_TRUE(session.preservesArchiveOwnerOutsideDatabase());
    state->credentials().optionalSecretsUnavailable.set(false);

    feeds.empty = false;
    EXPECT_TRUE(session.preservesArchiveOwnerOutsideDatabase());
    feeds.empty = true;

    state->accountDefaults().setData(QStringLiteral("tagRules"), QByteArray("[]"));
    EXPECT_TRUE(session.preservesArchiveOwnerOutsideDatabase());
}

} // namespace
