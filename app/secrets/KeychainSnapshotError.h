#pragma once

#include "secrets/SecretStoreError.h"

#include <QtGlobal>

// Failures of the keyring's whole-store operations (Keychain::SnapshotError).
class KeychainSnapshotError : public SecretStoreError
{
public:
    enum class Kind { keychain, malformedResult, verificationFailed };

    // A call to the keyring failed with this status.
    static KeychainSnapshotError keychain(qint32 status);
    // An item came back without its account or its secret, or twice.
    static KeychainSnapshotError malformedResult();
    // After an install the keyring did not hold what was asked for.
    static KeychainSnapshotError verificationFailed();

    Kind kind() const { return m_kind; }
    qint32 status() const { return m_status; }

    friend bool operator==(const KeychainSnapshotError &left, const KeychainSnapshotError &right)
    {
        return left.m_kind == right.m_kind && (left.m_kind != Kind::keychain || left.m_status == right.m_status);
    }

private:
    KeychainSnapshotError(Kind kind, qint32 status, const QString &description);

    Kind m_kind;
    qint32 m_status;
};
