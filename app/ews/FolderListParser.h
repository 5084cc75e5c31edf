#pragma once

#include "domain/EWSFolder.h"
#include "ews/EWSResponseParserBase.h"

#include <QList>

// Reads the folders of a FindFolder, GetFolder (IdOnly) or CreateFolder
// answer in document order, together with the paging attributes of a
// FindFolder page's RootFolder. A folder element that closes without a
// FolderId is counted, not listed.
class FolderListParser final : public EWSResponseParserBase
{
public:
    // The elements that open a folder.
    static const QList<QString> &folderElements();

    // Reads `data` into this fresh parser and returns the folders. Throws
    // EWSError: parseFailure for unreadable XML, responseError when the last
    // response code is not "NoError". The counters and RootFolder
    // attributes below stay readable afterwards.
    QList<EWSFolder> parse(const QByteArray &data);

    int droppedFolders() const { return m_droppedFolders; }
    // True unless a RootFolder said otherwise ("true" in any letter case).
    bool includesLastItemInRange() const { return m_includesLastItemInRange; }
    const std::optional<int> &indexedPagingOffset() const { return m_indexedPagingOffset; }
    bool sawRootFolder() const { return m_sawRootFolder; }
    // The RootFolder carried IncludesLastItemInRange at all.
    bool rootFolderReportedCompleteness() const { return m_rootFolderReportedCompleteness; }

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    QList<EWSFolder> m_folders;
    int m_droppedFolders = 0;
    bool m_includesLastItemInRange = true;
    std::optional<int> m_indexedPagingOffset;
    bool m_sawRootFolder = false;
    bool m_rootFolderReportedCompleteness = false;
    bool m_insideFolder = false;
    QString m_currentElement;
    std::optional<QString> m_currentId;
    std::optional<QString> m_currentChangeKey;
    QString m_currentName;
    QString m_currentClass;
    QString m_currentParentId;
};
