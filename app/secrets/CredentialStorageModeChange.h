#pragma once

#include "secrets/CredentialStorageMigration.h"

#include <QString>

#include <functional>
#include <optional>

// The user's change of where secrets are kept: the guards, the move (or the
// direct setup of a new vault from the secrets held in memory) and the status
// sentence. The state applies the result; the stores and the recorded mode are
// changed here.
namespace CredentialStorageModeChange {

struct Request
{
    CredentialStorageMode target = CredentialStorageMode::keychain;
    // Direct setup: fill a new vault from memory without touching the keyring.
    bool withoutReadingKeychain = false;
    bool isDemo = false;
    // A secret edit whose write failed is still pending; an ordinary move
    // would carry the old value over, so it is refused.
    bool hasFailedSecretWrites = false;
    // The secrets the state holds in memory (the direct setup's content); may
    // throw when they cannot be encoded. An asynchronous change calls it on
    // the storage's worker, so it must capture values, not the state.
    std::function<SecretSnapshot()> inMemorySnapshot;
};

struct Status
{
    enum class Kind { connected, failed };
    Kind kind = Kind::failed;
    QString text;

    bool operator==(const Status &) const = default;
};

struct Result
{
    // The state now uses the target mode.
    bool changed = false;
    // The mode the state holds afterwards (after a failure: the recorded mode
    // resolved again).
    CredentialStorageMode mode = CredentialStorageMode::keychain;
    // The status line to show; nothing leaves it as it is.
    std::optional<Status> status;
    // On success: a direct setup wrote the in-memory values, so the list of
    // failed secret writes and the unavailable-optional-secrets flag clear;
    // after an ordinary move the optional secrets are read again instead.
    bool directSetup = false;
};

// The procedure over explicit store operations. `resolveMode` reads the
// recorded mode again after a failure.
Result run(const Request &request, CredentialStorageMode currentMode,
           const CredentialStorageMigrationOperations &operations,
           const std::function<CredentialStorageMode()> &resolveMode);

} // namespace CredentialStorageModeChange
