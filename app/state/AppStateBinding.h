#pragma once

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class CredentialStorage;

// What a state is bound to for its whole life: the account it serves, the
// three settings stores and the services it reads time and secrets from.
// Construction (choosing the account from the registry) fills it; tests build
// one directly around temporary suites.
struct AppStateBinding
{
    AppStateBinding(UserDefaults account, UserDefaults shared, UserDefaults standard, QUuid profileID)
        : accountDefaults(std::move(account))
        , sharedDefaults(std::move(shared))
        , standardDefaults(std::move(standard))
        , accountProfileID(profileID)
    {
    }

    // The account's own suite: per-account settings and view state.
    UserDefaults accountDefaults;
    // Settings shared by every account of the installation; the account's
    // suite itself for a demo account, so demo never touches them.
    UserDefaults sharedDefaults;
    // Installation-wide look and keyboard settings, also under a test profile.
    UserDefaults standardDefaults;

    QUuid accountProfileID;
    std::optional<QString> accountInitializationError;
    bool isStandaloneDemoMode = false;
    bool isDemo = false;

    CredentialStorageMode credentialStorageMode = CredentialStorageMode::keychain;
    // Not owned; null in tests that touch no secret.
    CredentialStorage *credentialStorage = nullptr;
    std::shared_ptr<Clock> clock = Clock::system();
};
