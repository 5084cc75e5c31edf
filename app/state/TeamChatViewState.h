#pragma once

#include "chat/TeamChatActivityItem.h"
#include "chat/TeamChatAttachmentPolicy.h"
#include "chat/TeamChatDrafts.h"
#include "chat/TeamChatImagePreviewStore.h"
#include "chat/TeamChatNotificationMode.h"
#include "chat/TeamChatNotificationTarget.h"
#include "chat/TeamDirectoryChannel.h"
#include "collab/TeamConversation.h"
#include "domain/TeamChannel.h"
#include "domain/TeamChatMessage.h"
#include "notes/NotePersistenceQueue.h"
#include "state/ObservableProperty.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppState;

// What the team chat space draws: channels, the loaded page of messages, the
// open thread, starred messages, unread counts, activity, the channel
// directory and browser, conversations, drafts and attachments, the
// notification preferences and the request to bring a message into view.
// The chat feature fills it from the store and the server; the chat screen
// writes the pure view choices. Only the four notification preferences are
// kept (account defaults); the drafts go to the store.
class TeamChatViewState
{
public:
    explicit TeamChatViewState(AppState &state);

    void restore();

    // ==== Notification preferences (account defaults; every set writes) ====
    ObservableProperty<TeamChatNotificationMode> teamChatNotificationMode{TeamChatNotificationMode::all};
    ObservableProperty<bool> teamChatShowMessagePreviews{false};
    ObservableProperty<bool> teamChatPlayMentionSound{true};
    // The attention reload replaces it from the synchronised mute records.
    ObservableProperty<QSet<QString>> teamChatMutedChannelIDs;

    // ==== Channels and messages ====
    ObservableProperty<QList<TeamChannel>> teamChatChannels;
    ObservableProperty<std::optional<QString>> teamChatSelectedChannelID;
    ObservableProperty<std::optional<QString>> teamChatLoadedChannelID;
    ObservableProperty<QList<TeamChatMessage>> teamChatMessages;
    ObservableProperty<bool> teamChatHasOlderMessages{false};
    ObservableProperty<bool> teamChatIsLoadingOlderMessages{false};
    std::optional<TeamChatMessageCursor> teamChatOldestLoadedCursor;
    // The current load of an older page; a superseded load applies nothing.
    std::optional<QUuid> teamChatOlderLoadID;
    ObservableProperty<QString> teamChatSearchQuery;
    ObservableProperty<quint64> teamChatSearchRevision{0};

    // ==== Threads ====
    ObservableProperty<std::optional<QString>> teamChatSelectedThreadRootID;
    ObservableProperty<std::optional<QString>> teamChatLoadedThreadRootID;
    ObservableProperty<QList<TeamChatMessage>> teamChatThreadMessages;
    ObservableProperty<bool> teamChatThreadHasOlderReplies{false};
    ObservableProperty<bool> teamChatThreadIsLoadingOlderReplies{false};
    std::optional<TeamChatMessageCursor> teamChatOldestLoadedReplyCursor;
    std::optional<QUuid> teamChatOlderThreadLoadID;
    std::optional<QUuid> teamChatThreadOpenID;

    // ==== Starred messages, unread state and read receipts ====
    ObservableProperty<QSet<QString>> teamChatStarredMessageIDs;
    ObservableProperty<QList<TeamChatMessage>> teamChatStarredMessages;
    ObservableProperty<QHash<QString, int>> teamChatUnreadByChannel;
    ObservableProperty<int> teamChatUnreadCount{0};
    // Where the new-message divider is drawn in the loaded channel.
    ObservableProperty<std::optional<qint64>> teamChatNewMarkerSeq;
    std::optional<QString> teamChatNewMarkerChannelID;
    QSet<QString> teamChatVisibleReadIDs;
    std::optional<QString> teamChatVisibleReadChannelID;
    std::optional<QString> teamChatVisibleReadSessionID;
    std::optional<int> teamChatVisibleReadWindowNumber;
    // The pending read-receipt flush; cancelled by clearing the id (a flush
    // whose id no longer matches sends nothing).
    std::optional<QUuid> teamChatReadFlushID;
    int teamChatReadRetryAttempt = 0;
    QSet<int> teamContentWindowNumbers;
    QHash<int, bool> teamChatViewingLatestByWindow;

    // ==== Members as the chat shows them ====
    ObservableProperty<QHash<QString, QString>> teamChatMembersByID;

    // ==== Activity and attention ====
    ObservableProperty<bool> teamChatActivityOpen{false};
    ObservableProperty<QList<TeamChatActivityItem>> teamChatActivityItems;
    ObservableProperty<int> teamChatActivityOffset{0};
    ObservableProperty<bool> teamChatActivityHasOlder{false};
    ObservableProperty<QString> teamChatActivityFilter{QStringLiteral("all")};
    ObservableProperty<bool> teamChatActivityUnreadOnly{true};
    ObservableProperty<QSet<QString>> teamChatFollowedThreadIDs;
    ObservableProperty<std::optional<QString>> teamAttentionNote;
    QDateTime teamAttentionRetryAt; // invalid: the distant past

    // ==== Channel directory, browser and conversations ====
    ObservableProperty<QList<TeamDirectoryChannel>> teamChannelDirectory;
    ObservableProperty<QHash<QString, bool>> teamPublicChannelSubscriptions;
    ObservableProperty<bool> teamChannelBrowserOpen{false};
    ObservableProperty<std::optional<QString>> teamChannelBrowserSelection;
    ObservableProperty<bool> teamChannelBrowserCreating{false};
    ObservableProperty<QList<TeamConversation>> teamConversations;
    // When set, the main window opens the conversation editor with these members.
    ObservableProperty<std::optional<QStringList>> teamNewConversationParticipants;
    ObservableProperty<std::optional<QString>> teamConversationToLeave;

    // ==== Drafts and attachments ====
    // Every set hands the change to persistTeamChatDrafts (equal drafts write
    // nothing).
    ObservableProperty<TeamChatDrafts> teamChatDrafts;
    // The workspace the loaded drafts belong to ("demo-lab" in demo mode).
    ObservableProperty<std::optional<QString>> teamChatDraftScope;
    ObservableProperty<std::optional<QString>> teamChatDraftNote;
    bool teamChatDraftsLoading = false;
    NotePersistenceQueue teamChatDraftPersistenceQueue;
    ObservableProperty<QSet<QString>> teamChatSendingDraftKeys;
    ObservableProperty<std::optional<TeamChatAttachmentPolicy>> teamChatAttachmentPolicy;
    ObservableProperty<std::optional<QString>> teamChatAttachmentNote;
    ObservableProperty<QSet<QString>> teamChatAttachmentUploads;
    // One open file chooser per upload key at most.
    ObservableProperty<QSet<QString>> teamChatAttachmentSelections;
    ObservableProperty<quint64> teamChatAttachmentEpoch{0};
    TeamChatImagePreviewStore teamChatImagePreviews{kImagePreviewMemoryLimit};

    // ==== Navigation ====
    // Set when a chat notification or activity entry is opened; the chat
    // screen shows the message and sets it back to none.
    ObservableProperty<std::optional<TeamChatNotificationTarget>> teamChatNavigationRequest;

    // Cancels a pending read-receipt flush and returns the chat presentation
    // (channels, conversations, directory, messages, threads, activity,
    // starred messages, unread counts and the divider) to its initial values;
    // leaves the chat space for Today when it is shown. Preferences, drafts,
    // member names and the search text stay.
    void hideTeamChatPresentation();

    // Queues the drafts' change since `previous` for the store, unless they
    // are equal, belong to no or another workspace, collaboration is
    // suspended, the session ended or no store is open.
    void persistTeamChatDrafts(const TeamChatDrafts &previous);

    // The workspace drafts are kept for now: "demo-lab" in demo mode.
    QString currentDraftWorkspace() const;

    static constexpr qint64 kImagePreviewMemoryLimit = 33554432; // 32 MiB
    static inline const QString notificationModeKey = QStringLiteral("teamChatNotificationMode");
    static inline const QString showMessagePreviewsKey = QStringLiteral("teamChatShowMessagePreviews");
    static inline const QString playMentionSoundKey = QStringLiteral("teamChatPlayMentionSound");
    static inline const QString mutedChannelIDsKey = QStringLiteral("teamChatMutedChannelIDs");

private:
    AppState &m_state;
};
