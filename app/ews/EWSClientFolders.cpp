#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/EWSEnvelope.h"
#include "ews/EWSGetFolder.h"
#include "ews/FolderListParser.h"
#include "ews/OperationStatusParser.h"

#include <QHash>

namespace {

// Identifiers examined when walking up from a folder to its ancestors; a
// deeper tree (or a cycle in the parent links) ends the walk there.
constexpr int kFoldersAncestorWalkLimit = 64;

QString foldersFindFolderBody(const QString &under, int pageSize, int offset)
{
    return QStringLiteral("<m:FindFolder Traversal=\"Deep\">\n"
                          "  <m:FolderShape>\n"
                          "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                          "    <t:AdditionalProperties>\n"
                          "      <t:FieldURI FieldURI=\"folder:DisplayName\"/>\n"
                          "      <t:FieldURI FieldURI=\"folder:FolderClass\"/>\n"
                          "      <t:FieldURI FieldURI=\"folder:ParentFolderId\"/>\n"
                          "    </t:AdditionalProperties>\n"
                          "  </m:FolderShape>\n"
                          "  <m:IndexedPageFolderView MaxEntriesReturned=\"%1\" Offset=\"%2\" BasePoint=\"Beginning\"/>\n"
                          "  <m:ParentFolderIds>\n"
                          "    %3\n"
                          "  </m:ParentFolderIds>\n"
                          "</m:FindFolder>")
        .arg(QString::number(pageSize), QString::number(offset), MailFolderRef::distinguished(under).xml());
}

QString foldersDeleteFolderBody(const QString &folderId)
{
    return QStringLiteral("<m:DeleteFolder DeleteType=\"MoveToDeletedItems\">\n"
                          "  <m:FolderIds>\n"
                          "    %1\n"
                          "  </m:FolderIds>\n"
                          "</m:DeleteFolder>")
        .arg(MailFolderRef::folderId(folderId).xml());
}

// Whether `folderId` or one of its nearest ancestors is in `excluded`.
bool foldersIsBelowExcluded(const QString &folderId, const QSet<QString> &excluded,
                            const QHash<QString, QString> &parents)
{
    QString cursor = folderId;
    for (int examined = 0; !cursor.isEmpty() && examined < kFoldersAncestorWalkLimit; ++examined) {
        if (excluded.contains(cursor))
            return true;
        const auto parent = parents.constFind(cursor);
        if (parent == parents.constEnd())
            return false;
        cursor = *parent;
    }
    return false;
}

} // namespace

QSet<QString> EWSClient::distinguishedFolderIds(const QStringList &names)
{
    FolderListParser parser;
    const QList<EWSFolder> folders
        = parser.parse(send(QStringLiteral("GetFolder"), EWSGetFolder::distinguishedIdsRequestBody(names)));
    QSet<QString> ids;
    for (const EWSFolder &folder : folders)
        ids.insert(folder.id);
    if (folders.size() != names.size() || parser.droppedFolders() != 0 || ids.size() != names.size())
        throw EWSError::parseFailure(QStringLiteral("GetFolder did not resolve every distinguished folder identity."));
    return ids;
}

QList<EWSFolder> EWSClient::findFolders(const QString &under, int maxCount)
{
    const int pageSize = std::max(1, maxCount);
    QStringList order;
    QHash<QString, EWSFolder> byId;
    int offset = 0;
    for (;;) {
        FolderListParser parser;
        const QList<EWSFolder> page
            = parser.parse(send(QStringLiteral("FindFolder"), foldersFindFolderBody(under, pageSize, offset)));
        if (parser.droppedFolders() != 0)
            throw EWSError::parseFailure(QStringLiteral("FindFolder omitted %1 folder(s) without a FolderId.")
                                             .arg(parser.droppedFolders()));
        if (!parser.sawRootFolder() || !parser.rootFolderReportedCompleteness())
            throw EWSError::parseFailure(
                QStringLiteral("FindFolder response did not report a complete RootFolder result."));
        if (page.isEmpty()) {
            if (parser.includesLastItemInRange())
                break;
            throw EWSError::parseFailure(QStringLiteral("FindFolder reported more pages but returned an empty page."));
        }
        for (const EWSFolder &folder : page) {
            if (!byId.contains(folder.id))
                order.append(folder.id);
            byId.insert(folder.id, folder);
        }
        if (parser.includesLastItemInRange())
            break;
        // A server that pages backwards or in place would be asked forever.
        const qint64 next = parser.indexedPagingOffset() ? qint64(*parser.indexedPagingOffset())
                                                         : qint64(offset) + page.size();
        if (next <= offset || next > std::numeric_limits<int>::max())
            throw EWSError::parseFailure(QStringLiteral("FindFolder paging offset did not advance."));
        offset = int(next);
    }
    QList<EWSFolder> folders;
    folders.reserve(order.size());
    for (const QString &id : std::as_const(order))
        folders.append(byId.value(id));
    return folders;
}

MailFolderEnumeration EWSClient::findMailFoldersForSync(int maxCount)
{
    const QList<EWSFolder> all = findFolders(QStringLiteral("msgfolderroot"), maxCount);
    const QSet<QString> inbox = distinguishedFolderIds({QStringLiteral("inbox")});
    QStringList excludedNames{QStringLiteral("sentitems"), QStringLiteral("deleteditems"),
                              QStringLiteral("junkemail"), QStringLiteral("drafts"), QStringLiteral("outbox")};
    if (m_config.exchangeVersion.startsWith(u"Exchange2013"))
        excludedNames.append(QStringLiteral("conversationhistory"));
    const QSet<QString> excluded = distinguishedFolderIds(excludedNames);

    QHash<QString, QString> parents;
    for (const EWSFolder &folder : all) {
        if (!parents.contains(folder.id))
            parents.insert(folder.id, folder.parentId);
    }

    MailFolderEnumeration enumeration;
    enumeration.excludedFolderIds = excluded;
    for (const EWSFolder &folder : all) {
        enumeration.allFolderIds.insert(folder.id);
        if (inbox.contains(folder.id) || foldersIsBelowExcluded(folder.id, excluded, parents))
            continue;
        enumeration.folders.append(folder);
    }
    return enumeration;
}

QString EWSClient::makeCreateFolderRequest(const QString &displayName, const std::optional<QString> &parentId)
{
    const MailFolderRef parent = parentId ? MailFolderRef::folderId(*parentId)
                                          : MailFolderRef::distinguished(QStringLiteral("msgfolderroot"));
    return QStringLiteral("<m:CreateFolder>\n"
                          "  <m:ParentFolderId>\n"
                          "    %1\n"
                          "  </m:ParentFolderId>\n"
                          "  <m:Folders>\n"
                          "    <t:Folder>\n"
                          "      <t:FolderClass>IPF.Note</t:FolderClass>\n"
                          "      <t:DisplayName>%2</t:DisplayName>\n"
                          "    </t:Folder>\n"
                          "  </m:Folders>\n"
                          "</m:CreateFolder>")
        .arg(parent.xml(), EWSEnvelope::escaped(displayName));
}

QString EWSClient::makeRenameFolderRequest(const QString &folderId, const QString &displayName)
{
    return QStringLiteral("<m:UpdateFolder>\n"
                          "  <m:FolderChanges>\n"
                          "    <t:FolderChange>\n"
                          "      %1\n"
                          "      <t:Updates>\n"
                          "        <t:SetFolderField>\n"
                          "          <t:FieldURI FieldURI=\"folder:DisplayName\"/>\n"
                          "          <t:Folder>\n"
                          "            <t:DisplayName>%2</t:DisplayName>\n"
                          "          </t:Folder>\n"
                          "        </t:SetFolderField>\n"
                          "      </t:Updates>\n"
                          "    </t:FolderChange>\n"
                          "  </m:FolderChanges>\n"
                          "</m:UpdateFolder>")
        .arg(MailFolderRef::folderId(folderId).xml(), EWSEnvelope::escaped(displayName));
}

EWSFolder EWSClient::createFolder(const QString &displayName, const std::optional<QString> &parentId)
{
    FolderListParser parser;
    const QList<EWSFolder> created
        = parser.parse(send(QStringLiteral("CreateFolder"), makeCreateFolderRequest(displayName, parentId)));
    if (created.isEmpty() || created.first().id.isEmpty())
        throw EWSError::parseFailure(QStringLiteral("CreateFolder response contained no folder id."));
    return EWSFolder{created.first().id, created.first().changeKey, displayName, QStringLiteral("IPF.Note"), true,
                     parentId.value_or(QString())};
}

void EWSClient::deleteFolderToDeletedItems(const QString &folderId)
{
    OperationStatusParser::verify(send(QStringLiteral("DeleteFolder"), foldersDeleteFolderBody(folderId)));
}

void EWSClient::renameFolder(const QString &folderId, const QString &displayName)
{
    OperationStatusParser::verify(send(QStringLiteral("UpdateFolder"), makeRenameFolderRequest(folderId, displayName)));
}
