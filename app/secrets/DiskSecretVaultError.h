#pragma once

#include "secrets/SecretItemID.h"
#include "secrets/SecretStoreError.h"

#include <QtGlobal>

// Why the vault file was refused (DiskSecretVault::VaultError). Each case has
// one fixed sentence; the payload is kept for callers and tests, never shown.
class DiskSecretVaultError : public SecretStoreError
{
public:
    enum class Kind {
        unsupportedVersion,
        duplicateEntry,
        tooManyEntries,
        fileTooLarge,
        wrongOwner,
        insecurePermissions,
        invalidFileURL,
        missing,
        corrupt,
        symbolicLink,
        nonRegularFile,
        invalidAccount,
    };

    static DiskSecretVaultError unsupportedVersion(qint64 version);
    static DiskSecretVaultError duplicateEntry(const SecretItemID &id);
    static DiskSecretVaultError tooManyEntries(qint64 count);
    static DiskSecretVaultError fileTooLarge(qint64 size);
    static DiskSecretVaultError wrongOwner(quint32 expected, quint32 actual);
    static DiskSecretVaultError insecurePermissions(quint16 permissions);
    static DiskSecretVaultError invalidFileURL();
    static DiskSecretVaultError missing();
    static DiskSecretVaultError corrupt();
    static DiskSecretVaultError symbolicLink();
    static DiskSecretVaultError nonRegularFile();
    static DiskSecretVaultError invalidAccount();

    Kind kind() const { return m_kind; }
    // The version, entry count or byte size of the first four cases.
    qint64 number() const { return m_number; }
    const SecretItemID &duplicate() const { return m_duplicate; }
    quint32 expectedOwner() const { return m_expectedOwner; }
    quint32 actualOwner() const { return m_actualOwner; }
    quint16 permissions() const { return m_permissions; }

    friend bool operator==(const DiskSecretVaultError &left, const DiskSecretVaultError &right);

private:
    DiskSecretVaultError(Kind kind, const QString &description);

    Kind m_kind;
    qint64 m_number = 0;
    SecretItemID m_duplicate;
    quint32 m_expectedOwner = 0;
    quint32 m_actualOwner = 0;
    quint16 m_permissions = 0;
};
