#include "accounts/SecretLocation.h"

#include "domain/Localized.h"

QString secretLocationPhrase(CredentialStorageMode mode)
{
    switch (mode) {
    case CredentialStorageMode::keychain:
        return localized(QStringLiteral("the system keyring"));
    case CredentialStorageMode::appData:
        return localized(QStringLiteral("the Quorvex Lab data folder"));
    }
    Q_UNREACHABLE();
    return QString();
}
