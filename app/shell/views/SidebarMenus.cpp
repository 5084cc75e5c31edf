#include "shell/views/SidebarMenus.h"

#include "shell/core/SidebarChannels.h"
#include "shell/core/SidebarOperations.h"
#include "shell/views/SidebarFolderDialogs.h"
#include "state/AppState.h"

#include <QCoreApplication>
#include <QMenu>

namespace SidebarMenus {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NativeSidebar", text);
}

template<typename Slot>
QAction *addItem(QMenu &menu, const QString &text, bool enabled, const QObject *context, Slot &&slot,
                 bool destructive = false)
{
    QAction *action = menu.addAction(text);
    action->setEnabled(enabled);
    action->setProperty("destructive", destructive);
    QObject::connect(action, &QAction::triggered, context, std::forward<Slot>(slot));
    return action;
}

} // namespace

void fillMailSpaceMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs)
{
    const bool canCreate = bool(state.sidebarOperations().createMailFolder);
    addItem(menu, tr("New Folder…"), canCreate, &dialogs, [&dialogs] { dialogs.requestNewFolderAtRoot(); });
}

void fillMailFolderMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs, const MailFolder &folder)
{
    const auto &operations = state.sidebarOperations();
    addItem(menu, tr("New Folder Inside…"), bool(operations.createMailFolder), &dialogs,
            [&dialogs, folder] { dialogs.requestNewFolderInside(folder); });
    addItem(menu, tr("Rename…"), bool(operations.renameMailFolder), &dialogs,
            [&dialogs, folder] { dialogs.requestRename(folder); });
    menu.addSeparator();
    addItem(menu, tr("Delete Folder…"), bool(operations.deleteMailFolder), &dialogs,
            [&dialogs, folder] { dialogs.requestDelete(folder); }, true);
}

void fillTriageFolderMenu(QMenu &menu, AppState &state, SidebarFolderDialogs &dialogs, const MailFolder &folder,
                          qint64 count)
{
    const bool canTriage = bool(state.sidebarOperations().triageFolder);
    addItem(menu, tr("Turn All Into Tasks…"), canTriage, &dialogs,
            [&dialogs, folder, count] { dialogs.requestBulk(folder, TriageStatus::todo, count); });
    addItem(menu, tr("Mark All as Spam…"), canTriage, &dialogs,
            [&dialogs, folder, count] { dialogs.requestBulk(folder, TriageStatus::spam, count); }, true);
}

void fillChannelMenu(QMenu &menu, AppState &state, const TeamChannel &channel)
{
    const SidebarChannels::ChannelMenu offer = SidebarChannels::channelMenu(state, channel);
    const auto &operations = state.sidebarOperations();
    auto &chat = state.teamChatView();
    // The menu may outlive this state (an account switch while it is open):
    // the state object is the context that ends the connections.
    const QObject *context = &state;
    const QString id = channel.id;

    if (offer.membersAndAccess) {
        addItem(menu, tr("Members and access…"), true, context, [&chat, id] {
            chat.teamChannelBrowserSelection.set(id);
            chat.teamChannelBrowserCreating.set(false);
            chat.teamChannelBrowserOpen.set(true);
        });
    }
    if (offer.newGroupParticipants) {
        const QStringList participants = *offer.newGroupParticipants;
        addItem(menu, tr("New group…"), true, context,
                [&chat, participants] { chat.teamNewConversationParticipants.set(participants); });
        if (offer.leaveGroupID) {
            const QString conversation = *offer.leaveGroupID;
            addItem(menu, tr("Leave group…"), true, context,
                    [&chat, conversation] { chat.teamConversationToLeave.set(conversation); });
        }
    }
    const auto markRead = operations.teamMarkWholeChannelRead;
    addItem(menu, tr("Mark channel as read"), bool(markRead), context, [markRead, id] { markRead(id); });

    const auto setMuted = operations.teamSetChannelMuted;
    QAction *mute = menu.addAction(tr("Mute channel"));
    mute->setCheckable(true);
    mute->setChecked(offer.muted);
    mute->setEnabled(bool(setMuted));
    // The check mark shows the stored state; it moves once the operation
    // has updated the muted set.
    QObject::connect(mute, &QAction::triggered, context, [setMuted, id](bool muted) { setMuted(id, muted); });

    if (offer.archiveToggle) {
        const auto setArchived = operations.teamSetChannelArchived;
        addItem(menu, channel.archived ? tr("Restore Channel") : tr("Archive Channel"), bool(setArchived), context,
                [setArchived, channel] { setArchived(channel, !channel.archived); });
    }
}

} // namespace SidebarMenus
