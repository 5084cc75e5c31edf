#pragma once

#include <QDateTime>

#include <optional>

// The record of one mail synchronisation pass: when it ran, what it changed
// and which of its steps failed. Kept in memory only, for the last pass.
struct SyncRunHealth
{
    QDateTime attemptedAt;
    std::optional<QDateTime> finishedAt; // none while the pass runs
    int changedMessageCount = 0;
    bool coreSyncFailed = false; // the pass stopped before its end
    bool sentItemsFailed = false;
    bool folderEnumerationFailed = false;
    bool filingReconciliationFailed = false;
    int failedMailFolderCount = 0;
    int failedMessageDetailCount = 0;      // messages whose content must be fetched again
    int failedAttachmentMetadataCount = 0; // messages whose attachment information must be fetched again
    bool missingBodyScanFailed = false;

    bool operator==(const SyncRunHealth &) const = default;
};
