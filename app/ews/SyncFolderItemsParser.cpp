#include "ews/SyncFolderItemsParser.h"

#include "domain/EWSError.h"
#include "ews/EWSDateText.h"
#include "ews/EWSQuorvexMetadata.h"

namespace {

std::optional<SyncChangeKind> syncChangeKind(QStringView name)
{
    if (name == u"Create")
        return SyncChangeKind::create;
    if (name == u"Update")
        return SyncChangeKind::update;
    if (name == u"Delete")
        return SyncChangeKind::delete_;
    if (name == u"ReadFlagChange")
        return SyncChangeKind::readFlagChange;
    return std::nullopt;
}

bool syncItemsFlag(const QString &trimmedText)
{
    return trimmedText.toLower() == u"true";
}

} // namespace

const QStringList &SyncFolderItemsParser::changeElements()
{
    static const QStringList names{QStringLiteral("Create"), QStringLiteral("Update"), QStringLiteral("Delete"),
                                   QStringLiteral("ReadFlagChange")};
    return names;
}

const QStringList &SyncFolderItemsParser::nestedItemContainers()
{
    static const QStringList names{QStringLiteral("Attachments"), QStringLiteral("FirstOccurrence"),
                                   QStringLiteral("LastOccurrence"), QStringLiteral("ModifiedOccurrences"),
                                   QStringLiteral("DeletedOccurrences")};
    return names;
}

SyncFolderResult SyncFolderItemsParser::parse(const QByteArray &data)
{
    SyncFolderItemsParser parser;
    parser.run(data);
    parser.throwIfResponseError();
    if (!parser.m_syncState)
        throw EWSError::parseFailure(QStringLiteral("SyncFolderItems response contained no SyncState."));
    SyncFolderResult result;
    result.changes = std::move(parser.m_changes);
    result.syncState = *parser.m_syncState;
    result.includesLastItem = parser.m_includesLastItem;
    result.startsReplacementSnapshot = false;
    result.droppedChangeCount = parser.m_droppedChanges;
    return result;
}

void SyncFolderItemsParser::openChange(SyncChangeKind kind)
{
    m_currentKind = kind;
    m_nestedDepth = 0;
    m_current = SyncChange{};
    m_current.kind = kind;
    m_itemIdSeen = false;
    m_insideQuorvexOperationProperty = false;
    m_insideFrom = false;
}

void SyncFolderItemsParser::closeChange()
{
    if (m_itemIdSeen)
        m_changes.append(m_current);
    else
        ++m_droppedChanges;
    m_currentKind.reset();
}

void SyncFolderItemsParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (m_nestedDepth > 0) {
        if (nestedItemContainers().contains(name))
            ++m_nestedDepth;
        return;
    }
    if (!m_currentKind) {
        if (const std::optional<SyncChangeKind> kind = syncChangeKind(name))
            openChange(*kind);
        return;
    }
    if (nestedItemContainers().contains(name)) {
        m_nestedDepth = 1;
        return;
    }
    if (name == u"ItemId") {
        // An ItemId without Id leaves the change without identifier; an
        // empty Id is still an identifier.
        m_itemIdSeen = attributes.hasAttribute(QStringLiteral("Id"));
        m_current.itemId = attributes.value(QStringLiteral("Id")).toString();
        m_current.changeKey = attributes.value(QStringLiteral("ChangeKey")).toString();
    } else if (name == u"ConversationId") {
        m_current.conversationId = attributes.value(QStringLiteral("Id")).toString();
    } else if (name == u"From") {
        m_insideFrom = true;
    } else if (name == u"ExtendedFieldURI") {
        m_insideQuorvexOperationProperty = EWSQuorvexMetadata::isOperationIdField(attributes);
    }
}

void SyncFolderItemsParser::endElement(QStringView name)
{
    if (m_nestedDepth > 0) {
        if (nestedItemContainers().contains(name))
            --m_nestedDepth;
        return;
    }
    if (!m_currentKind) {
        if (name == u"SyncState")
            m_syncState = trimmedText();
        else if (name == u"IncludesLastItemInRange")
            m_includesLastItem = syncItemsFlag(trimmedText());
        else
            captureResponseStatus(name);
        return;
    }
    if (name == u"Subject")
        m_current.subject = trimmedText();
    else if (name == u"DateTimeReceived")
        m_current.dateReceived = EWSDateText::read(trimmedText());
    else if (name == u"DateTimeSent")
        m_current.dateSent = EWSDateText::read(trimmedText());
    else if (name == u"IsRead")
        m_current.isRead = syncItemsFlag(trimmedText());
    else if (name == u"HasAttachments")
        m_current.hasAttachments = syncItemsFlag(trimmedText());
    else if (name == u"InternetMessageId")
        m_current.internetMessageId = trimmedText();
    else if (name == u"Value" && m_insideQuorvexOperationProperty)
        m_current.quorvexOperationId = trimmedText();
    else if (name == u"ExtendedProperty")
        m_insideQuorvexOperationProperty = false;
    else if (name == u"Name" && m_insideFrom)
        m_current.fromName = trimmedText();
    else if (name == u"EmailAddress" && m_insideFrom)
        m_current.fromEmail = trimmedText();
    else if (name == u"From")
        m_insideFrom = false;
    else if (changeElements().contains(name))
        closeChange();
}
