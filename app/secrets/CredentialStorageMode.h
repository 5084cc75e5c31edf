#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

// Where the installation keeps its secrets: in the system keyring, or in the
// owner-only vault file of the data folder. The raw text is the persisted form.
enum class CredentialStorageMode {
    keychain,
    appData,
};

QString toRaw(CredentialStorageMode mode);
template<>
std::optional<CredentialStorageMode> fromRaw<CredentialStorageMode>(const QString &raw);

// Every mode, in declaration order (the order a list of choices shows).
QList<CredentialStorageMode> allCredentialStorageModes();
