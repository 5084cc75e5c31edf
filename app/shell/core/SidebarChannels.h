#pragma once

#include "chat/TeamChatDrafts.h"
#include "domain/TeamChannel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppState;

// The team chat rows under the Chat space: which channels are listed and
// what each channel's context menu offers.
namespace SidebarChannels {

enum class Kind { channel, privateChannel, direct, group };

// From the identifier's prefix: "private:", "dm:", "group:", else a channel.
Kind kindOf(const QString &channelID);
// "lock", "person.2" or "number".
QString symbol(const QString &channelID);

// Empty while team chat is unavailable; otherwise the stored channels in
// their order that are selected, or joined and (not archived, or archived
// ones are shown).
QList<TeamChannel> sidebarChannels(AppState &state, bool showsArchivedChannels);
bool anyArchived(AppState &state);
// An unsent text or waiting attachment in the channel's own composer.
bool hasDraft(const TeamChatDrafts &drafts, const QString &channelID);

bool offersNewMessage(AppState &state);
bool offersChannelBrowser(AppState &state);

// What the context menu of one channel row offers.
struct ChannelMenu
{
    bool membersAndAccess = false;
    // The known conversation with this id that is not a channel.
    std::optional<QStringList> newGroupParticipants;
    std::optional<QString> leaveGroupID;
    bool muted = false;
    // Offered at all; the text is "Restore Channel" for an archived channel.
    bool archiveToggle = false;
};

ChannelMenu channelMenu(AppState &state, const TeamChannel &channel);

} // namespace SidebarChannels
