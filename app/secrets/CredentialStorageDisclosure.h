#pragma once

#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"

#include <QString>

// The first-run question of where all accounts keep their secrets, asked
// before anything is read from the keyring (each keyring read may prompt).
// The decision is recorded for the installation under
// "credentialStorageDisclosureVersion", so no later account asks again. The
// account state answers it (CredentialState::completeCredentialStorageDisclosure).
namespace CredentialStorageDisclosure {

inline constexpr qint64 currentVersion = 1;

// Whether a state must show the disclosure before reading secrets: not for a
// demo account, only while the keyring is in force, only for an account with
// a user name, and only until the installation recorded a choice.
bool isRequired(bool isDemo, CredentialStorageMode mode, const QString &username, const UserDefaults &preferences);

} // namespace CredentialStorageDisclosure
