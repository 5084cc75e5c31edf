#include "accounts/MailAccountRegistry.h"

#include "accounts/AccountsLogging.h"
#include "accounts/GraphClientIDs.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "domain/UuidText.h"
#include "secrets/CredentialStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

const QString MailAccountRegistry::registryKey = QStringLiteral("mailAccountRegistry.v1");
const QString MailAccountRegistry::credentialCreationsKey = QStringLiteral("mailAccountCredentialCreations.v1");
const QString MailAccountRegistry::graphRegistrationTransitionsKey =
    QStringLiteral("mailAccountGraphRegistrationTransitions.v1");
const QString MailAccountRegistry::bundledDemoProvisionedKey = QStringLiteral("mailAccountBundledDemoProvisioned.v1");
const QString MailAccountRegistry::legacyGraphClientIDKey = QStringLiteral("graphClientID");
const QString MailAccountRegistry::legacyPreferencesSeededKey =
    QStringLiteral("mailAccountLegacyPreferencesSeeded.v1");
const QString MailAccountRegistry::productionSuitePrefix = QStringLiteral("de.quorvex.mail.account");

namespace {

const QString kApplicationFolder = QStringLiteral("QuorvexMail");

QString freshUpperCaseUuid()
{
    return UuidText::write(QUuid::createUuid());
}

QString freshLowerCaseUuid()
{
    return MailAccountNames::lowerCaseID(QUuid::createUuid());
}

} // namespace

MailAccountRegistry::MailAccountRegistry(Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_registryDefaults(configuration.registryDefaults)
    , m_suites(configuration.suites ? configuration.suites
                                    : std::make_shared<PreferenceSuites>(PreferenceSuites::liveDirectory()))
    , m_preferencesSuitePrefix(configuration.preferencesSuitePrefix)
{
    if (configuration.legacyDefaults) {
        m_legacyDefaults = *configuration.legacyDefaults;
    } else {
        m_legacyDefaults.append(m_registryDefaults);
        for (const QString &suite : {QStringLiteral("QuorvexMail"), QStringLiteral("Brenvo")}) {
            if (std::optional<UserDefaults> defaults = m_suites->open(suite))
                m_legacyDefaults.append(*defaults);
        }
    }
    const QString dataFolder = configuration.applicationSupportDirectory.value_or(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    m_applicationSupportRoot = QDir::cleanPath(dataFolder + QLatin1Char('/') + kApplicationFolder);
    const QString temporaryFolder = configuration.temporaryDirectory.value_or(QDir::tempPath());
    m_temporaryRoot =
        QDir::cleanPath(temporaryFolder + QStringLiteral("/QuorvexMail-Demo-") + freshUpperCaseUuid());
    m_demoPreferencesSuiteName = m_preferencesSuitePrefix + QStringLiteral(".demo.") + freshLowerCaseUuid();
}

MailAccountRegistry::MailAccountRegistry(Configuration configuration, MailAccountRegistryError openingFailure)
    : MailAccountRegistry(std::move(configuration))
{
    m_openingFailure = std::move(openingFailure);
}

MailAccountRegistry::~MailAccountRegistry() = default;

MailAccountRegistry::Environment MailAccountRegistry::liveEnvironment()
{
    return Environment{
        CredentialStorage::testProfileRoot(),
        PreferenceSuites::liveDirectory(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QDir::tempPath(),
    };
}

std::unique_ptr<MailAccountRegistry> MailAccountRegistry::make(const Environment &environment)
{
    auto suites = std::make_shared<PreferenceSuites>(environment.suitesDirectory);
    if (environment.testProfileRoot) {
        const QString root = *environment.testProfileRoot;
        const QString suiteName = CredentialStorage::testProfileSuiteName(root);
        Configuration configuration{
            UserDefaults::atPath(suites->filePath(suiteName)),
            QList<UserDefaults>{},
            suites,
            root + QStringLiteral("/Application Support"),
            root + QStringLiteral("/tmp"),
            suiteName + QStringLiteral(".account"),
        };
        if (std::optional<UserDefaults> defaults = suites->open(suiteName)) {
            configuration.registryDefaults = *defaults;
            return std::make_unique<MailAccountRegistry>(std::move(configuration));
        }
        // Falling back to the production preferences here would open the
        // user's real accounts inside a test profile.
        qCWarning(lcAccounts) << "the test profile's preferences cannot be opened:" << suiteName;
        return std::unique_ptr<MailAccountRegistry>(new MailAccountRegistry(
            std::move(configuration), MailAccountRegistryError::preferencesUnavailable(suiteName)));
    }
    Configuration configuration{
        UserDefaults::atPath(suites->filePath(QStringLiteral("standard"))),
        std::nullopt,
        suites,
        environment.applicationSupportDirectory,
        environment.temporaryDirectory,
        productionSuitePrefix,
    };
    return std::make_unique<MailAccountRegistry>(std::move(configuration));
}

MailAccountRegistry &MailAccountRegistry::shared()
{
    // Kept for the life of the process; the function-local static makes the
    // first creation thread-safe.
    static MailAccountRegistry *instance = [] {
        MailAccountRegistry *registry = make(liveEnvironment()).release();
        if (QCoreApplication *application = QCoreApplication::instance())
            registry->moveToThread(application->thread());
        return registry;
    }();
    return *instance;
}

// --- Opening -----------------------------------------------------------------

std::optional<MailAccountProfile> MailAccountRegistry::bootstrap(bool isDemo)
{
    if (m_openingFailure)
        throw *m_openingFailure;
    const BootstrapMode requested = isDemo ? BootstrapMode::demo : BootstrapMode::normal;
    if (m_bootstrapMode) {
        if (*m_bootstrapMode == requested)
            return m_activeProfile;
        throw MailAccountRegistryError::alreadyBootstrappedInAnotherMode();
    }

    if (isDemo) {
        MailAccountProfile demo;
        demo.id = QUuid::createUuid();
        demo.exchangeVersion = QStringLiteral("Exchange2013_SP1");
        demo.authMode = QStringLiteral("Automatic");
        demo.storageLayout = MailAccountStorageLayout::demo;
        demo.kind = MailAccountKind::demo;
        setProfiles({demo});
        setActiveProfile(demo);
        m_bootstrapMode = BootstrapMode::demo;
        m_suites->remove(m_demoPreferencesSuiteName);
        return demo;
    }

    PersistedRegistry record;
    if (const std::optional<QByteArray> bytes = m_registryDefaults.data(registryKey)) {
        try {
            record = PersistedRegistry::fromJsonBytes(*bytes);
        } catch (const DecodingError &error) {
            throw MailAccountRegistryError::invalidRegistry(describeDecodingFailure(error));
        }
        if (record.version != PersistedRegistry::currentVersion)
            throw MailAccountRegistryError::unsupportedRegistryVersion(record.version);
    }
    validateProductionState(record);

    if (record.profiles.isEmpty() && hasLegacyAccountOrDatabase()) {
        const MailAccountProfile legacy = makeLegacyProfile();
        record.profiles.append(legacy);
        record.activeProfileID = legacy.id;
        qCInfo(lcAccounts) << "migrating the single-account installation into profile" << legacy.id;
    }

    bool adoptedClientID = false;
    bool hasGraphProfile = false;
    const QString legacyClientID = m_registryDefaults.string(legacyGraphClientIDKey).value_or(QString());
    if (const std::optional<QString> clientID = GraphClientIDs::validated(legacyClientID)) {
        adoptedClientID = true;
        for (MailAccountProfile &profile : record.profiles) {
            if (profile.transport != MailTransportKind::graph)
                continue;
            hasGraphProfile = true;
            if (!profile.graphClientID)
                profile.graphClientID = *clientID;
        }
    }

    commit(record);

    if (adoptedClientID && hasGraphProfile)
        removeLegacyGraphClientID();

    for (const MailAccountProfile &profile : m_profiles) {
        if (profile.storageLayout != MailAccountStorageLayout::legacy)
            continue;
        // The single-account versions left their data folder with the default
        // mode; the database lives in it, so it gets the same owner-only
        // folder as every other account.
        createPrivateProfileDirectory(m_applicationSupportRoot);
        seedLegacyPreferences(profile);
        break;
    }

    m_bootstrapMode = BootstrapMode::normal;
    return m_activeProfile;
}

// --- Saving and the observable state -----------------------------------------

void MailAccountRegistry::commit(const PersistedRegistry &record)
{
    validateProductionState(record);
    const std::optional<QJsonValue> previous = m_registryDefaults.value(registryKey);
    m_registryDefaults.setData(registryKey, record.toJsonBytes());
    if (!m_suites->synchronize(m_registryDefaults)) {
        // The list on disk is still the old one: keep memory and observers
        // with it, so nothing reports an account that a restart would lose.
        if (previous)
            m_registryDefaults.set(registryKey, *previous);
        else
            m_registryDefaults.remove(registryKey);
        qCWarning(lcAccounts) << "the account list could not be saved";
        throw MailAccountRegistryError::preferencesUnavailable(registryKey);
    }
    setProfiles(record.profiles);
    std::optional<MailAccountProfile> active;
    if (record.activeProfileID) {
        for (const MailAccountProfile &profile : m_profiles) {
            if (profile.id == *record.activeProfileID) {
                active = profile;
                break;
            }
        }
    }
    setActiveProfile(active);
    checkpoint(Checkpoint::registryCommitted);
}

void MailAccountRegistry::setProfiles(const QList<MailAccountProfile> &profiles)
{
    if (m_profiles == profiles)
        return;
    m_profiles = profiles;
    emit profilesChanged();
}

void MailAccountRegistry::setActiveProfile(const std::optional<MailAccountProfile> &profile)
{
    if (m_activeProfile == profile)
        return;
    m_activeProfile = profile;
    emit activeProfileChanged();
}

void MailAccountRegistry::checkpoint(Checkpoint step) const
{
    if (m_checkpointHook)
        m_checkpointHook(step);
}

void MailAccountRegistry::removeLegacyGraphClientID()
{
    if (!m_registryDefaults.contains(legacyGraphClientIDKey))
        return;
    m_registryDefaults.remove(legacyGraphClientIDKey);
    checkpoint(Checkpoint::legacyGraphClientIDRemoved);
}

void MailAccountRegistry::requireNormalMode() const
{
    if (!m_bootstrapMode)
        throw MailAccountRegistryError::notBootstrapped();
    if (*m_bootstrapMode == BootstrapMode::demo)
        throw MailAccountRegistryError::demoIsReadOnly();
}

std::optional<qsizetype> MailAccountRegistry::indexOf(const QUuid &id) const
{
    for (qsizetype index = 0; index < m_profiles.size(); ++index) {
        if (m_profiles.at(index).id == id)
            return index;
    }
    return std::nullopt;
}

std::optional<MailAccountProfile> MailAccountRegistry::profile(const QUuid &id) const
{
    if (const std::optional<qsizetype> index = indexOf(id))
        return m_profiles.at(*index);
    return std::nullopt;
}

const MailAccountProfile &MailAccountRegistry::registeredProfile(const QUuid &id) const
{
    if (!m_bootstrapMode)
        throw MailAccountRegistryError::notBootstrapped();
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(id);
    return m_profiles.at(*index);
}

std::optional<QUuid> MailAccountRegistry::activeProfileID() const
{
    if (m_activeProfile)
        return m_activeProfile->id;
    return std::nullopt;
}

// --- Changes -------------------------------------------------------------------

MailAccountProfile MailAccountRegistry::create(const QUuid &id, const QString &username, const QString &serverURL,
                                               const QString &exchangeVersion, const QString &authMode,
                                               bool acceptSelfSignedCertificates,
                                               std::optional<MailTransportKind> transport,
                                               const std::optional<QString> &graphClientID, bool makeActive)
{
    requireNormalMode();
    if (indexOf(id))
        throw MailAccountRegistryError::duplicateProfileID(id);
    const QString normalized = MailAccountNames::normalizedUsername(username);
    if (!normalized.isEmpty()) {
        for (const MailAccountProfile &existing : std::as_const(m_profiles)) {
            if (MailAccountNames::normalizedUsername(existing.username) == normalized)
                throw MailAccountRegistryError::duplicateUsername(username);
        }
    }

    std::optional<QString> clientID;
    if (transport != MailTransportKind::graph) {
        if (graphClientID)
            throw MailAccountRegistryError::invalidRegistry(
                localized(QStringLiteral("An Exchange profile cannot carry a Microsoft Graph client ID.")));
    } else {
        clientID = graphClientID ? GraphClientIDs::validated(*graphClientID) : std::nullopt;
        if (!clientID)
            throw MailAccountRegistryError::invalidRegistry(
                localized(QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID.")));
    }

    MailAccountProfile profile;
    profile.id = id;
    profile.username = username;
    profile.serverURL = serverURL;
    profile.exchangeVersion = exchangeVersion;
    profile.authMode = authMode;
    profile.acceptSelfSignedCertificates = acceptSelfSignedCertificates;
    profile.storageLayout = MailAccountStorageLayout::isolated;
    profile.transport = transport;
    profile.graphClientID = clientID;

    PersistedRegistry candidate;
    candidate.profiles = m_profiles;
    candidate.profiles.append(profile);
    candidate.activeProfileID = (makeActive || !m_activeProfile) ? std::optional<QUuid>(id) : activeProfileID();
    validateProductionState(candidate);

    createPrivateProfileDirectory(MailAccountPaths::make(profile, m_applicationSupportRoot, m_temporaryRoot).rootDirectory);
    checkpoint(Checkpoint::profileFolderMade);
    commit(candidate);
    qCInfo(lcAccounts) << "registered account" << id;

    if (transport == MailTransportKind::graph)
        removeLegacyGraphClientID();
    return profile;
}

void MailAccountRegistry::update(const MailAccountProfile &profile)
{
    requireNormalMode();
    const std::optional<qsizetype> index = indexOf(profile.id);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(profile.id);
    const MailAccountProfile &registered = m_profiles.at(*index);

    MailAccountProfile saved = profile;
    saved.storageLayout = registered.storageLayout;
    saved.kind = registered.kind;
    saved.transport = registered.transport;
    saved.graphClientID = registered.graphClientID;

    const QString normalized = MailAccountNames::normalizedUsername(saved.username);
    if (!normalized.isEmpty()) {
        for (const MailAccountProfile &other : std::as_const(m_profiles)) {
            if (other.id != saved.id && MailAccountNames::normalizedUsername(other.username) == normalized)
                throw MailAccountRegistryError::duplicateUsername(saved.username);
        }
    }

    PersistedRegistry record;
    record.profiles = m_profiles;
    record.profiles[*index] = saved;
    record.activeProfileID = activeProfileID();
    commit(record);
}

void MailAccountRegistry::setActive(const QUuid &id)
{
    if (!m_bootstrapMode)
        throw MailAccountRegistryError::notBootstrapped();
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(id);
    if (*m_bootstrapMode == BootstrapMode::demo) {
        setActiveProfile(m_profiles.at(*index));
        return;
    }
    PersistedRegistry record;
    record.profiles = m_profiles;
    record.activeProfileID = id;
    commit(record);
}

// --- Preferences and paths -------------------------------------------------

QString MailAccountRegistry::preferenceSuiteName(const MailAccountProfile &profile) const
{
    if (profile.storageLayout == MailAccountStorageLayout::demo)
        return m_demoPreferencesSuiteName;
    return m_preferencesSuitePrefix + QLatin1Char('.') + MailAccountNames::lowerCaseID(profile.id);
}

UserDefaults MailAccountRegistry::preferences(const MailAccountProfile &profile)
{
    return preferenceStore(registeredProfile(profile.id));
}

MailAccountPaths MailAccountRegistry::paths(const MailAccountProfile &profile) const
{
    return MailAccountPaths::make(registeredProfile(profile.id), m_applicationSupportRoot, m_temporaryRoot);
}

UserDefaults MailAccountRegistry::preferenceStore(const MailAccountProfile &profile)
{
    const auto cached = m_preferenceStores.constFind(profile.id);
    if (cached != m_preferenceStores.constEnd())
        return *cached;
    const QString suiteName = preferenceSuiteName(profile);
    const std::optional<UserDefaults> defaults = m_suites->open(suiteName);
    if (!defaults)
        throw MailAccountRegistryError::preferencesUnavailable(suiteName);
    m_preferenceStores.insert(profile.id, *defaults);
    return *defaults;
}
