#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Where an account's files live. The raw texts are the persisted form.
enum class MailAccountStorageLayout {
    legacy,   // directly in the application's data folder (single-account installations)
    isolated, // in the account's own folder under "Accounts"
    demo,     // under the per-run temporary folder; never saved
};

QString toRaw(MailAccountStorageLayout layout);
template<>
std::optional<MailAccountStorageLayout> fromRaw<MailAccountStorageLayout>(const QString &raw);

// Marks a demo profile; real accounts carry no kind.
enum class MailAccountKind {
    demo,
};

QString toRaw(MailAccountKind kind);
template<>
std::optional<MailAccountKind> fromRaw<MailAccountKind>(const QString &raw);

// The protocol an account speaks: Exchange Web Services or Microsoft Graph.
enum class MailTransportKind {
    ews,
    graph,
};

QString toRaw(MailTransportKind kind);
template<>
std::optional<MailTransportKind> fromRaw<MailTransportKind>(const QString &raw);
QList<MailTransportKind> allMailTransportKinds();

inline size_t qHash(MailAccountStorageLayout layout, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(layout), seed);
}

inline size_t qHash(MailAccountKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

inline size_t qHash(MailTransportKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}
