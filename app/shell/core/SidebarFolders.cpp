#include "shell/core/SidebarFolders.h"

#include "domain/TextTrim.h"

#include <QCoreApplication>

namespace SidebarFolders {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NativeSidebar", text);
}

} // namespace

QString folderKey(const MailFolder &folder)
{
    return folder.isInbox ? QStringLiteral("inbox") : QStringLiteral("folder:") + folder.id;
}

QList<MailFolderTree::Node> mailFolderNodes(const QList<MailFolder> &folders)
{
    QList<MailFolderTree::Node> result;
    for (const auto &node : MailFolderTree::orderedNodes(folders)) {
        if (!node.folder.missingSince)
            result.append(node);
    }
    return result;
}

QList<MailFolderTree::Node> triageFolderNodes(const QList<MailFolder> &folders,
                                              const QHash<QString, qint64> &reviewCounts)
{
    QList<MailFolderTree::Node> result;
    for (const auto &node : MailFolderTree::orderedNodes(folders)) {
        if (count(reviewCounts, node.folder) >= 1)
            result.append(node);
    }
    return result;
}

int indentation(int depth)
{
    return depth * 12 + 18;
}

QString symbol(int depth)
{
    return depth == 0 ? QStringLiteral("tray") : QStringLiteral("folder");
}

qint64 count(const QHash<QString, qint64> &counts, const MailFolder &folder)
{
    return counts.value(folderKey(folder), 0);
}

std::optional<QString> deletionBlocker(const MailFolder &folder, const QList<MailFolder> &folders,
                                       const QHash<QString, qint64> &messageCounts)
{
    if (folder.isInbox)
        return tr("The inbox cannot be deleted.");
    const QString quoted = u'"' + folder.displayName + u'"';
    for (const MailFolder &other : folders) {
        if (other.id != folder.id && other.parentId == folder.id)
            return quoted + tr(" still has subfolders. Delete or move them first.");
    }
    const qint64 messages = count(messageCounts, folder);
    if (messages >= 1) {
        const QString amount = messages == 1 ? tr("1 message") : QString::number(messages) + tr(" messages");
        return quoted + tr(" still contains ") + amount + tr(". Move them out first — deleting never removes mail.");
    }
    return std::nullopt;
}

bool acceptsName(const QString &typed)
{
    return !TextTrim::spacesAndTabs(typed).isEmpty();
}

QString newFolderMessage(const std::optional<MailFolder> &parent)
{
    if (!parent)
        return QString();
    return tr("Created inside \"%1\" — in Outlook too.").arg(parent->displayName);
}

QString deleteTitle(const MailFolder &folder)
{
    return tr("Delete \"%1\"?").arg(folder.displayName);
}

QString bulkTitle(const std::optional<PendingBulk> &pending)
{
    if (!pending)
        return QString();
    const QString format = pending->verdict == TriageStatus::todo
        ? tr("Turn all %1 cards in “%2” into tasks?")
        : tr("Mark all %1 cards in “%2” as spam?");
    return format.arg(QString::number(pending->count), pending->folder.displayName);
}

QString bulkActionTitle(const std::optional<PendingBulk> &pending)
{
    const qint64 amount = pending ? pending->count : 0;
    if (pending && pending->verdict == TriageStatus::todo)
        return tr("Add %1 Tasks").arg(amount);
    return tr("Mark %1 as Spam").arg(amount);
}

bool bulkActionIsDestructive(const PendingBulk &pending)
{
    return pending.verdict == TriageStatus::spam;
}

} // namespace SidebarFolders
