#include "AccountStateFixture.h"

#include "ai/BackgroundMailIntelligence.h"
#include "assistant/AIChatEngine.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantPresentationState.h"
#include "state/AssistantSettingsState.h"
#include "state/MailSyncStatusState.h"

#include <QSignalSpy>

namespace {

class AssistantConsentStateTest : public AccountStateTest
{
protected:
    static void passTest(AppState &state)
    {
        state.assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
    }
};

TEST_F(AssistantConsentStateTest, ApprovalNeedsAPassedTestOfTheEndpointConfiguredNow)
{
    auto state = makeState();
    AssistantConsentState &consent = state->assistantConsent();
    consent.approveAIProcessing();
    EXPECT_FALSE(consent.aiProcessingApproved()) << "untested";
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle()) << "and nothing reported";

    passTest(*state);
    consent.approveAIProcessing();
    EXPECT_TRUE(consent.isAIEnabled());

    state->assistantSettings().aiModel.set(QStringLiteral("other"));
    EXPECT_FALSE(consent.isAIEnabled());
    consent.approveAIProcessing();
    EXPECT_FALSE(consent.isAIEnabled()) << "the test status went back to idle with the change";
}

TEST_F(AssistantConsentStateTest, TheMailboxIdentityIsTheTrimmedLowerCaseUserName)
{
    MailAccountProfile changed = profile;
    changed.username = QStringLiteral("  Ada.Lind@Example.ORG\n");
    registry->update(changed);
    const MailAccountProfile second = addAccount(QStringLiteral("zed@example.org"));
    UserDefaults secondSuite = registry->preferences(second);
    secondSuite.setStringList(AssistantConsentState::approvedMailboxesKey, {QStringLiteral("b@example.org")});

    auto state = makeState();
    passTest(*state);
    state->assistantConsent().approvedAIMailboxIdentities.insert(QStringLiteral("zz@example.org"));
    state->assistantConsent().approveAIProcessing();
    EXPECT_EQ(state->assistantConsent().mailboxIdentity(), QStringLiteral("ada.lind@example.org"));
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey),
              (QStringList{QStringLiteral("ada.lind@example.org"), QStringLiteral("zz@example.org")}))
        << "stored sorted";
    EXPECT_TRUE(secondSuite.contains(AssistantConsentState::approvedMailboxesKey)) << "approving revokes nothing";
}

TEST_F(AssistantConsentStateTest, TheGateHoldsOnlyForTheMailboxThatOwnsTheWorkspace)
{
    auto state = makeState();
    AssistantConsentState &consent = state->assistantConsent();
    AccountSessionState &session = state->accountSession();

    session.archiveOwnerMailbox.set(QStringLiteral("grace@example.org"));
    passTest(*state);
    consent.approveAIProcessing();
    EXPECT_FALSE(consent.aiProcessingApproved());
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::failed(session.archiveOwnerMismatchMessage()));

    session.archiveOwnerMailbox.set(QStringLiteral("  "));
    consent.approveAIProcessing();
    EXPECT_TRUE(consent.isAIEnabled()) << "a blank owner binds to no mailbox";
    session.archiveOwnerMailbox.set(QStringLiteral("grace@example.org"));
    EXPECT_FALSE(consent.isAIEnabled());
}

TEST_F(AssistantConsentStateTest, ADemoAccountIsNeverEnabled)
{
    auto state = makeState(true);
    AssistantConsentState &consent = state->assistantConsent();
    passTest(*state);
    consent.approveAIProcessing();
    EXPECT_FALSE(consent.aiProcessingApproved());
    consent.approvedAIMailboxIdentities.insert(consent.mailboxIdentity());
    consent.aiProcessingApproved.set(true);
    EXPECT_FALSE(consent.isAIEnabled());
    consent.persistApprovedAIMailboxes();
    EXPECT_FALSE(accountSuite().contains(AssistantConsentState::approvedMailboxesKey));
}

TEST_F(AssistantConsentStateTest, AMessageWithoutADateIsOutsideEveryWindow)
{
    auto state = makeState();
    AssistantConsentState &consent = state->assistantConsent();
    consent.aiWindow.set(AIProcessingWindow::all);
    EXPECT_FALSE(consent.isWithinAIWindow(std::nullopt));
    EXPECT_TRUE(consent.isWithinAIWindow(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC)));
    consent.aiWindow.set(AIProcessingWindow::month);
    EXPECT_TRUE(consent.isWithinAIWindow(clock->now().addDays(-20)));
    EXPECT_FALSE(consent.isWithinAIWindow(clock->now().addDays(-40)));
}

TEST_F(AssistantConsentStateTest, OnlyANarrowerWindowDropsTheConversation)
{
    auto state = makeState();
    AssistantConsentState &consent = state->assistantConsent();
    AIChatEngine &chat = state->assistantPresentation().chat();
    consent.aiWindow.set(AIProcessingWindow::year);
    const quint64 resets = chat.resetCount();
    accountSuite().remove(AssistantConsentState::windowKey);

    consent.aiWindow.set(AIProcessingWindow::year);
    EXPECT_FALSE(accountSuite().contains(AssistantConsentState::windowKey)) << "an unchanged window writes nothing";

    consent.aiWindow.set(AIProcessingWindow::month);
    EXPECT_EQ(accountSuite().string(AssistantConsentState::windowKey), QStringLiteral("Last month"));
    EXPECT_EQ(chat.resetCount(), resets + 1);

    consent.aiWindow.set(AIProcessingWindow::all);
    EXPECT_EQ(accountSuite().string(AssistantConsentState::windowKey), QStringLiteral("All emails"));
    EXPECT_EQ(chat.resetCount(), resets + 1);
}

TEST_F(AssistantConsentStateTest, AWindowChangeRestartsProcessingWithFreshCounts)
{
    auto state = makeState();
    passTest(*state);
    state->assistantConsent().approveAIProcessing();
    ASSERT_TRUE(state->assistantConsent().isAIEnabled());
    QSignalSpy requested(&state->backgroundMailIntelligence(),
                         &BackgroundMailIntelligence::backgroundProcessingRequested);

    state->assistantConsent().aiWindow.set(AIProcessingWindow::year);
    drainBackgroundWork();
    EXPECT_EQ(requested.count(), 0) << "nothing pending and no embedding space";

    state->mailSyncStatus().recentPending.set(3);
    state->assistantConsent().aiWindow.set(AIProcessingWindow::month);
    EXPECT_TRUE(waitFor([&] { return requested.count() == 1; }));
}

TEST_F(AssistantConsentStateTest, WithdrawingStopsTheLocalServerAndKeepsOtherApprovals)
{
    auto state = makeState();
    AssistantConsentState &consent = state->assistantConsent();
    state->assistantSettings().aiEndpointProvider.set(AIEndpointProvider::local);
    const int stopsBefore = localModels->stops;
    consent.approvedAIMailboxIdentities.insert(QStringLiteral("other@example.org"));
    consent.isAIProcessing.set(true);
    consent.aiTaggingProgress.set(AITaggingProgress{});
    const quint64 generation = consent.aiProcessingGeneration;

    consent.disableAIProcessing();
    EXPECT_EQ(localModels->stops, stopsBefore + 1) << "also when the mailbox was not approved";
    EXPECT_EQ(consent.approvedAIMailboxIdentities, QSet<QString>{QStringLiteral("other@example.org")});
    EXPECT_EQ(accountSuite().stringList(AssistantConsentState::approvedMailboxesKey),
              QStringList{QStringLiteral("other@example.org")});
    EXPECT_FALSE(consent.isAIProcessing());
    EXPECT_EQ(consent.aiTaggingProgress(), std::nullopt);
    EXPECT_GT(consent.aiProcessingGeneration, generation);
}

TEST_F(AssistantConsentStateTest, ApprovingWithFailedMailStartsProcessing)
{
    auto state = makeState();
    QSignalSpy requested(&state->backgroundMailIntelligence(),
                         &BackgroundMailIntelligence::backgroundProcessingRequested);
    passTest(*state);
    state->mailSyncStatus().recentFailed.set(2);
    state->assistantConsent().approveAIProcessing();
    EXPECT_TRUE(waitFor([&] { return requested.count() == 1; }));
}

} // namespace
