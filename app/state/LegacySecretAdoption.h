#pragma once

#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"
#include "secrets/SecretReadOutcome.h"

#include <QString>
#include <QStringList>

#include <functional>

class CredentialStorage;

// Before accounts were kept apart, the mailbox password lived under the user
// name itself. Reading the password of a legacy-layout account moves it once
// to the profile's own item; a marker in the account's defaults records that
// the move is over. A store that cannot be asked never leads to a deletion or
// to the marker: the move is tried again at the next read.
namespace LegacySecretAdoption {

inline const QString mailPasswordMarkerKey = QStringLiteral("legacyMailSecretAdopted.v1");

struct Operations
{
    std::function<SecretReadOutcome(const QString &account)> read;
    // True when the secret is stored.
    std::function<bool(const QString &secret, const QString &account)> write;
    // Failures are ignored: the legacy copy is only debris once adopted.
    std::function<void(const QString &account)> remove;
};

// The operations of `storage` in the store of `mode`.
Operations through(CredentialStorage &storage, CredentialStorageMode mode);

// `current` is the outcome of reading `profileAccount`; returns the outcome
// that replaces it. Blocking (secret-store calls).
SecretReadOutcome adopt(const SecretReadOutcome &current, const QString &profileAccount,
                        const QStringList &legacyAccounts, const QString &markerKey, UserDefaults defaults,
                        const Operations &operations);

} // namespace LegacySecretAdoption
