#include "state/TeamChatViewState.h"

#include "accounts/MailAccountProfile.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/NavigationState.h"
#include "state/StatePersistence.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"

TeamChatViewState::TeamChatViewState(AppState &state)
    : m_state(state)
{
    UserDefaults &defaults = m_state.accountDefaults();
    StatePersistence::persist(teamChatNotificationMode, defaults, notificationModeKey);
    StatePersistence::persist(teamChatShowMessagePreviews, defaults, showMessagePreviewsKey);
    StatePersistence::persist(teamChatPlayMentionSound, defaults, playMentionSoundKey);
    StatePersistence::persist(teamChatMutedChannelIDs, defaults, mutedChannelIDsKey);
    teamChatDrafts.setChangeHandler([this](const TeamChatDrafts &previous) { persistTeamChatDrafts(previous); });
}

void TeamChatViewState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    teamChatNotificationMode.restore(
        StatePersistence::readEnum(defaults, notificationModeKey, TeamChatNotificationMode::all));
    teamChatShowMessagePreviews.restore(defaults.boolean(showMessagePreviewsKey).value_or(false));
    teamChatPlayMentionSound.restore(defaults.boolean(playMentionSoundKey).value_or(true));
    teamChatMutedChannelIDs.restore(StatePersistence::readStringSet(defaults, mutedChannelIDsKey));
}

void TeamChatViewState::hideTeamChatPresentation()
{
    teamChatReadFlushID.reset();
    teamChatChannels.set({});
    teamConversations.set({});
    teamChannelDirectory.set({});
    teamPublicChannelSubscriptions.set({});
    teamChannelBrowserOpen.set(false);
    teamChatLoadedChannelID.set(std::nullopt);
    teamChatMessages.set({});
    teamChatHasOlderMessages.set(false);
    teamChatIsLoadingOlderMessages.set(false);
    teamChatOldestLoadedCursor.reset();
    teamChatOlderLoadID.reset();
    teamChatActivityItems.set({});
    teamChatActivityOffset.set(0);
    teamChatActivityHasOlder.set(false);
    teamChatFollowedThreadIDs.set({});
    teamChatActivityOpen.set(false);
    teamChatStarredMessageIDs.set({});
    teamChatStarredMessages.set({});
    teamChatThreadOpenID.reset();
    teamChatSelectedThreadRootID.set(std::nullopt);
    teamChatLoadedThreadRootID.set(std::nullopt);
    teamChatThreadMessages.set({});
    teamChatThreadHasOlderReplies.set(false);
    teamChatThreadIsLoadingOlderReplies.set(false);
    teamChatOldestLoadedReplyCursor.reset();
    teamChatOlderThreadLoadID.reset();
    teamChatSelectedChannelID.set(std::nullopt);
    teamChatUnreadByChannel.set({});
    teamChatUnreadCount.set(0);
    teamChatNewMarkerSeq.set(std::nullopt);
    teamChatNewMarkerChannelID.reset();
    NavigationState &navigation = m_state.navigation();
    if (navigation.mode() == AppMode::teamChat)
        navigation.mode.set(AppMode::today);
}

QString TeamChatViewState::currentDraftWorkspace() const
{
    return m_state.isDemo() ? QStringLiteral("demo-lab") : m_state.collaborationSession().teamWorkspaceID();
}

void TeamChatViewState::persistTeamChatDrafts(const TeamChatDrafts &previous)
{
    const TeamChatDrafts current = teamChatDrafts();
    if (current == previous)
        return;
    const std::optional<QString> scope = teamChatDraftScope();
    if (!scope || *scope != currentDraftWorkspace())
        return;
    if (m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended())
        return;
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    if (!m_state.isCurrentSession(session))
        return;
    const std::shared_ptr<EmailStore> store = m_state.accountStore().current();
    if (!store)
        return;
    const QString accountID = MailAccountNames::lowerCaseID(m_state.accountProfileID());
    const QString workspace = *scope;
    std::weak_ptr<EmailStore> weakStore = store;
    auto failure = std::make_shared<QString>();
    teamChatDraftPersistenceQueue
        .enqueue([weakStore, previous, current, accountID, workspace, failure] {
            if (const std::shared_ptr<EmailStore> open = weakStore.lock()) {
                try {
                    open->teamMergeChatDrafts(previous, current, accountID, workspace, {});
                } catch (...) {
                    *failure = StoreTask::describe(std::current_exception());
                }
            }
        })
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, session, failure] {
            if (!failure->isEmpty() && m_state.isCurrentSession(session))
                teamChatDraftNote.set(*failure);
        }));
}
