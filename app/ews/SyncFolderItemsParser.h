#pragma once

#include "accounts/SyncFolderResult.h"
#include "ews/EWSResponseParserBase.h"

#include <QStringList>

// Reads one page of a SyncFolderItems answer: each change element (Create,
// Update, Delete, ReadFlagChange) becomes one SyncChange in document order,
// with the properties its item carries; the page's state and whether it
// reaches the end of the pending changes come with them.
class SyncFolderItemsParser final : public EWSResponseParserBase
{
public:
    // The elements of the answer that each hold one change.
    static const QStringList &changeElements();
    // Elements of an item that hold attachments or other occurrences of a
    // recurring item: what is inside them never describes the change's own
    // item (their ItemId elements in particular).
    static const QStringList &nestedItemContainers();

    // A change without an item identifier cannot be applied: it is left out
    // and counted in droppedChangeCount, and the rest of the page stands.
    // startsReplacementSnapshot is false. Throws EWSError: parseFailure for
    // unreadable XML and for an answer without SyncState ("SyncFolderItems
    // response contained no SyncState."); responseError for an error code.
    static SyncFolderResult parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    void openChange(SyncChangeKind kind);
    void closeChange();

    QList<SyncChange> m_changes;
    std::optional<QString> m_syncState;
    bool m_includesLastItem = false;
    int m_droppedChanges = 0;
    // Depth inside nested item containers of the current change; 0 outside.
    int m_nestedDepth = 0;
    // The kind of the change being read; none between changes.
    std::optional<SyncChangeKind> m_currentKind;
    // The change being read; its itemId counts only once m_itemIdSeen.
    SyncChange m_current;
    bool m_itemIdSeen = false;
    bool m_insideQuorvexOperationProperty = false;
    bool m_insideFrom = false;
};
