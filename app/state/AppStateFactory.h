#pragma once

#include "accounts/PreferenceSuites.h"
#include "ai/LanguageModelService.h"
#include "ai/LocalModelRuntime.h"
#include "platform/Clock.h"
#include "platform/DelayScheduler.h"
#include "platform/UserDefaults.h"
#include "state/AppLaunchOptions.h"
#include "state/AppStateBinding.h"

#include <QUuid>

#include <memory>
#include <optional>

class AppState;
class CredentialStorage;
class MailAccountRegistry;
class QObject;

// Everything a state is built from that lives outside it: the account
// registry, the secret store, the standard settings, the folder of settings
// suites (legacy, test-profile and fallback suites are opened there), the
// temporary folder and the launch options. live() is the running
// application's; tests give temporary ones.
struct AppStateEnvironment
{
    MailAccountRegistry *registry = nullptr;     // not owned
    CredentialStorage *credentialStorage = nullptr; // not owned
    UserDefaults standardDefaults = UserDefaults::standard();
    std::shared_ptr<PreferenceSuites> suites;
    QString temporaryDirectory;
    AppLaunchOptions launch;

    std::shared_ptr<LanguageModelService> languageModels = LanguageModelService::unavailable();
    std::shared_ptr<LocalModelRuntime> localModelRuntime = LocalModelRuntime::unavailable();
    std::shared_ptr<Clock> clock = Clock::system();
    std::shared_ptr<DelayScheduler> delayScheduler = DelayScheduler::system();
    // Shared by every state the environment builds; the application installs
    // its ApplicationSessionServices.
    std::shared_ptr<AccountSessionServices> sessionServices = AccountSessionServices::none();

    static AppStateEnvironment live();
};

// Builds the state of one account: chooses the account in the registry,
// binds the state to its settings suites, paths and secret store, and runs
// the start-up migrations and recoveries, then lets each feature group read
// its settings (AppState's constructor). Synchronous: opens no database and
// starts no task. Never throws: when the registry cannot give an account,
// the state opens an empty fallback account and accountInitializationError
// says why; a recovery that could not finish is reported the same way.
class AppStateFactory
{
public:
    // `accountID` none keeps the registry's active account, a value makes
    // that account active first. `recoverGraphRegistrationTransition` allows
    // finishing an interrupted change of the Microsoft registration (false
    // while the outgoing state still has such a change in progress).
    static std::unique_ptr<AppState> create(const std::optional<QUuid> &accountID,
                                            bool recoverGraphRegistrationTransition,
                                            const AppStateEnvironment &environment, QObject *parent = nullptr);

    // The binding create() builds the state from (with every start-up step
    // that comes before the groups read their settings already run).
    static AppStateBinding bind(const std::optional<QUuid> &accountID, bool recoverGraphRegistrationTransition,
                                const AppStateEnvironment &environment);
};
