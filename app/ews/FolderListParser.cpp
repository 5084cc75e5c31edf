#include "ews/FolderListParser.h"

namespace {

// A decimal integer with an optional sign and nothing else around it (no
// white space, no digits of other scripts).
std::optional<int> folderListOffset(QStringView text)
{
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> folderListAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    if (!attributes.hasAttribute(name))
        return std::nullopt;
    return attributes.value(name).toString();
}

} // namespace

const QList<QString> &FolderListParser::folderElements()
{
    static const QList<QString> elements{QStringLiteral("Folder"), QStringLiteral("CalendarFolder"),
                                         QStringLiteral("ContactsFolder"), QStringLiteral("TasksFolder"),
                                         QStringLiteral("SearchFolder")};
    return elements;
}

QList<EWSFolder> FolderListParser::parse(const QByteArray &data)
{
    run(data);
    throwIfResponseError();
    return m_folders;
}

void FolderListParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (name == u"RootFolder") {
        m_sawRootFolder = true;
        if (attributes.hasAttribute(QStringLiteral("IncludesLastItemInRange"))) {
            m_rootFolderReportedCompleteness = true;
            m_includesLastItemInRange
                = attributes.value(QStringLiteral("IncludesLastItemInRange")).toString().toLower() == u"true";
        }
        m_indexedPagingOffset = folderListOffset(attributes.value(QStringLiteral("IndexedPagingOffset")));
    }

    if (!m_insideFolder) {
        if (!folderElements().contains(name))
            return;
        m_insideFolder = true;
        m_currentElement = name.toString();
        m_currentId.reset();
        m_currentChangeKey.reset();
        m_currentName.clear();
        m_currentClass.clear();
        m_currentParentId.clear();
        return;
    }

    if (name == u"FolderId") {
        m_currentId = folderListAttribute(attributes, QStringLiteral("Id"));
        m_currentChangeKey = folderListAttribute(attributes, QStringLiteral("ChangeKey"));
    } else if (name == u"ParentFolderId") {
        m_currentParentId = attributes.value(QStringLiteral("Id")).toString();
    }
}

void FolderListParser::endElement(QStringView name)
{
    if (!m_insideFolder) {
        captureResponseStatus(name);
        return;
    }
    if (name == u"DisplayName") {
        m_currentName = trimmedText();
    } else if (name == u"FolderClass") {
        m_currentClass = trimmedText();
    } else if (name == m_currentElement) {
        if (m_currentId) {
            const bool isMail
                = m_currentElement == u"Folder" && (m_currentClass.isEmpty() || m_currentClass == u"IPF.Note");
            m_folders.append(EWSFolder{*m_currentId, m_currentChangeKey.value_or(QString()), m_currentName,
                                       m_currentClass, isMail, m_currentParentId});
        } else {
            ++m_droppedFolders;
        }
        m_insideFolder = false;
    }
}
