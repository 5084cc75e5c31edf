#include "MailStateFixture.h"

#include "EventLoop.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include "accounts/MailAccountProfile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TeamChatViewStateTest : public StateSuitesTest
{
};

TEST_F(TeamChatViewStateTest, NotificationPreferencesDefaultAndRoundTrip)
{
    auto state = makeState();
    TeamChatViewState &chat = state->teamChatView();
    EXPECT_EQ(chat.teamChatNotificationMode(), TeamChatNotificationMode::all);
    EXPECT_FALSE(chat.teamChatShowMessagePreviews());
    EXPECT_TRUE(chat.teamChatPlayMentionSound());

    chat.teamChatNotificationMode.set(TeamChatNotificationMode::mentions);
    chat.teamChatPlayMentionSound.set(false);
    chat.teamChatMutedChannelIDs.set({QStringLiteral("c-2"), QStringLiteral("c-1")});
    EXPECT_EQ(accountSuite().string(QStringLiteral("teamChatNotificationMode")), QStringLiteral("Mentions only"));
    EXPECT_EQ(accountSuite().stringList(QStringLiteral("teamChatMutedChannelIDs")),
              (QStringList{QStringLiteral("c-1"), QStringLiteral("c-2")}));

    // Unmuting rewrites the whole list.
    chat.teamChatMutedChannelIDs.mutate([](QSet<QString> &ids) { ids.remove(QStringLiteral("c-1")); });
    EXPECT_EQ(accountSuite().stringList(QStringLiteral("teamChatMutedChannelIDs")), QStringList{QStringLiteral("c-2")});

    state.reset();
    state = makeState();
    EXPECT_EQ(state->teamChatView().teamChatNotificationMode(), TeamChatNotificationMode::mentions);
    EXPECT_FALSE(state->teamChatView().teamChatPlayMentionSound());
    EXPECT_EQ(state->teamChatView().teamChatMutedChannelIDs(), QSet<QString>{QStringLiteral("c-2")});
}

TEST_F(TeamChatViewStateTest, UnreadableStoredPreferencesReadAsTheirDefaults)
{
    writeSuiteFile("account.json", R"({"teamChatNotificationMode": "Loud", "teamChatShowMessagePreviews": "yes",)"
                                   R"( "teamChatPlayMentionSound": 0})");
    auto state = makeState();
    EXPECT_EQ(state->teamChatView().teamChatNotificationMode(), TeamChatNotificationMode::all);
    EXPECT_FALSE(state->teamChatView().teamChatShowMessagePreviews());
    EXPECT_TRUE(state->teamChatView().teamChatPlayMentionSound());
}

TEST_F(TeamChatViewStateTest, AnEqualPreferenceIsWrittenAgainWithoutNotifying)
{
    auto state = makeState();
    TeamChatViewState &chat = state->teamChatView();
    QSignalSpy changed(chat.teamChatShowMessagePreviews.notifier(), &PropertyNotifier::changed);
    accountSuite().remove(QStringLiteral("teamChatShowMessagePreviews"));
    chat.teamChatShowMessagePreviews.set(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(accountSuite().boolean(QStringLiteral("teamChatShowMessagePreviews")), false);
}

class TeamChatDraftsStateTest : public MailStateTest
{
protected:
    static TeamChatDrafts draftWith(const QString &text)
    {
        TeamChatDrafts drafts;
        drafts.channelDrafts.insert(QStringLiteral("c-1"), text);
        return drafts;
    }
    static QString accountID(const AppState &state) { return MailAccountNames::lowerCaseID(state.accountProfileID()); }
};

TEST_F(TeamChatDraftsStateTest, DraftsOfTheCurrentWorkspaceGoToTheStoreOnlyWhenChanged)
{
    auto state = makeState();
    EmailStore &store = openStore(*state);
    state->collaborationSession().teamWorkspaceID.set(QStringLiteral("ws-1"));
    TeamChatViewState &chat = state->teamChatView();

    // Not loaded for this workspace yet: nothing is written.
    chat.teamChatDrafts.set(draftWith(QStringLiteral("draft 0")));
    chat.teamChatDraftPersistenceQueue.waitForDone();
    EXPECT_EQ(store.teamChatDrafts(accountID(*state), QStringLiteral("ws-1")), TeamChatDrafts{});

    chat.teamChatDraftScope.set(QStringLiteral("ws-1"));
    chat.teamChatDrafts.set(draftWith(QStringLiteral("draft 1")));
    chat.teamChatDraftPersistenceQueue.waitForDone();
    EXPECT_EQ(store.teamChatDrafts(accountID(*state), QStringLiteral("ws-1")), draftWith(QStringLiteral("draft 1")));

    // The same drafts again queue no write.
    const quint64 revision = chat.teamChatDraftPersistenceQueue.mutationRevision();
    chat.teamChatDrafts.set(draftWith(QStringLiteral("draft 1")));
    EXPECT_EQ(chat.teamChatDraftPersistenceQueue.mutationRevision(), revision);

    // Suspended collaboration refuses draft writes.
    state->collaborationSyncStatus().teamCollaborationMutationsSuspended.set(true);
    chat.teamChatDrafts.set(draftWith(QStringLiteral("draft 2")));
    EXPECT_EQ(chat.teamChatDraftPersistenceQueue.mutationRevision(), revision);
}

class CollaborationSyncStatusTest : public StateSuitesTest
{
};

TEST_F(CollaborationSyncStatusTest, ANewStateStartsStoppedAndEmpty)
{
    auto state = makeState();
    CollaborationSyncStatusState &status = state->collaborationSyncStatus();
    status.teamSyncState.set(TeamSyncState::online(QDateTime::currentDateTimeUtc(), 2));
    status.teamOutboxFailures.set({TeamOutboxFailure{}});
    state.reset();

    state = makeState();
    const CollaborationSyncStatusState &fresh = state->collaborationSyncStatus();
    EXPECT_EQ(fresh.teamSyncState(), TeamSyncState::stopped());
    EXPECT_EQ(fresh.teamSyncLastSuccessAt(), std::nullopt);
    EXPECT_TRUE(fresh.teamOutboxFailures().isEmpty());
    EXPECT_EQ(fresh.teamSyncFailedOperationCount(), 0);
    EXPECT_FALSE(fresh.teamCollaborationMutationsSuspended());
}

TEST_F(CollaborationSyncStatusTest, ANoteSetToItsTextAgainDoesNotNotify)
{
    auto state = makeState();
    CollaborationSyncStatusState &status = state->collaborationSyncStatus();
    QSignalSpy changed(status.teamChatSyncNote.notifier(), &PropertyNotifier::changed);
    status.teamChatSyncNote.set(QStringLiteral("Saved on this computer only."));
    status.teamChatSyncNote.set(QStringLiteral("Saved on this computer only."));
    EXPECT_EQ(changed.count(), 1);
}

TEST(TeamTimingSamplesTest, KeepsTheNewestSamplesAndTheirPercentile)
{
    TeamTimingSamples samples;
    EXPECT_EQ(samples.percentile95(), std::nullopt);
    for (int index = 1; index <= TeamTimingSamples::kCapacity + 20; ++index)
        samples.record(index);
    EXPECT_EQ(samples.durations.size(), TeamTimingSamples::kCapacity);
    EXPECT_EQ(samples.durations.first(), 21.0);
    // 128 samples 21..148: the 122nd smallest (ceil(0.95 * 128)).
    EXPECT_EQ(samples.percentile95(), 142.0);
}

class SharedRecordsStateTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }
    SharedRecordsState &records() { return state->sharedRecords(); }

    std::unique_ptr<AppState> state;
};

TEST_F(SharedRecordsStateTest, ALabEntryIsTheOnlyPeopleSelection)
{
    state->peopleView().selectedPersonID.set(QStringLiteral("private-1"));
    records().selectedTeamPersonID.set(QStringLiteral("p-1"));
    EXPECT_EQ(state->peopleView().selectedPersonID(), std::nullopt);
    EXPECT_EQ(records().peopleOwnership(), PeopleOwnership::labDirectory);

    records().selectedTeamWorkspaceMemberID.set(QStringLiteral("m-1"));
    EXPECT_EQ(records().selectedTeamPersonID(), std::nullopt);
    records().selectedTeamPersonID.set(QStringLiteral("p-2"));
    EXPECT_EQ(records().selectedTeamWorkspaceMemberID(), std::nullopt);

    // Clearing the lab selection leaves the directory where it is.
    records().selectedTeamPersonID.set(std::nullopt);
    EXPECT_EQ(records().peopleOwnership(), PeopleOwnership::labDirectory);

    // Choosing a private person returns to the private directory.
    records().selectedTeamPersonID.set(QStringLiteral("p-3"));
    state->peopleView().selectedPersonID.set(QStringLiteral("private-2"));
    EXPECT_EQ(records().peopleOwnership(), PeopleOwnership::privateDirectory);
    EXPECT_EQ(records().selectedTeamPersonID(), std::nullopt);
}

TEST_F(SharedRecordsStateTest, ASharedProjectAndAPrivateGrantExcludeEachOther)
{
    state->projects().selectedGrantId.set(QStringLiteral("grant-1"));
    records().selectedTeamProjectID.set(QStringLiteral("tp-1"));
    EXPECT_EQ(state->projects().selectedGrantId(), std::nullopt);
    EXPECT_EQ(records().projectsOwnership(), ProjectsOwnership::labProjects);

    state->projects().selectedGrantId.set(QStringLiteral("grant-2"));
    EXPECT_EQ(records().selectedTeamProjectID(), std::nullopt);
    EXPECT_EQ(records().projectsOwnership(), ProjectsOwnership::privateProjects);
}

TEST_F(SharedRecordsStateTest, TurningAssignmentNotificationsOffWithdrawsDeliveredOnes)
{
    EXPECT_FALSE(records().teamTaskAssignmentNotificationsEnabled());
    state->collaborationSession().teamWorkspaceID.set(QStringLiteral("ws-1"));
    QStringList withdrawn;
    records().withdrawTeamTaskNotifications = [&withdrawn](const QString &account, const QString &workspace) {
        withdrawn.append(account + u'/' + workspace);
    };

    records().teamTaskAssignmentNotificationsEnabled.set(true);
    processEventsUntil([] { return false; }, 10);
    EXPECT_EQ(accountSuite().boolean(SharedRecordsState::assignmentNotificationsKey), true);
    EXPECT_TRUE(withdrawn.isEmpty());

    records().teamTaskAssignmentNotificationsEnabled.set(false);
    ASSERT_TRUE(processEventsUntil([&] { return !withdrawn.isEmpty(); }));
    EXPECT_EQ(withdrawn, QStringList{MailAccountNames::lowerCaseID(profileID) + QStringLiteral("/ws-1")});
    EXPECT_EQ(accountSuite().boolean(SharedRecordsState::assignmentNotificationsKey), false);
}

TEST_F(SharedRecordsStateTest, AWithdrawalQueuedBeforeTheSessionEndedIsDropped)
{
    int withdrawals = 0;
    records().withdrawTeamTaskNotifications = [&withdrawals](const QString &, const QString &) { ++withdrawals; };
    records().clearTeamTaskNotificationPresentation();
    state->invalidateAccountSession();
    processEventsUntil([] { return false; }, 10);
    EXPECT_EQ(withdrawals, 0);
}

} // namespace
