#pragma once

#include "domain/AppMode.h"
#include "store/MailFolder.h"

#include <QString>
#include <QUuid>

#include <optional>

class AppState;

// The sidebar's single selection is a text key. The highlighted key is read
// from the account state (where the user is) and choosing a key writes the
// state (where the user goes); the sidebar keeps no navigation of its own, so
// menus, the palette and shortcuts move the highlight too.
//
// Keys: "space:" + space raw value, "addon:" + add-on id, "chat:" + saved
// conversation UUID (upper case), "chat-activity", "channel:" + channel id,
// "folder:" + folder key (a mail folder), "review:" + folder key (a triage
// folder).
namespace SidebarKeys {

QString spaceKey(AppMode mode);
QString addonKey(const QString &addonID);
QString chatKey(const QUuid &sessionID);
QString activityKey();
QString channelKey(const QString &channelID);
QString mailFolderKey(const MailFolder &folder);
QString triageFolderKey(const MailFolder &folder);

// The key of the row to highlight for the current state.
QString currentKey(AppState &state);

// Goes where `key` points. An absent key, or one that names nothing (another
// prefix, an unknown space, a "chat:" key without a valid UUID), changes
// nothing. Any key that does navigate leaves settings first, so the chosen
// space is never hidden behind them.
void apply(AppState &state, const std::optional<QString> &key);

} // namespace SidebarKeys
