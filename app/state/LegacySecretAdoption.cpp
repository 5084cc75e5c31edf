#include "state/LegacySecretAdoption.h"

#include "secrets/CredentialStorage.h"

namespace LegacySecretAdoption {

namespace {

void finish(UserDefaults &defaults, const QString &markerKey, const QStringList &legacyAccounts,
            const Operations &operations)
{
    defaults.setBoolean(markerKey, true);
    for (const QString &account : legacyAccounts)
        operations.remove(account);
}

} // namespace

Operations through(CredentialStorage &storage, CredentialStorageMode mode)
{
    Operations operations;
    operations.read = [&storage, mode](const QString &account) { return storage.readPassword(account, mode); };
    operations.write = [&storage, mode](const QString &secret, const QString &account) {
        return storage.setPassword(secret, account, mode);
    };
    operations.remove = [&storage, mode](const QString &account) { storage.deletePassword(account, mode); };
    return operations;
}

SecretReadOutcome adopt(const SecretReadOutcome &current, const QString &profileAccount,
                        const QStringList &legacyAccounts, const QString &markerKey, UserDefaults defaults,
                        const Operations &operations)
{
    if (defaults.boolean(markerKey) == true)
        return current;
    switch (current.kind) {
    case SecretReadOutcome::Kind::found:
        finish(defaults, markerKey, legacyAccounts, operations);
        return current;
    case SecretReadOutcome::Kind::unavailable:
        return current;
    case SecretReadOutcome::Kind::missing:
        break;
    }

    bool incomplete = false;
    for (const QString &account : legacyAccounts) {
        const SecretReadOutcome legacy = operations.read(account);
        if (legacy.kind == SecretReadOutcome::Kind::unavailable) {
            incomplete = true;
            continue;
        }
        if (legacy.kind == SecretReadOutcome::Kind::missing)
            continue;
        // The old copy goes only once the new one is stored.
        if (!operations.write(legacy.text, profileAccount))
            return SecretReadOutcome::unavailable();
        finish(defaults, markerKey, legacyAccounts, operations);
        return legacy;
    }
    if (incomplete)
        return SecretReadOutcome::unavailable();
    defaults.setBoolean(markerKey, true);
    return SecretReadOutcome::missing();
}

} // namespace LegacySecretAdoption
