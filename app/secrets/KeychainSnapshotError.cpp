#include "secrets/KeychainSnapshotError.h"

#include "domain/Localized.h"

KeychainSnapshotError::KeychainSnapshotError(Kind kind, qint32 status, const QString &description)
    : SecretStoreError(description)
    , m_kind(kind)
    , m_status(status)
{
}

KeychainSnapshotError KeychainSnapshotError::keychain(qint32 status)
{
    return {Kind::keychain, status,
            localizedFormat(QStringLiteral("The system keyring operation failed (status %@)."),
                            {QString::number(status)})};
}

KeychainSnapshotError KeychainSnapshotError::malformedResult()
{
    return {Kind::malformedResult, 0,
            localized(QStringLiteral("The system keyring returned an unexpected item format."))};
}

KeychainSnapshotError KeychainSnapshotError::verificationFailed()
{
    return {Kind::verificationFailed, 0,
            localized(QStringLiteral(
                "The saved system keyring items did not match the requested credential snapshot."))};
}
