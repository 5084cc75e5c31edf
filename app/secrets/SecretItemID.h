#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <compare>
#include <optional>

// The generation of item naming a stored secret belongs to. Items of the
// earlier naming are still read, adopted, moved and deleted, but a password
// write never creates one.
enum class SecretNamespace {
    current,
    legacy,
};

QString toRaw(SecretNamespace ns);
template<>
std::optional<SecretNamespace> fromRaw<SecretNamespace>(const QString &raw);

// The identity of one stored secret: its naming generation and the caller's
// account key. Account texts are equal when they are canonically equivalent
// (equal after NFC composition).
struct SecretItemID
{
    SecretNamespace secretNamespace = SecretNamespace::current;
    QString account;

    // The account after canonical composition, in UTF-8: equality, hashing
    // and ordering all look at these bytes (UTF-8 byte order is the order of
    // Unicode scalar values).
    QByteArray canonicalAccount() const;

    friend bool operator==(const SecretItemID &left, const SecretItemID &right);

    // The canonical order: by the namespace's raw text ("current" before
    // "legacy"), then by account in Unicode scalar order after composition.
    friend std::strong_ordering operator<=>(const SecretItemID &left, const SecretItemID &right);

    QJsonObject toJson() const;
    static SecretItemID fromJson(const QJsonObject &object); // throws DecodingError
};

size_t qHash(const SecretItemID &id, size_t seed = 0) noexcept;
