#include "ews/FolderInfoParser.h"

#include "domain/EWSError.h"

namespace {

std::optional<qint64> folderInfoCount(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool folderInfoCountIsValid(const std::optional<qint64> &count)
{
    return count && *count >= 0;
}

} // namespace

EWSFolderInfo FolderInfoParser::parse(const QByteArray &data)
{
    FolderInfoParser parser;
    parser.run(data);
    parser.throwIfResponseError();
    if (!parser.m_displayName || !folderInfoCountIsValid(parser.m_totalCount)
        || !folderInfoCountIsValid(parser.m_unreadCount) || !parser.m_folderId || parser.m_folderId->isEmpty()
        || !folderInfoCountIsValid(parser.m_childFolderCount))
        throw EWSError::parseFailure(QStringLiteral("GetFolder response omitted required folder identity or counts."));
    return EWSFolderInfo{*parser.m_displayName, *parser.m_totalCount, *parser.m_unreadCount, *parser.m_folderId,
                         *parser.m_childFolderCount};
}

void FolderInfoParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (name == u"FolderId" && !m_folderId && attributes.hasAttribute(QStringLiteral("Id")))
        m_folderId = attributes.value(QStringLiteral("Id")).toString();
}

void FolderInfoParser::endElement(QStringView name)
{
    if (name == u"DisplayName")
        m_displayName = trimmedText();
    else if (name == u"TotalCount")
        m_totalCount = folderInfoCount(trimmedText());
    else if (name == u"UnreadCount")
        m_unreadCount = folderInfoCount(trimmedText());
    else if (name == u"ChildFolderCount")
        m_childFolderCount = folderInfoCount(trimmedText());
    else
        captureResponseStatus(name);
}
