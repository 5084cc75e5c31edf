#pragma once

#include "secrets/DiskSecretVaultError.h"
#include "secrets/SecretReadOutcome.h"
#include "secrets/SecretSnapshot.h"
#include "secrets/VaultEnvelope.h"

#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

struct stat;

// The owner-only vault file that holds the secrets in the data-folder mode.
//
// Its protection is the file system's: the file and its folder must belong
// to the effective user, must not be links, and only the owner may read or
// write them (file 0600 or narrower, folder reset to 0700). The content is
// stored unencrypted by the user's explicit choice: a key would have to be
// kept beside the file and would add nothing. Every change rewrites the whole
// file through a staged file, fsync, an atomic rename and an fsync of the
// folder, so after a crash the vault is either the old file or the new one.
// A file that fails a check is refused with its cause and never overwritten
// or removed.
//
// The operations are synchronous file-system work. Every public operation
// holds one process-wide lock for the vault store, so read-modify-write
// sequences from different threads never drop each other's writes.
class DiskSecretVault
{
public:
    using VaultError = DiskSecretVaultError;

    static constexpr qint64 standardMaximumFileSize = 1048576;
    static constexpr qint64 standardMaximumEntries = 1024;

    QUrl fileURL;
    qint64 maximumFileSize = standardMaximumFileSize;
    qint64 maximumEntries = standardMaximumEntries;
    // Called with the staged file just before the final rename; tests use it
    // to interrupt a write. Absent in normal use.
    std::function<void(const QUrl &stagedFile)> beforeRename;

    // "QuorvexMail/Secrets/secrets-v1.json" in the user's data folder.
    static QUrl defaultFileURL();
    // The vault at defaultFileURL with the standard limits.
    static const DiskSecretVault &live();
    // A vault file at a path with the standard limits.
    static DiskSecretVault atPath(const QString &filePath);

    // Something (anything, even a dangling link) is at the file's path.
    bool exists() const;

    SecretSnapshot readSnapshot() const;            // throws SecretStoreError
    void writeSnapshot(const SecretSnapshot &snapshot) const; // throws SecretStoreError
    void deleteVault() const;                       // throws SecretStoreError
    // Removes staged files left by an interrupted write.
    void cleanupStagedFiles() const;                // throws SecretStoreError

    // The password operations by account key, with the lookup and adoption
    // rules shared with the keyring. They never throw.
    SecretReadOutcome readPassword(const QString &account) const;
    bool setPassword(const QString &password, const QString &account) const;
    bool deletePassword(const QString &account) const;

    // Holds the vault store for a sequence of operations (the move between
    // stores). Recursive: the operations above take it again.
    static std::unique_lock<std::recursive_mutex> lockStore();

private:
    QByteArray filePath() const;
    QByteArray validatedDirectory(bool createIfMissing) const;
    void validateVaultStatus(const struct stat &status) const;
    std::optional<QByteArray> readFileData() const;
    std::optional<VaultEnvelope> readEnvelope() const;
    void validate(const SecretSnapshot &snapshot) const;
    void writeAtomically(const QByteArray &bytes) const;
    void cleanupStagedFiles(const QByteArray &folder) const;
    bool isStagedFileName(const QByteArray &name) const;
};
