#pragma once

#include "accounts/MailAccountPaths.h"
#include "accounts/MailAccountProfile.h"

#include <QUuid>

#include <optional>

// An account that left the registry while its files are still on disk.
struct MailAccountRemoval
{
    MailAccountProfile profile; // as it was registered
    MailAccountPaths paths;
    std::optional<QUuid> nextActiveProfileID; // committed with the removal; none when no account remains

    // Deletes the account's files: its whole folder, or, for the legacy layout
    // whose folder is shared with the application's other data, only the
    // database with its "-wal" and "-shm" files, "Attachments", "Addons" and
    // the two model folders. Missing items are no failure. Throws
    // FileSystemError for the first deletion that fails; what came before
    // stays deleted. Touches no preferences and no secret; may run off the
    // main thread.
    void deleteLocalData() const;

    bool operator==(const MailAccountRemoval &other) const = default;
};
