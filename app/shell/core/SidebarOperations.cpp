#include "shell/core/SidebarOperations.h"

#include "shell/core/SidebarChannels.h"
#include "shell/core/SidebarFolders.h"
#include "state/AppState.h"

SidebarOperations::SidebarOperations(AppState &state)
    : m_state(state)
{
    folderDeletionBlocker = [this](const MailFolder &folder) {
        return SidebarFolders::deletionBlocker(folder, m_state.mailView().mailFolders(),
                                               m_state.mailView().mailFolderCounts());
    };
    // The chat feature replaces this with its own selection, which also
    // reloads the channel's messages.
    teamSelectChannel = [this](const QString &channelID) {
        m_state.teamChatView().teamChatActivityOpen.set(false);
        if (m_state.addonOperations().isTeamChatAvailable()
            && m_state.collaborationAccess().teamChannelAccess().allows(channelID))
            m_state.teamChatView().teamChatSelectedChannelID.set(channelID);
    };
    teamDefaultChannelID = [] { return QString(); };
    teamJoinedChannel = [this](const QString &channelID) {
        if (!m_state.addonOperations().isTeamChatAvailable())
            return false;
        if (!m_state.collaborationAccess().teamChannelAccess().allows(channelID))
            return false;
        const bool conversation = SidebarChannels::kindOf(channelID) != SidebarChannels::Kind::channel;
        if (conversation || channelID == teamDefaultChannelID())
            return true;
        return m_state.teamChatView().teamPublicChannelSubscriptions().value(channelID, true);
    };
    teamConversationLabel = [](const TeamChannel &channel) { return channel.name; };
    teamCanManageChannels = [this] {
        const auto &access = m_state.collaborationAccess();
        return (m_state.isDemo() || access.teamChannelLifecycleSupported())
            && access.teamChannelAccess().mode == TeamMemberChannelAccess::Mode::all;
    };
}
