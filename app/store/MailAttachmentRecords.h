#pragma once

#include "store/FilesSort.h"
#include "store/MailAttachmentType.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The records of the mail attachment library as the store hands them to the
// Files space and the global search. Only metadata is stored; the bytes stay
// on the mail server until the user opens or saves a file.

// One attachment with the parent message's sender, subject and date.
struct MailAttachmentItem
{
    QString id; // the server's attachment identifier
    QString emailId;
    QString filename;
    QString contentType;
    std::optional<qint64> size; // bytes; absent when the server gave none
    QString senderName;
    QString senderEmail;
    QString subject;
    std::optional<QDateTime> receivedAt;
    std::optional<QString> folderId; // the local folder it is filed under

    bool operator==(const MailAttachmentItem &) const = default;
};

struct MailAttachmentPage
{
    QList<MailAttachmentItem> items;
    bool canLoadMore = false;

    bool operator==(const MailAttachmentPage &) const = default;
};

// How many messages with attachments have their attachment list indexed.
struct MailAttachmentCoverage
{
    qint64 indexedEmails = 0;
    qint64 totalEmails = 0;

    bool operator==(const MailAttachmentCoverage &) const = default;
};

struct MailAttachmentScopeCounts
{
    qint64 all = 0;
    qint64 recent = 0;
    qint64 large = 0;
    qint64 unfiled = 0;

    bool operator==(const MailAttachmentScopeCounts &) const = default;
};

// One of the user's own attachment folders (never on the server).
struct MailAttachmentFolder
{
    QString id;
    QString name;
    qint64 position = 0;
    qint64 attachmentCount = 0; // visible attachments filed in it

    bool operator==(const MailAttachmentFolder &) const = default;
};

struct MailAttachmentFilters
{
    QString filenameQuery;
    QString senderQuery;
    std::optional<QDateTime> receivedAfter;  // inclusive
    std::optional<QDateTime> receivedBefore; // exclusive
    QSet<MailAttachmentType> types;          // empty: every kind
    std::optional<QString> folderId;
    bool unfiledOnly = false; // wins over folderId
    std::optional<qint64> minSize; // bytes
    FilesSort sort = FilesSort::newest;

    bool operator==(const MailAttachmentFilters &) const = default;
};
