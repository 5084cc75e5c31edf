#pragma once

#include "domain/MailVerdicts.h"
#include "shell/core/MailFolderTree.h"
#include "store/MailFolder.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the sidebar lists under Mail and Triage, and the texts of its folder
// dialogs. No widgets: the views draw what these return.
namespace SidebarFolders {

// "inbox" for the inbox, "folder:" + id for any other folder: the key of
// the folder counts, the mail filter and the triage narrowing.
QString folderKey(const MailFolder &folder);

// The folders that still exist on the server, in tree order.
QList<MailFolderTree::Node> mailFolderNodes(const QList<MailFolder> &folders);
// The folders (missing ones included) with at least one card waiting in
// triage, in tree order.
QList<MailFolderTree::Node> triageFolderNodes(const QList<MailFolder> &folders,
                                              const QHash<QString, qint64> &reviewCounts);

// Leading indentation of a folder row, in points.
int indentation(int depth);
// "tray" for a top-level folder, "folder" below.
QString symbol(int depth);
// A count map entry, 0 when absent.
qint64 count(const QHash<QString, qint64> &counts, const MailFolder &folder);

// Why `folder` cannot be deleted, judged from the known folders and their
// stored message counts; none when nothing stands in the way.
std::optional<QString> deletionBlocker(const MailFolder &folder, const QList<MailFolder> &folders,
                                       const QHash<QString, qint64> &messageCounts);

// The dialogs accept a name unless it is empty once spaces and tabs are
// trimmed from both ends (the operation itself trims and checks further).
bool acceptsName(const QString &typed);

QString newFolderMessage(const std::optional<MailFolder> &parent);
QString deleteTitle(const MailFolder &folder);

// A bulk triage waiting for confirmation.
struct PendingBulk
{
    MailFolder folder;
    TriageStatus verdict = TriageStatus::todo;
    qint64 count = 0;

    bool operator==(const PendingBulk &) const = default;
};

QString bulkTitle(const std::optional<PendingBulk> &pending);
QString bulkActionTitle(const std::optional<PendingBulk> &pending);
// The spam verdict is the one a user cannot take back from the triage deck.
bool bulkActionIsDestructive(const PendingBulk &pending);

} // namespace SidebarFolders
