#pragma once

#include "secrets/SecretSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The vault file's JSON form:
//   {"entries":[{"account":…,"data":<base64>,"namespace":…},…],"vaultID":<UUID>,"version":1}
// written with sorted keys and no whitespace, entries in canonical identifier
// order. Reading requires every listed key and ignores unknown ones.
struct VaultEntry
{
    SecretItemID id;
    QByteArray data;
};

struct VaultEnvelope
{
    static constexpr qint64 currentVersion = 1;

    QList<VaultEntry> entries; // in file order
    QString vaultID;           // upper-case UUID text, kept across rewrites
    qint64 version = currentVersion;

    // Throws DiskSecretVaultError::corrupt for anything that is not such an
    // object (bad UTF-8 or JSON, a missing key, an unknown namespace, a bad
    // UUID or Base64 text). Version and entry rules are the vault's checks.
    static VaultEnvelope decode(const QByteArray &bytes);

    // The file bytes of a snapshot under the given vault identifier.
    static QByteArray encode(const QString &vaultID, const SecretSnapshot &snapshot);

    static QString newVaultID();
    // A UUID in its 36-character text form, either letter case.
    static bool isUUIDText(const QString &text);
};
