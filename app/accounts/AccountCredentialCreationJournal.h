#pragma once

#include "accounts/MailAccountKinds.h"
#include "secrets/CredentialStorageMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of the credential-creation journal: written before a new
// account's secret is stored, removed once the registry holds the profile or
// the secret was deleted again. A leftover entry tells the next launch which
// secret to delete.
struct AccountCredentialCreationJournal
{
    QUuid profileID;
    QString normalizedUsername; // trimmed, lower-cased; never empty
    MailTransportKind transport = MailTransportKind::ews;
    std::optional<QString> graphClientID; // present exactly for Graph entries
    QString credentialAccount;            // where the secret is written
    CredentialStorageMode storageMode = CredentialStorageMode::keychain;

    // The secret-store account an entry of these fields must name.
    QString expectedCredentialAccount() const;

    QJsonObject toJson() const;
    static AccountCredentialCreationJournal fromJson(const QJsonObject &object); // throws DecodingError

    bool operator==(const AccountCredentialCreationJournal &other) const = default;
};

// The journal's stored form, a JSON array of entries in order. Reading throws
// DecodingError for bytes of another shape; it does not check the invariants.
namespace AccountCredentialCreationJournals {
QByteArray encode(const QList<AccountCredentialCreationJournal> &entries);
QList<AccountCredentialCreationJournal> decode(const QByteArray &bytes);
// True when ids are unique, user names non-empty, client IDs present exactly
// for Graph entries and canonical, and every account matches its fields.
bool isConsistent(const QList<AccountCredentialCreationJournal> &entries);
} // namespace AccountCredentialCreationJournals
