#include "state/AppStateFactory.h"

#include "accounts/AccountJournalRecovery.h"
#include "accounts/MailAccountRegistry.h"
#include "secrets/CredentialStorage.h"
#include "state/AppState.h"
#include "state/FallbackAccount.h"
#include "state/LegacyDefaultsMigration.h"
#include "state/StateLogging.h"
#include "store/FileSystemError.h"

#include <QDir>

namespace {

const QString kDefaultExchangeVersion = QStringLiteral("Exchange2013_SP1");
const QString kAutomatic = QStringLiteral("Automatic");

// The empty account a first launch starts from (onboarding fills it in).
MailAccountProfile createPlaceholderProfile(MailAccountRegistry &registry)
{
    return registry.create(QUuid::createUuid(), QString(), QString(), kDefaultExchangeVersion, kAutomatic, false,
                           std::nullopt, std::nullopt, true);
}

struct ChosenAccount
{
    MailAccountProfile profile;
    UserDefaults defaults;
    MailAccountPaths paths;
};

// Steps that may throw, as one scope: the first failure ends it.
ChosenAccount chooseAccount(MailAccountRegistry &registry, const std::optional<QUuid> &accountID, bool demo)
{
    registry.bootstrap(demo);
    if (!demo) {
        if (!registry.activeProfile())
            createPlaceholderProfile(registry);
        try {
            registry.provisionBundledDemoAccountIfNeeded();
        } catch (const std::exception &error) {
            // The demo account is a convenience; the user's account still opens.
            qCWarning(lcState) << "the bundled demo account could not be provisioned:" << error.what();
        }
    }
    if (accountID)
        registry.setActive(*accountID);
    const MailAccountProfile profile = registry.activeProfile() ? *registry.activeProfile()
                                                                : createPlaceholderProfile(registry);
    UserDefaults defaults = registry.preferences(profile);
    return ChosenAccount{profile, defaults, registry.paths(profile)};
}

QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MailAccountRegistryError &error) {
        return error.localizedDescription();
    } catch (const FileSystemError &error) {
        return error.localizedDescription();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

std::optional<UserDefaults> openSuite(const AppStateEnvironment &environment, const QString &name)
{
    return environment.suites ? environment.suites->open(name) : std::nullopt;
}

// The settings all accounts of the installation share.
UserDefaults sharedDefaultsOutsideDemo(const AppStateEnvironment &environment)
{
    if (const std::optional<QString> name = environment.launch.testProfileSuiteName()) {
        if (std::optional<UserDefaults> suite = openSuite(environment, *name))
            return *suite;
        qCWarning(lcState) << "the test profile's shared settings cannot be opened:" << *name;
    }
    return environment.standardDefaults;
}

std::optional<QString> runRecoveries(MailAccountRegistry &registry, CredentialStorage *storage,
                                     const MailAccountProfile &profile, CredentialStorageMode mode,
                                     bool recoverGraphRegistrationTransition)
{
    if (!storage)
        return std::nullopt;
    const AccountJournalRecovery::SecretDeletion deletion = AccountJournalRecovery::deletionThrough(*storage);
    if (const auto failure = AccountJournalRecovery::recoverInterruptedAccountCredentialCreations(registry, deletion))
        return failure->message;
    if (!recoverGraphRegistrationTransition)
        return std::nullopt;
    if (const auto failure
        = AccountJournalRecovery::recoverInterruptedGraphRegistrationTransition(registry, profile.id, mode, deletion))
        return failure->message;
    return std::nullopt;
}

} // namespace

AppStateEnvironment AppStateEnvironment::live()
{
    AppStateEnvironment environment;
    environment.registry = &MailAccountRegistry::shared();
    environment.credentialStorage = &CredentialStorage::shared();
    environment.standardDefaults = UserDefaults::standard();
    environment.suites = std::make_shared<PreferenceSuites>(PreferenceSuites::liveDirectory());
    environment.temporaryDirectory = QDir::tempPath();
    environment.launch = AppLaunchOptions::fromProcess();
    return environment;
}

std::unique_ptr<AppState> AppStateFactory::create(const std::optional<QUuid> &accountID,
                                                  bool recoverGraphRegistrationTransition,
                                                  const AppStateEnvironment &environment, QObject *parent)
{
    return std::make_unique<AppState>(bind(accountID, recoverGraphRegistrationTransition, environment), parent);
}

AppStateBinding AppStateFactory::bind(const std::optional<QUuid> &accountID, bool recoverGraphRegistrationTransition,
                                      const AppStateEnvironment &environment)
{
    Q_ASSERT(environment.registry);
    const bool demo = environment.launch.demoModeRequested;

    // Demo and test profiles never pick up the user's old settings.
    if (!demo && !environment.launch.testProfileRoot) {
        QList<UserDefaults> legacySuites;
        for (const QString &name : LegacyDefaultsMigration::suiteNames) {
            if (std::optional<UserDefaults> suite = openSuite(environment, name))
                legacySuites.append(*suite);
        }
        UserDefaults standard = environment.standardDefaults;
        LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(standard, legacySuites);
    }

    MailAccountRegistry &registry = *environment.registry;
    std::optional<ChosenAccount> chosen;
    std::optional<QString> error;
    try {
        chosen = chooseAccount(registry, accountID, demo);
    } catch (...) {
        error = describe(std::current_exception());
        qCWarning(lcState) << "the account could not be opened; continuing with an empty one:" << *error;
        FallbackAccount fallback = FallbackAccount::make(demo, environment.temporaryDirectory);
        UserDefaults defaults = openSuite(environment, FallbackAccount::preferencesSuiteName(fallback.profile.id))
                                    .value_or(environment.standardDefaults);
        chosen = ChosenAccount{fallback.profile, defaults, fallback.paths};
    }

    const bool isDemo = demo || chosen->profile.kind == MailAccountKind::demo;
    CredentialStorage *storage = environment.credentialStorage;
    const CredentialStorageMode mode = storage ? storage->mode(demo) : CredentialStorageMode::keychain;
    if (!isDemo && !error)
        error = runRecoveries(registry, storage, chosen->profile, mode, recoverGraphRegistrationTransition);

    AppStateBinding binding(chosen->defaults, isDemo ? chosen->defaults : sharedDefaultsOutsideDemo(environment),
                            environment.standardDefaults, chosen->profile.id);
    binding.accountPaths = chosen->paths;
    binding.accountInitializationError = error;
    binding.isStandaloneDemoMode = demo;
    binding.isDemo = isDemo;
    binding.credentialStorageMode = mode;
    binding.credentialStorage = storage;
    binding.accountRegistry = &registry;
    binding.languageModels = environment.languageModels;
    binding.localModelRuntime = environment.localModelRuntime;
    binding.clock = environment.clock;
    binding.delayScheduler = environment.delayScheduler;
    binding.sessionServices = environment.sessionServices;
    return binding;
}
