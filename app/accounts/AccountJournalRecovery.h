#pragma once

#include "secrets/CredentialStorageMode.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class CredentialStorage;
class MailAccountRegistry;

// Start-up recovery of the two account journals, run when the state of a saved
// account is built (after a normal bootstrap): it finishes what a crash or a
// failed rollback left half done, so that no secret outlives the account it
// was stored for and no saved account loses its secret.
namespace AccountJournalRecovery {

// Why a recovery stopped. The journal entries concerned stay, so the next
// start tries again.
struct Failure
{
    enum class Cause {
        journal,              // a journal or the registry could not be read or written
        secretStore,          // the secret store refused to delete a credential
        registrationMismatch, // the saved Microsoft registration matches neither side of its entry
    };

    Cause cause;
    QString message; // the status sentence; names where the secret lives, never the secret
    // The store that refused, for secretStore.
    std::optional<CredentialStorageMode> storageMode;

    bool operator==(const Failure &other) const = default;
};

// Deletes one secret-store account from one store; true when nothing is left.
using SecretDeletion = std::function<bool(const QString &account, CredentialStorageMode mode)>;
SecretDeletion deletionThrough(CredentialStorage &storage);

// Handles every credential-creation entry in order: an entry whose profile
// reached the registry keeps its secret; any other has its secret deleted
// from the entry's own store. Each handled entry is cleared (a failure to
// clear is ignored: the entry is handled again next time). Stops at the first
// deletion that fails.
std::optional<Failure> recoverInterruptedAccountCredentialCreations(MailAccountRegistry &registry,
                                                                    const SecretDeletion &deleteSecret);

// Finishes or undoes an interrupted change of the account's Microsoft 365
// registration: the staged sign-in is deleted when the profile still names
// the previous client ID, the previous sign-ins when it names the staged one;
// with neither nothing is deleted. Deletions use `storageMode`, the state's
// current mode.
std::optional<Failure> recoverInterruptedGraphRegistrationTransition(MailAccountRegistry &registry,
                                                                     const QUuid &profileID,
                                                                     CredentialStorageMode storageMode,
                                                                     const SecretDeletion &deleteSecret);

} // namespace AccountJournalRecovery
