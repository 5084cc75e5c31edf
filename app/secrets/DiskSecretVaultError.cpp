#include "secrets/DiskSecretVaultError.h"

#include "domain/Localized.h"

DiskSecretVaultError::DiskSecretVaultError(Kind kind, const QString &description)
    : SecretStoreError(description)
    , m_kind(kind)
{
}

DiskSecretVaultError DiskSecretVaultError::unsupportedVersion(qint64 version)
{
    DiskSecretVaultError error(Kind::unsupportedVersion,
                               localizedFormat(QStringLiteral("Credential vault version %@ is not supported."),
                                               {QString::number(version)}));
    error.m_number = version;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::duplicateEntry(const SecretItemID &id)
{
    DiskSecretVaultError error(Kind::duplicateEntry,
                               localized(QStringLiteral("The credential vault contains duplicate entries.")));
    error.m_duplicate = id;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::tooManyEntries(qint64 count)
{
    DiskSecretVaultError error(Kind::tooManyEntries,
                               localized(QStringLiteral("The credential vault contains too many entries.")));
    error.m_number = count;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::fileTooLarge(qint64 size)
{
    DiskSecretVaultError error(Kind::fileTooLarge,
                               localized(QStringLiteral("The credential vault is larger than allowed.")));
    error.m_number = size;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::wrongOwner(quint32 expected, quint32 actual)
{
    DiskSecretVaultError error(Kind::wrongOwner,
                               localized(QStringLiteral("The credential vault is owned by another user.")));
    error.m_expectedOwner = expected;
    error.m_actualOwner = actual;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::insecurePermissions(quint16 permissions)
{
    DiskSecretVaultError error(Kind::insecurePermissions,
                               localized(QStringLiteral("The credential vault permissions are too broad.")));
    error.m_permissions = permissions;
    return error;
}

DiskSecretVaultError DiskSecretVaultError::invalidFileURL()
{
    return {Kind::invalidFileURL, localized(QStringLiteral("The credential vault path is invalid."))};
}

DiskSecretVaultError DiskSecretVaultError::missing()
{
    return {Kind::missing, localized(QStringLiteral("The credential vault is missing."))};
}

DiskSecretVaultError DiskSecretVaultError::corrupt()
{
    return {Kind::corrupt,
            localized(QStringLiteral("The credential vault is damaged or has an unexpected format."))};
}

DiskSecretVaultError DiskSecretVaultError::symbolicLink()
{
    return {Kind::symbolicLink, localized(QStringLiteral("The credential vault path is a symbolic link."))};
}

DiskSecretVaultError DiskSecretVaultError::nonRegularFile()
{
    return {Kind::nonRegularFile, localized(QStringLiteral("The credential vault path is not a regular file."))};
}

DiskSecretVaultError DiskSecretVaultError::invalidAccount()
{
    return {Kind::invalidAccount,
            localized(QStringLiteral("The credential vault contains an invalid account identifier."))};
}

bool operator==(const DiskSecretVaultError &left, const DiskSecretVaultError &right)
{
    return left.m_kind == right.m_kind && left.m_number == right.m_number && left.m_duplicate == right.m_duplicate
           && left.m_expectedOwner == right.m_expectedOwner && left.m_actualOwner == right.m_actualOwner
           && left.m_permissions == right.m_permissions;
}
