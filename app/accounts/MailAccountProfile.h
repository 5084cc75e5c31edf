#pragma once

#include "accounts/MailAccountKinds.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One mail account as the account registry keeps it. Equal and hashed over all
// ten fields; an absent optional differs from every present value.
struct MailAccountProfile
{
    QUuid id;
    QString username;  // as entered, not trimmed
    QString serverURL; // the Exchange Web Services endpoint; empty for demo profiles
    QString exchangeVersion;
    QString authMode;
    bool acceptSelfSignedCertificates = false;
    MailAccountStorageLayout storageLayout = MailAccountStorageLayout::isolated;
    std::optional<MailAccountKind> kind;        // present only on demo profiles
    std::optional<MailTransportKind> transport; // absent on profiles saved before the choice existed
    std::optional<QString> graphClientID;       // lower-case canonical UUID, Graph profiles only

    // `transport`, or Exchange when none was recorded.
    MailTransportKind transportKind() const;
    bool isDemoAccount() const;
    // The secret-store account of the mailbox password: "profile:" and the
    // lower-case id.
    QString keychainAccount() const;

    // The JSON object inside the persisted registry: the id in upper case;
    // "kind", "transport" and "graphClientID" left out when absent.
    QJsonObject toJson() const;
    // Throws DecodingError for a missing or mistyped required key or a raw
    // text that names no case.
    static MailAccountProfile fromJson(const QJsonObject &object);

    bool operator==(const MailAccountProfile &other) const = default;
};

size_t qHash(const MailAccountProfile &profile, size_t seed = 0) noexcept;

namespace MailAccountNames {

// The id as folder names, suite names and secret-store accounts write it:
// hyphenated, lower case.
QString lowerCaseID(const QUuid &id);

// A user name as duplicates are compared: trimmed of white space and line
// breaks, lower-cased.
QString normalizedUsername(const QString &username);

} // namespace MailAccountNames
