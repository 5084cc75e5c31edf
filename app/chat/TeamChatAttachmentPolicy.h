#pragma once

#include <QStringList>

// The lab server's limits for chat files.
struct TeamChatAttachmentPolicy
{
    qint64 maxFileBytes = 0;
    qint64 workspaceQuotaBytes = 0;
    qint64 usedBytes = 0;
    QStringList allowedExtensions;
    int maxAttachmentsPerMessage = 0;
    int uploadTTLSeconds = 0;

    bool operator==(const TeamChatAttachmentPolicy &) const = default;
};
