#include "state/CredentialState.h"

#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistry.h"
#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"
#include "secrets/CredentialStorage.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/AssistantSettingsState.h"
#include "state/CollaborationSessionState.h"
#include "state/NavigationState.h"
#include "state/LegacySecretAdoption.h"

#include <QPromise>

CredentialState::CredentialState(AppState &state)
    : m_state(state)
{
    // One thread: the state's reads and writes reach the store in the order
    // they were made, so a re-read never overtakes an earlier write.
    m_secretWorker.setMaxThreadCount(1);
}

CredentialState::~CredentialState()
{
    m_secretWorker.waitForDone();
}

AccountSessionBoundary CredentialState::sessionStamp() const
{
    return m_state.accountSessionBoundary();
}

bool CredentialState::isSessionCurrent(const AccountSessionBoundary &stamp) const
{
    return m_state.isCurrentSession(stamp);
}

QString CredentialState::mailCredentialAccount() const
{
    return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(m_state.accountProfileID());
}

QString CredentialState::storagePlace() const
{
    switch (m_state.credentialStorageMode()) {
    case CredentialStorageMode::appData:
        return localized(QStringLiteral("the Quorvex Lab data folder"));
    case CredentialStorageMode::keychain:
        break;
    }
    return localized(QStringLiteral("the system keyring"));
}

void CredentialState::writeSecret(const QString &account, const QString &value, std::function<void(bool)> done)
{
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage)
        return;
    runSecretWork<bool>(
        [storage, account, value] {
            return value.isEmpty() ? storage->deletePassword(account) : storage->setPassword(value, account);
        },
        [done = std::move(done)](const bool &succeeded) {
            if (done)
                done(succeeded);
        });
}

void CredentialState::recordSecretWrite(SecretWriteKind kind, bool succeeded, const QString &failureSentence)
{
    if (succeeded) {
        failedSecretWrites.remove(kind);
        return;
    }
    failedSecretWrites.insert(kind);
    m_state.accountConnection().status.set(ConnectionStatus::failed(failureSentence));
}

void CredentialState::addOptionalSecret(StoredOptionalSecret &secret)
{
    if (!m_optionalSecrets.contains(&secret))
        m_optionalSecrets.append(&secret);
}

bool CredentialState::holdsOptionalSecret(SecretWriteKind kind) const
{
    for (const StoredOptionalSecret *secret : m_optionalSecrets) {
        if (secret->secretWriteKind() != kind)
            continue;
        try {
            if (secret->inMemorySecret())
                return true;
        } catch (const std::exception &) {
            return true;
        }
    }
    return false;
}

SecretSnapshot CredentialState::inMemoryCredentialSnapshot(const std::optional<QString> &passwordOverride) const
{
    SecretSnapshot snapshot;
    const auto add = [&snapshot](const QString &account, const QByteArray &bytes) {
        snapshot.items.insert_or_assign(SecretItemID{SecretNamespace::current, account}, bytes);
    };
    const AccountConnectionState &connection = m_state.accountConnection();
    const QString password = passwordOverride.value_or(connection.password());
    if (!connection.username().isEmpty() && !password.isEmpty())
        add(mailCredentialAccount(), password.toUtf8());
    if (const auto key = m_state.assistantSettings().inMemorySecret())
        add(key->first, key->second);
    for (const StoredOptionalSecret *secret : m_optionalSecrets) {
        if (const auto item = secret->inMemorySecret())
            add(item->first, item->second);
    }
    return snapshot;
}

QList<StoredOptionalSecret *> CredentialState::optionalSecrets()
{
    QList<StoredOptionalSecret *> secrets{&m_state.assistantSettings()};
    secrets.append(m_optionalSecrets);
    return secrets;
}

QList<StoredOptionalSecret::Read> CredentialState::prepareReads(const QList<StoredOptionalSecret *> &secrets)
{
    QList<StoredOptionalSecret::Read> reads;
    for (StoredOptionalSecret *secret : secrets)
        reads.append(secret->prepareReload());
    return reads;
}

void CredentialState::retryOptionalStoredSecrets()
{
    if (m_state.isDemo())
        return;
    const QList<StoredOptionalSecret::Read> reads = prepareReads(optionalSecrets());

    runSecretWork<QList<StoredOptionalSecret::Apply>>(
        [reads] {
            QList<StoredOptionalSecret::Apply> applies;
            for (const StoredOptionalSecret::Read &read : reads)
                applies.append(read());
            return applies;
        },
        [this](const QList<StoredOptionalSecret::Apply> &applies) {
            bool unavailable = false;
            assignLoaded([&] {
                for (const StoredOptionalSecret::Apply &apply : applies) {
                    if (!apply())
                        unavailable = true;
                }
            });
            optionalSecretsUnavailable.set(unavailable);
            if (!unavailable)
                optionalSecretsReadable();
        });
}

void CredentialState::optionalSecretsReadable()
{
    emit optionalSecretsReloaded();
    // The lab token may be among the secrets just read: the collaboration
    // sync that could not authenticate before can start now.
    if (m_state.collaborationSession().isTeamConfigured())
        m_state.sessionServices().startTeamSync(false);
}

QFuture<void> CredentialState::retryKeychainPassword(bool startSync)
{
    AccountConnectionState &connection = m_state.accountConnection();
    CredentialStorage *storage = m_state.credentialStorage();
    if (m_state.isDemo() || !storage || connection.username().isEmpty())
        return QtFuture::makeReadyFuture();

    // Microsoft 365 accounts keep no mailbox password.
    const bool readsPassword = connection.accountTransportKind != MailTransportKind::graph;
    const bool legacyLayout = m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy;
    const QList<StoredOptionalSecret *> secrets = optionalSecrets();
    const QList<StoredOptionalSecret::Read> reads = prepareReads(secrets);

    struct Reads
    {
        std::optional<SecretReadOutcome> password;
        QList<StoredOptionalSecret::Apply> applies;
    };
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    runSecretWork<Reads>(
        [storage, readsPassword, reads, account = mailCredentialAccount(), defaults = m_state.accountDefaults(),
         legacyAccount = legacyLayout ? std::optional<QString>(connection.username()) : std::nullopt] {
            Reads result;
            if (readsPassword) {
                SecretReadOutcome outcome = storage->readPassword(account);
                if (legacyAccount) {
                    // Single-account versions kept the password under the
                    // user name.
                    outcome = LegacySecretAdoption::adopt(
                        outcome, account, {*legacyAccount}, LegacySecretAdoption::mailPasswordMarkerKey, defaults,
                        LegacySecretAdoption::through(*storage, storage->currentMode()));
                }
                result.password = outcome;
            }
            for (const StoredOptionalSecret::Read &read : reads)
                result.applies.append(read());
            return result;
        },
        [this, startSync, secrets, promise](const Reads &result) {
            bool passwordMissing = false;
            bool locked = false;
            bool optionalUnavailable = false;
            if (result.password) {
                switch (result.password->kind) {
                case SecretReadOutcome::Kind::unavailable:
                    locked = true;
                    break;
                case SecretReadOutcome::Kind::missing:
                    passwordMissing = true;
                    [[fallthrough]];
                case SecretReadOutcome::Kind::found:
                    assignLoaded([&] { m_state.accountConnection().password.set(result.password->text); });
                    failedSecretWrites.remove(SecretWriteKind::exchangePassword);
                    break;
                }
            }
            assignLoaded([&] {
                for (qsizetype index = 0; index < result.applies.size(); ++index) {
                    if (!result.applies.at(index)())
                        optionalUnavailable = true;
                    else if (index < secrets.size())
                        failedSecretWrites.remove(secrets.at(index)->secretWriteKind());
                }
            });
            // Recomputed as a whole: a flag stands only on this run's reads.
            credentialsLocked.set(locked);
            optionalSecretsUnavailable.set(optionalUnavailable);
            if (!optionalUnavailable)
                optionalSecretsReadable();
            if (!locked) {
                if (passwordMissing)
                    m_state.navigation().showSettings.set(true);
                else if (startSync)
                    emit synchronisationRequested();
            }
            promise->finish();
        });
    return promise->future();
}

bool CredentialState::canInitializeAppDataWithoutKeychain() const
{
    if (m_state.accountConnection().hasImported())
        return false;
    if (const MailAccountRegistry *registry = m_state.accountRegistry()) {
        for (const MailAccountProfile &profile : registry->profiles()) {
            if (profile.id == m_state.accountProfileID() || profile.kind
                || profile.storageLayout == MailAccountStorageLayout::demo)
                continue;
            if (!profile.username.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}
