#pragma once

#include "secrets/CredentialStorageMode.h"
#include "secrets/SecretSnapshot.h"
#include "secrets/SecretStoreError.h"

#include <QSet>

#include <functional>

// The store operations a move between stores needs. Every operation may
// throw; `commitMode` records the mode in force.
struct CredentialStorageMigrationOperations
{
    std::function<SecretSnapshot()> readKeychain;
    std::function<void(const SecretSnapshot &)> installKeychainPreservingExisting;
    std::function<void(const QSet<SecretItemID> &)> deleteKeychainItems;
    std::function<SecretSnapshot()> readDisk;
    std::function<void(const SecretSnapshot &)> writeDisk;
    std::function<void()> deleteDisk;
    std::function<void(CredentialStorageMode)> commitMode;

    // Bound to the stores and the recorded mode of CredentialStorage::shared().
    static CredentialStorageMigrationOperations live();
};

class CredentialStorageMigrationError : public SecretStoreError
{
public:
    enum class Kind { unchangedMode, verificationFailed, rollbackFailed };

    explicit CredentialStorageMigrationError(Kind kind);
    Kind kind() const { return m_kind; }

    friend bool operator==(const CredentialStorageMigrationError &left, const CredentialStorageMigrationError &right)
    {
        return left.m_kind == right.m_kind;
    }

private:
    Kind m_kind;
};

inline size_t qHash(CredentialStorageMigrationError::Kind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

// Moves every secret of both naming generations from one store to the other.
//
// Nothing is removed from the old store before the new one holds a verified
// copy and the new mode is recorded: an interruption at any point leaves every
// secret readable from the store the recorded mode names (and possibly a
// leftover copy in the other).
namespace CredentialStorageMigration {

using MigrationError = CredentialStorageMigrationError;

struct Outcome
{
    // The mode is now appData, but the copied keyring items were not all removed.
    bool keychainCleanupFailed = false;
    // The mode is now keychain, but the vault file could not be deleted.
    bool diskCleanupFailed = false;

    bool operator==(const Outcome &) const = default;
};

// Throws the failing step's error or a MigrationError; the old mode is then
// still recorded.
Outcome migrate(CredentialStorageMode from, CredentialStorageMode to,
                const CredentialStorageMigrationOperations &operations);

// Writes a snapshot into the vault and reads it back. A failed write or read
// back, or a copy that differs (verificationFailed), removes the vault again;
// when that removal fails too, rollbackFailed is thrown instead.
void writeVerifiedDiskCopy(const SecretSnapshot &snapshot, const CredentialStorageMigrationOperations &operations);

} // namespace CredentialStorageMigration
