#pragma once

#include "accounts/MailAccountPaths.h"
#include "ai/LanguageModelService.h"
#include "ai/LocalModelRuntime.h"
#include "platform/Clock.h"
#include "platform/DelayScheduler.h"
#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"
#include "state/AccountSessionServices.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class CredentialStorage;
class GraphSignIn;
class MailAccountRegistry;
class MailTransportFactory;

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
    // File locations of the account (database, attachments, classifier
    // models); empty paths in tests that open no store.
    MailAccountPaths accountPaths;
    std::optional<QString> accountInitializationError;
    bool isStandaloneDemoMode = false;
    bool isDemo = false;

    CredentialStorageMode credentialStorageMode = CredentialStorageMode::keychain;
    // Not owned; null in tests that touch no secret.
    CredentialStorage *credentialStorage = nullptr;
    // Not owned: the registry the account was chosen from (its profile gives
    // the connection settings). Null in tests that use no registry.
    MailAccountRegistry *accountRegistry = nullptr;
    // The language-model requests and the local model runtime; until the real
    // ones are installed, stand-ins that send nothing and offer no model.
    std::shared_ptr<LanguageModelService> languageModels = LanguageModelService::unavailable();
    std::shared_ptr<LocalModelRuntime> localModelRuntime = LocalModelRuntime::unavailable();
    // Builds the account's mail clients; null: the network clients.
    std::shared_ptr<MailTransportFactory> mailTransports;
    // The interactive Microsoft sign-in; null: GraphSignIn::standard().
    std::shared_ptr<GraphSignIn> graphSignIn;
    std::shared_ptr<Clock> clock = Clock::system();
    // Pauses before debounced and delayed work; tests move them by hand.
    std::shared_ptr<DelayScheduler> delayScheduler = DelayScheduler::system();
    // The services of other features that a session runs and an account
    // switch stops and resumes (ApplicationSessionServices in the running
    // application); none in tests that install none.
    std::shared_ptr<AccountSessionServices> sessionServices = AccountSessionServices::none();
};
