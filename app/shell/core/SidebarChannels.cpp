#include "shell/core/SidebarChannels.h"

#include "shell/core/SidebarOperations.h"
#include "state/AppState.h"

namespace SidebarChannels {

namespace {

bool chatAvailable(AppState &state)
{
    return state.addonOperations().isTeamChatAvailable();
}

bool joined(AppState &state, const QString &channelID)
{
    const auto &hook = state.sidebarOperations().teamJoinedChannel;
    return hook && hook(channelID);
}

bool directoryOffered(AppState &state)
{
    return chatAvailable(state) && (state.isDemo() || state.collaborationAccess().teamChannelDirectorySupported());
}

} // namespace

Kind kindOf(const QString &channelID)
{
    if (channelID.startsWith(QLatin1String("private:")))
        return Kind::privateChannel;
    if (channelID.startsWith(QLatin1String("dm:")))
        return Kind::direct;
    if (channelID.startsWith(QLatin1String("group:")))
        return Kind::group;
    return Kind::channel;
}

QString symbol(const QString &channelID)
{
    switch (kindOf(channelID)) {
    case Kind::privateChannel:
        return QStringLiteral("lock");
    case Kind::direct:
    case Kind::group:
        return QStringLiteral("person.2");
    case Kind::channel:
        break;
    }
    return QStringLiteral("number");
}

QList<TeamChannel> sidebarChannels(AppState &state, bool showsArchivedChannels)
{
    if (!chatAvailable(state))
        return {};
    const auto &selected = state.teamChatView().teamChatSelectedChannelID();
    QList<TeamChannel> result;
    for (const TeamChannel &channel : state.teamChatView().teamChatChannels()) {
        const bool isSelected = selected && *selected == channel.id;
        if (isSelected || (joined(state, channel.id) && (!channel.archived || showsArchivedChannels)))
            result.append(channel);
    }
    return result;
}

bool anyArchived(AppState &state)
{
    for (const TeamChannel &channel : state.teamChatView().teamChatChannels()) {
        if (channel.archived)
            return true;
    }
    return false;
}

bool hasDraft(const TeamChatDrafts &drafts, const QString &channelID)
{
    return !drafts.channelDrafts.value(channelID).isEmpty() || !drafts.attachments(channelID, QString()).isEmpty();
}

bool offersNewMessage(AppState &state)
{
    return chatAvailable(state) && (state.isDemo() || state.collaborationAccess().teamConversationsSupported());
}

bool offersChannelBrowser(AppState &state)
{
    return directoryOffered(state);
}

ChannelMenu channelMenu(AppState &state, const TeamChannel &channel)
{
    ChannelMenu menu;
    const Kind kind = kindOf(channel.id);
    const bool conversation = kind == Kind::direct || kind == Kind::group;
    menu.membersAndAccess = directoryOffered(state) && !conversation;

    for (const TeamConversation &known : state.teamChatView().teamConversations()) {
        if (known.id != channel.id || known.kind == QLatin1String("channel"))
            continue;
        menu.newGroupParticipants = known.participantIds;
        if (known.kind == QLatin1String("group"))
            menu.leaveGroupID = known.id;
        break;
    }

    menu.muted = state.teamChatView().teamChatMutedChannelIDs().contains(channel.id);

    const auto &operations = state.sidebarOperations();
    const QString defaultChannel = operations.teamDefaultChannelID ? operations.teamDefaultChannelID() : QString();
    const bool canManage = operations.teamCanManageChannels && operations.teamCanManageChannels();
    menu.archiveToggle = kind == Kind::channel && channel.id != defaultChannel && canManage
        && (state.isDemo() || state.collaborationAccess().teamChannelArchiveSupported());
    return menu;
}

} // namespace SidebarChannels
