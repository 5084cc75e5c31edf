#include "secrets/CredentialStorageDisclosure.h"

#include "secrets/CredentialStorage.h"

namespace CredentialStorageDisclosure {

bool isRequired(bool isDemo, CredentialStorageMode mode, const QString &username, const UserDefaults &preferences)
{
    if (isDemo || mode != CredentialStorageMode::keychain || username.isEmpty())
        return false;
    return preferences.integer(CredentialStorage::disclosureVersionKey).value_or(0) < currentVersion;
}

} // namespace CredentialStorageDisclosure
