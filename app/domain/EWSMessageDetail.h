#pragma once

#include "domain/EWSAttachmentInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The full detail of one message for the reading pane. Recipient entries are
// display texts ("Name <address>", the address alone, or the name alone).
struct EWSMessageDetail
{
    QString body;
    bool bodyIsHTML = false;
    QStringList toRecipients;
    QStringList ccRecipients;
    QList<EWSAttachmentInfo> attachments;
    QString itemClass; // such as "IPM.Schedule.Meeting.Request"
    QStringList replyTo;
    QStringList bccRecipients;

    // The name of every attachment in list order, duplicates included.
    QStringList attachmentNames() const;

    bool operator==(const EWSMessageDetail &other) const = default;
};

size_t qHash(const EWSMessageDetail &detail, size_t seed = 0) noexcept;
