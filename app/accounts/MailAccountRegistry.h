#pragma once

#include "accounts/AccountCredentialCreationJournal.h"
#include "accounts/GraphRegistrationTransitionJournal.h"
#include "accounts/MailAccountPaths.h"
#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistryError.h"
#include "accounts/MailAccountRemoval.h"
#include "accounts/PersistedRegistry.h"
#include "accounts/PreferenceSuites.h"
#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageMode.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The one place that knows which mail accounts exist and which one is active.
//
// The account list is one versioned JSON record in the registry's preferences
// ("mailAccountRegistry.v1"); every change is validated as a whole before it
// is written, and the observable `profiles` and `activeProfile` follow the
// saved record. Beside it live the two recovery journals that make changes
// spanning the secret store and the registry safe against a crash.
//
// Main thread only; no lock of its own. Throws MailAccountRegistryError unless
// a file-system error (FileSystemError) is named.
class MailAccountRegistry : public QObject
{
    Q_OBJECT
public:
    enum class BootstrapMode { normal, demo };

    static const QString registryKey;                      // "mailAccountRegistry.v1"
    static const QString credentialCreationsKey;           // "mailAccountCredentialCreations.v1"
    static const QString graphRegistrationTransitionsKey;  // "mailAccountGraphRegistrationTransitions.v1"
    static const QString bundledDemoProvisionedKey;        // "mailAccountBundledDemoProvisioned.v1"
    static const QString legacyGraphClientIDKey;           // "graphClientID"
    static const QString legacyPreferencesSeededKey;       // "mailAccountLegacyPreferencesSeeded.v1"
    static const QString productionSuitePrefix;            // "de.quorvex.mail.account"
    // The 70 per-account settings of the single-account versions, in order.
    static const QStringList legacyAccountPreferenceKeys;

    struct Configuration
    {
        // Where the record, the journals and the registry's markers live.
        UserDefaults registryDefaults;
        // Searched in order for the single-account settings; when absent:
        // registryDefaults, then the suites "QuorvexMail" and "Brenvo".
        std::optional<QList<UserDefaults>> legacyDefaults;
        std::shared_ptr<PreferenceSuites> suites;
        // The folder that holds "QuorvexMail"; the user's data folder when absent.
        std::optional<QString> applicationSupportDirectory;
        // The folder that holds the per-run demo folder; the system's when absent.
        std::optional<QString> temporaryDirectory;
        QString preferencesSuitePrefix = productionSuitePrefix;
    };

    // Durable steps after which a test may stop an operation, as a crash would.
    enum class Checkpoint {
        profileFolderMade,
        registryCommitted,
        legacyGraphClientIDRemoved,
        legacyPreferencesSeeded,
        removedAccountPreferencesDropped,
        journalWritten,
    };
    using CheckpointHook = std::function<void(Checkpoint)>;

    // Where the shared instance looks for its files.
    struct Environment
    {
        std::optional<QString> testProfileRoot; // QUORVEX_TEST_PROFILE_ROOT, standardised
        QString suitesDirectory;
        QString applicationSupportDirectory;
        QString temporaryDirectory;
    };

    explicit MailAccountRegistry(Configuration configuration, QObject *parent = nullptr);
    ~MailAccountRegistry() override;

    // The process-wide registry, created on first use from the live environment.
    static MailAccountRegistry &shared();
    static Environment liveEnvironment();
    // The registry of an environment. Under a test profile it uses the
    // profile's own suite and folders; when that suite cannot be opened, the
    // registry refuses to open (bootstrap throws preferencesUnavailable with
    // the suite's name) rather than fall back to the user's real accounts.
    static std::unique_ptr<MailAccountRegistry> make(const Environment &environment);

    // --- Opening (bootstrap) ---------------------------------------------

    // Opens the registry in normal or demo mode and returns the active profile.
    // Normal mode reads and validates the saved record, migrates a
    // single-account installation, adopts the earlier client-ID setting and
    // writes the record back. Demo mode holds one unsaved demo profile.
    std::optional<MailAccountProfile> bootstrap(bool isDemo);
    std::optional<BootstrapMode> bootstrapMode() const { return m_bootstrapMode; }

    // --- Observable state ------------------------------------------------

    const QList<MailAccountProfile> &profiles() const { return m_profiles; }
    const std::optional<MailAccountProfile> &activeProfile() const { return m_activeProfile; }
    // The first registered profile with this id (none before bootstrap).
    std::optional<MailAccountProfile> profile(const QUuid &id) const;

    // --- Changes ---------------------------------------------------------

    // Registers a new isolated account, makes its private folder and returns
    // the stored profile. The new profile becomes active when `makeActive` is
    // set or no profile is active.
    MailAccountProfile create(const QUuid &id, const QString &username, const QString &serverURL,
                              const QString &exchangeVersion, const QString &authMode,
                              bool acceptSelfSignedCertificates, std::optional<MailTransportKind> transport,
                              const std::optional<QString> &graphClientID, bool makeActive);
    // Saves the connection settings of a registered profile; its layout, kind,
    // transport and client ID stay as registered.
    void update(const MailAccountProfile &profile);
    void setActive(const QUuid &id);

    // The per-account preferences and file locations of the registered copy.
    UserDefaults preferences(const MailAccountProfile &profile);
    MailAccountPaths paths(const MailAccountProfile &profile) const;
    QString preferenceSuiteName(const MailAccountProfile &profile) const;
    QString applicationSupportRoot() const { return m_applicationSupportRoot; }
    QString temporaryRoot() const { return m_temporaryRoot; }

    // The registry's rules over a whole saved list (a dry run for callers).
    static void validateProductionState(const PersistedRegistry &record) { ::validateProductionState(record); }

    // --- The bundled demo account ----------------------------------------

    // Gives a production registry its demo account once: returns the
    // registered demo profile, none when one was given before and removed,
    // otherwise a new one (inactive unless no profile is active).
    std::optional<MailAccountProfile> provisionBundledDemoAccountIfNeeded();
    MailAccountProfile createBundledDemoAccount(bool makeActive);
    // Unregisters the demo account and drops its settings; its files stay
    // until the removal's deleteLocalData.
    MailAccountRemoval removeBundledDemoAccount(const QUuid &id);

    // --- Recovery journals -----------------------------------------------

    AccountCredentialCreationJournal beginAccountCredentialCreation(const MailAccountProfile &candidate,
                                                                    CredentialStorageMode storageMode);
    // Whether a saved profile matches the entry (reads only the profile list).
    bool accountCredentialCreationWasCommitted(const AccountCredentialCreationJournal &entry) const;
    void clearAccountCredentialCreation(const QUuid &profileID);
    QList<AccountCredentialCreationJournal> accountCredentialCreationJournals() const;

    void beginGraphRegistrationTransition(const QUuid &profileID, const QString &previousClientID,
                                          const QString &stagedClientID);
    std::optional<GraphRegistrationTransitionJournal> graphRegistrationTransition(const QUuid &profileID) const;
    std::optional<GraphRegistrationRecoveryPlan> graphRegistrationRecoveryPlan(const QUuid &profileID) const;
    void clearGraphRegistrationTransition(const QUuid &profileID);
    QList<GraphRegistrationTransitionJournal> graphRegistrationTransitionJournals() const;

    MailAccountProfile updateGraphClientID(const QUuid &profileID, const QString &clientID);
    // Checks that the active, unconfigured profile may become a Microsoft 365
    // account and returns it converted, unsaved.
    MailAccountProfile preflightGraphOnboardingConversion(const QUuid &id, const QString &username,
                                                          const QString &graphClientID,
                                                          bool discardingDraftEWSFields) const;
    MailAccountProfile convertOnboardingPlaceholderToGraph(const MailAccountProfile &converted);

    // Tests only: called after each durable step; a hook that throws stops the
    // operation there, leaving what a crash at that point would leave.
    void setCheckpointHook(CheckpointHook hook) { m_checkpointHook = std::move(hook); }

signals:
    void profilesChanged();
    void activeProfileChanged();

private:
    MailAccountRegistry(Configuration configuration, MailAccountRegistryError openingFailure);

    void requireNormalMode() const;
    void commit(const PersistedRegistry &record);
    void setProfiles(const QList<MailAccountProfile> &profiles);
    void setActiveProfile(const std::optional<MailAccountProfile> &profile);
    const MailAccountProfile &registeredProfile(const QUuid &id) const;
    std::optional<qsizetype> indexOf(const QUuid &id) const;
    UserDefaults preferenceStore(const MailAccountProfile &profile);
    std::optional<QUuid> activeProfileID() const;
    void checkpoint(Checkpoint step) const;
    void removeLegacyGraphClientID();

    // Single-account migration.
    std::optional<QJsonValue> legacyValue(const QString &key) const;
    bool hasLegacyAccountOrDatabase() const;
    MailAccountProfile makeLegacyProfile() const;
    void seedLegacyPreferences(const MailAccountProfile &profile);

    void writeJournal(const QString &key, const QByteArray &bytes, bool empty);

    UserDefaults m_registryDefaults;
    QList<UserDefaults> m_legacyDefaults;
    std::shared_ptr<PreferenceSuites> m_suites;
    QString m_applicationSupportRoot;
    QString m_temporaryRoot;
    QString m_preferencesSuitePrefix;
    QString m_demoPreferencesSuiteName;
    QHash<QUuid, UserDefaults> m_preferenceStores;
    std::optional<BootstrapMode> m_bootstrapMode;
    QList<MailAccountProfile> m_profiles;
    std::optional<MailAccountProfile> m_activeProfile;
    std::optional<MailAccountRegistryError> m_openingFailure;
    CheckpointHook m_checkpointHook;
};
