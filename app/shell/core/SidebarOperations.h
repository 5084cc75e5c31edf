#pragma once

#include "domain/MailVerdicts.h"
#include "domain/TeamChannel.h"
#include "store/MailFolder.h"

#include <QString>

#include <functional>
#include <optional>

class AppState;

// The account operations the sidebar starts or asks about whose features
// (folder organisation on the server, team chat channel management) install
// them here. The sidebar reads a hook afresh each time it builds a row or a
// menu; while a hook that performs an operation is unset, the sidebar still
// shows the item but disabled, so a user is never offered something that
// silently does nothing. The read-only questions have defaults computed from
// the state, which the owning feature may replace.
//
// Every operation is fire-and-forget from the sidebar's side: it reports its
// outcome through the account's status line, never back to the sidebar.
class SidebarOperations
{
public:
    explicit SidebarOperations(AppState &state);

    // ==== Mail folders ====
    std::function<void(const MailFolder &folder, const QString &newName)> renameMailFolder;
    std::function<void(const QString &name, const std::optional<MailFolder> &parent)> createMailFolder;
    std::function<void(const MailFolder &folder)> deleteMailFolder;
    // Applies a verdict to every waiting card of a triage folder key.
    std::function<void(const QString &folderKey, TriageStatus verdict)> triageFolder;
    // Why `folder` cannot be deleted, or none. Defaults to the local check
    // over the known folders and their stored message counts.
    std::function<std::optional<QString>(const MailFolder &folder)> folderDeletionBlocker;

    // ==== Team chat ====
    // Closes the activity feed and opens the channel when the member may read
    // it. Defaults to doing just that, without loading messages.
    std::function<void(const QString &channelID)> teamSelectChannel;
    std::function<void(const QString &channelID)> teamMarkWholeChannelRead;
    std::function<void(const QString &channelID, bool muted)> teamSetChannelMuted;
    std::function<void(const TeamChannel &channel, bool archived)> teamSetChannelArchived;
    // Defaults: chat available, the channel access allows it and, for an
    // ordinary channel other than the default one, the member's recorded
    // subscription (true when none is recorded).
    std::function<bool(const QString &channelID)> teamJoinedChannel;
    // Default: the channel's name.
    std::function<QString(const TeamChannel &channel)> teamConversationLabel;
    // Default: none known (no channel is treated as the default one).
    std::function<QString()> teamDefaultChannelID;
    // Default: false (nothing offers archiving until the feature says so).
    std::function<bool()> teamCanManageChannels;

private:
    AppState &m_state;
};
