#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// What happened to an item on a synchronisation page.
enum class SyncChangeKind {
    create,         // the item appeared in the folder
    update,         // the item changed
    delete_,        // the item left the folder ("delete" is a C++ keyword)
    readFlagChange, // only the read state changed
    upsert,         // the item is present in its current state, new or changed (delta listings)
};

inline size_t qHash(SyncChangeKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

// One changed item of a synchronisation page, as either mail client reports
// it. Of a deletion the store uses only `itemId`; of a read-flag change only
// `itemId` and `isRead`.
struct SyncChange
{
    SyncChangeKind kind = SyncChangeKind::upsert;
    QString itemId;
    QString changeKey;
    QString subject;
    QString fromName;
    QString fromEmail;
    std::optional<QDateTime> dateReceived;
    bool isRead = false;
    bool hasAttachments = false;
    QString conversationId;    // empty when the server gave none
    QString internetMessageId; // empty when the server gave none
    std::optional<QDateTime> dateSent; // the effective date of sent mail
    QString quorvexOperationId;        // stamped by outgoing delivery; empty for other mail
};
