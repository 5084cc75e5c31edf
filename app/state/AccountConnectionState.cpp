#include "state/AccountConnectionState.h"

#include "accounts/MailAccountRegistry.h"
#include "accounts/MailTransport.h"
#include "accounts/MailTransportFactory.h"
#include "domain/EWSError.h"
#include "domain/Localized.h"
#include "ews/ServerCertificatePins.h"
#include "graph/GraphOAuth.h"
#include "graph/GraphTokenStore.h"
#include "mail/TemplateEngine.h"
#include "platform/Cancellation.h"
#include "secrets/CredentialStorage.h"
#include "secrets/CredentialStorageDisclosure.h"
#include "state/AccountSessionState.h"
#include "state/AccountSwitching.h"
#include "state/AppState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/CredentialState.h"
#include "state/LegacySecretAdoption.h"
#include "state/MessageSummaryState.h"
#include "state/ServerAddressRules.h"
#include "state/StatePersistence.h"

#include <cmath>

#include <pwd.h>
#include <unistd.h>

#include <vector>

const QStringList AccountConnectionState::exchangeVersions{QStringLiteral("Exchange2013_SP1"),
                                                           QStringLiteral("Exchange2013"),
                                                           QStringLiteral("Exchange2010_SP2")};
const QStringList AccountConnectionState::authModes{QStringLiteral("Basic"), QStringLiteral("Automatic")};
const QString AccountConnectionState::demoMailboxAddress = QStringLiteral("alex.morgan@example.com");
const QString AccountConnectionState::demoSenderName = QStringLiteral("Alex Morgan");

const QString AccountConnectionState::serverURLKey = QStringLiteral("serverURL");
const QString AccountConnectionState::usernameKey = QStringLiteral("username");
const QString AccountConnectionState::exchangeVersionKey = QStringLiteral("exchangeVersion");
const QString AccountConnectionState::authModeKey = QStringLiteral("authMode");
const QString AccountConnectionState::acceptSelfSignedKey = QStringLiteral("acceptSelfSigned");
const QString AccountConnectionState::senderDisplayNameKey = QStringLiteral("senderDisplayName");
const QString AccountConnectionState::mailSignatureKey = QStringLiteral("mailSignature");
const QString AccountConnectionState::sendCountdownSecondsKey = QStringLiteral("sendCountdownSeconds");
const QString AccountConnectionState::authBlockedKey = QStringLiteral("authBlocked");

namespace {

const QString kDefaultExchangeVersion = QStringLiteral("Exchange2013_SP1");
const QString kAutomatic = QStringLiteral("Automatic");

// The full name of the computer's user (the first field of the account's
// comment), empty when the system has none.
QString systemUserFullName()
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return QString();
    return QString::fromLocal8Bit(found->pw_gecos).section(u',', 0, 0);
}

} // namespace

AccountConnectionState::AccountConnectionState(AppState &state)
    : m_state(state)
{
    serverURL.setChangeHandler([this](const QString &previous) {
        if (isRestoringMailAccountProfile || !persistMailAccountProfile())
            return;
        if (serverURL() != previous) {
            authBlocked.set(false);
            mailTransportSettingsDidChange();
        }
    });
    username.setChangeHandler([this](const QString &previous) { onUsernameChanged(previous); });
    for (ObservableProperty<QString> *property : {&exchangeVersion, &authMode})
        installProfileHandler(*property);
    acceptSelfSignedCertificates.setChangeHandler([this](const bool &previous) {
        if (isRestoringMailAccountProfile || !persistMailAccountProfile())
            return;
        if (acceptSelfSignedCertificates() != previous)
            mailTransportSettingsDidChange();
    });
    password.setChangeHandler([this](const QString &previous) {
        if (!m_state.credentials().isLoadingStoredSecrets && !m_state.isDemo())
            persistCurrentPassword();
        if (password() != previous) {
            authBlocked.set(false);
            mailTransportSettingsDidChange();
        }
    });

    StatePersistence::persist(senderDisplayName, m_state.accountDefaults(), senderDisplayNameKey);
    StatePersistence::persist(mailSignature, m_state.accountDefaults(), mailSignatureKey);
    StatePersistence::persist(sendCountdownSeconds, m_state.accountDefaults(), sendCountdownSecondsKey);
    StatePersistence::persist(authBlocked, m_state.accountDefaults(), authBlockedKey);
}

AccountConnectionState::~AccountConnectionState() = default;

void AccountConnectionState::installProfileHandler(ObservableProperty<QString> &property)
{
    property.setChangeHandler([this, &property](const QString &previous) {
        if (isRestoringMailAccountProfile || !persistMailAccountProfile())
            return;
        if (property() != previous)
            mailTransportSettingsDidChange();
    });
}

void AccountConnectionState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    std::optional<MailAccountProfile> profile;
    if (const MailAccountRegistry *registry = m_state.accountRegistry())
        profile = registry->profile(m_state.accountProfileID());
    const MailAccountProfile known = profile.value_or(MailAccountProfile{});

    if (m_state.isDemo()) {
        username.restore(demoMailboxAddress);
        serverURL.restore(QString());
    } else {
        username.restore(known.username);
        serverURL.restore(known.serverURL);
    }
    exchangeVersion.restore(exchangeVersions.contains(known.exchangeVersion) ? known.exchangeVersion
                                                                             : kDefaultExchangeVersion);
    if (known.username.isEmpty() && known.serverURL.isEmpty())
        authMode.restore(kAutomatic);
    else
        authMode.restore(authModes.contains(known.authMode) ? known.authMode : kAutomatic);
    acceptSelfSignedCertificates.restore(known.acceptSelfSignedCertificates);
    accountTransportKind = known.transportKind();
    accountGraphClientID = known.graphClientID;

    senderDisplayName.restore(defaults.string(senderDisplayNameKey).value_or(QString()));
    mailSignature.restore(defaults.string(mailSignatureKey).value_or(QString()));
    const std::optional<double> countdown = defaults.number(sendCountdownSecondsKey);
    sendCountdownSeconds.restore(countdown && std::isfinite(*countdown) ? static_cast<int>(*countdown) : 10);
    authBlocked.restore(defaults.boolean(authBlockedKey).value_or(false));

    // Each keyring read may prompt, so nothing is read before the user chose
    // where secrets live.
    CredentialStorage *storage = m_state.credentialStorage();
    const bool disclosureRequired
        = storage
          && CredentialStorageDisclosure::isRequired(m_state.isDemo(), m_state.credentialStorageMode(), username(),
                                                     storage->preferences());
    m_state.requiresCredentialStorageDisclosure.restore(disclosureRequired);

    password.restore(QString());
    if (!storage || m_state.isDemo() || disclosureRequired || username().isEmpty()
        || accountTransportKind == MailTransportKind::graph)
        return;
    const QString account = m_state.credentials().mailCredentialAccount();
    SecretReadOutcome outcome = storage->readPassword(account, m_state.credentialStorageMode());
    if (m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy) {
        // Single-account versions kept the password under the user name.
        outcome = LegacySecretAdoption::adopt(outcome, account, {known.username},
                                              LegacySecretAdoption::mailPasswordMarkerKey, m_state.accountDefaults(),
                                              LegacySecretAdoption::through(*storage, m_state.credentialStorageMode()));
    }
    if (outcome.kind == SecretReadOutcome::Kind::found)
        password.restore(outcome.text);
    m_state.credentials().credentialsLocked.restore(outcome.kind == SecretReadOutcome::Kind::unavailable);
}

bool AccountConnectionState::isConfigured() const
{
    if (accountTransportKind == MailTransportKind::graph)
        return !username().isEmpty() && accountGraphClientID.has_value();
    return !serverURL().isEmpty() && !username().isEmpty() && !password().isEmpty();
}

QString AccountConnectionState::effectiveSenderName() const
{
    if (m_state.isDemo())
        return demoSenderName;
    if (const QString name = senderDisplayName().trimmed(); !name.isEmpty())
        return name;
    if (const QString name = systemUserFullName().trimmed(); !name.isEmpty())
        return name;
    return TemplateEngine::ownerName(username()).trimmed();
}

bool AccountConnectionState::persistMailAccountProfile()
{
    if (m_state.isDemo())
        return true;
    MailAccountRegistry *registry = m_state.accountRegistry();
    const std::optional<MailAccountProfile> saved
        = registry ? registry->profile(m_state.accountProfileID()) : std::nullopt;
    if (!saved) {
        status.set(ConnectionStatus::failed(localized(QStringLiteral("Could not find the active mail account profile."))));
        return false;
    }

    MailAccountProfile changed = *saved;
    changed.username = username();
    changed.serverURL = serverURL();
    changed.exchangeVersion = exchangeVersion();
    changed.authMode = authMode();
    changed.acceptSelfSignedCertificates = acceptSelfSignedCertificates();
    try {
        registry->update(changed);
    } catch (const std::exception &error) {
        const auto *registryError = dynamic_cast<const MailAccountRegistryError *>(&error);
        const QString sentence
            = registryError ? registryError->localizedDescription() : QString::fromUtf8(error.what());
        isRestoringMailAccountProfile = true;
        username.set(saved->username);
        serverURL.set(saved->serverURL);
        exchangeVersion.set(saved->exchangeVersion);
        authMode.set(saved->authMode);
        acceptSelfSignedCertificates.set(saved->acceptSelfSignedCertificates);
        isRestoringMailAccountProfile = false;
        status.set(ConnectionStatus::failed(sentence));
        return false;
    }

    UserDefaults defaults = m_state.accountDefaults();
    defaults.setString(serverURLKey, serverURL());
    defaults.setString(usernameKey, username());
    defaults.setString(exchangeVersionKey, exchangeVersion());
    defaults.setString(authModeKey, authMode());
    defaults.setBoolean(acceptSelfSignedKey, acceptSelfSignedCertificates());
    return true;
}

void AccountConnectionState::persistCurrentPassword()
{
    if (m_state.isDemo() || username().isEmpty())
        return;
    CredentialState &credentials = m_state.credentials();
    const bool deleting = password().isEmpty();
    credentials.writeSecret(credentials.mailCredentialAccount(), password(), [this, deleting](bool succeeded) {
        CredentialState &credentials = m_state.credentials();
        const QString place = credentials.storagePlace();
        const QString sentence
            = deleting ? localizedFormat(QStringLiteral("Could not remove the password from %@. The previous saved "
                                                        "password was kept."),
                                         {place})
                       : localizedFormat(QStringLiteral("Could not save the password to %@ — it will not survive a "
                                                        "restart."),
                                         {place});
        credentials.recordSecretWrite(SecretWriteKind::exchangePassword, succeeded, sentence);
    });
}

std::shared_ptr<MailTransport> AccountConnectionState::makeClient(bool ignoringAuthBlock)
{
    // Work started for a session that is being torn down gets no client.
    if (!m_state.accountSessionBoundary().isActive)
        throw CancellationError();
    if (m_state.isDemo() || !isConfigured())
        throw EWSError::notConfigured();
    if (authBlocked() && !ignoringAuthBlock)
        throw EWSError::authSuspended();
    if (accountTransportKind == MailTransportKind::graph)
        return makeGraphClient();

    // The address is checked before it is written back: a malformed address
    // is reported and the stored setting stays as the user typed it.
    const QString normalized = ServerAddressRules::normalizedEWSURL(serverURL());
    const QUrl endpoint = secureEndpoint(normalized);
    if (normalized != serverURL())
        serverURL.set(normalized); // saves the profile; a real change drops the cached client

    const QString signature = exchangeSignature(normalized, username(), password(), exchangeVersion(), authMode(),
                                                acceptSelfSignedCertificates());
    if (cachedEWSClient) {
        if (cachedEWSSignature == signature)
            return cachedEWSClient;
        cachedEWSClient->invalidate();
    }
    std::shared_ptr<MailTransport> client = mailTransports().makeEWSClient(exchangeConfiguration(endpoint));
    cachedEWSClient = client;
    cachedEWSSignature = signature;
    return client;
}

std::shared_ptr<MailTransport> AccountConnectionState::makeGraphClient()
{
    if (!accountGraphClientID)
        throw GraphOAuth::AuthError::clientNotConfigured();
    const QString clientID = *accountGraphClientID;
    const QString signature = graphSignature(m_state.accountProfileID(), username(), clientID);
    if (cachedEWSClient) {
        if (cachedEWSSignature == signature)
            return cachedEWSClient;
        cachedEWSClient->invalidate();
    }

    std::shared_ptr<GraphTokenStore> tokenStore;
    std::optional<RetainedGraphTokenStore> &retained = m_state.accountSwitching().retainedGraphTokenStore;
    if (retained && retained->clientID == clientID)
        tokenStore = retained->tokenStore;
    retained.reset(); // a store kept for another registration is dropped
    if (!tokenStore)
        tokenStore = makeGraphTokenStore(clientID);

    std::shared_ptr<MailTransport> client
        = mailTransports().makeGraphClient(m_state.accountProfileID(), username(), std::move(tokenStore));
    cachedEWSClient = client;
    cachedEWSSignature = signature;
    return client;
}

QString AccountConnectionState::exchangeSignature(const QString &normalizedURL, const QString &username,
                                                  const QString &password, const QString &exchangeVersion,
                                                  const QString &authMode, bool acceptSelfSignedCertificates)
{
    return QStringList{normalizedURL,
                       username,
                       password,
                       exchangeVersion,
                       authMode,
                       acceptSelfSignedCertificates ? QStringLiteral("true") : QStringLiteral("false")}
        .join(QChar(0x1F));
}

QString AccountConnectionState::graphSignature(const QUuid &accountID, const QString &username,
                                               const QString &clientID)
{
    return QStringList{QStringLiteral("graph"), accountID.toString(QUuid::WithoutBraces).toUpper(), username, clientID}
        .join(QChar(0x1F));
}

EWSClient::Configuration AccountConnectionState::exchangeConfiguration(const QUrl &endpoint) const
{
    EWSClient::Configuration config;
    config.endpoint = endpoint;
    config.username = username();
    config.password = password();
    config.exchangeVersion = exchangeVersion();
    config.authMode = authMode();
    config.acceptSelfSignedCertificates = acceptSelfSignedCertificates();
    // Each account keeps its own confirmed server certificate.
    config.certificatePinNamespace = MailAccountNames::lowerCaseID(m_state.accountProfileID());
    return config;
}

QUrl AccountConnectionState::secureEndpoint(const QString &normalizedURL)
{
    const QUrl url(normalizedURL, QUrl::StrictMode);
    // User information in the address would travel as credentials of its own
    // and show in messages; such an address is refused like a malformed one.
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw EWSError::invalidURL(ServerAddressRules::withoutUserInfo(normalizedURL));
    return url;
}

std::shared_ptr<GraphTokenStore> AccountConnectionState::makeGraphTokenStore(const QString &clientID) const
{
    return std::make_shared<GraphTokenStore>(m_state.accountProfileID(), m_state.credentialStorageMode(), clientID,
                                             m_state.credentialStorage(), m_state.sharedClock());
}

MailTransportFactory &AccountConnectionState::mailTransports() const
{
    if (!m_mailTransports) {
        m_mailTransports = m_state.mailTransportFactory();
        if (!m_mailTransports)
            m_mailTransports = MailTransportFactory::network(sharedCertificatePins(), m_state.sharedClock());
    }
    return *m_mailTransports;
}

ServerCertificatePins &AccountConnectionState::certificatePins() const
{
    return *sharedCertificatePins();
}

std::shared_ptr<ServerCertificatePins> AccountConnectionState::sharedCertificatePins() const
{
    if (!m_certificatePins)
        m_certificatePins = std::make_shared<ServerCertificatePins>(m_state.standardDefaults());
    return m_certificatePins;
}

void AccountConnectionState::mailTransportSettingsDidChange()
{
    if (cachedEWSClient)
        cachedEWSClient->invalidate();
    cachedEWSClient.reset();
    cachedEWSSignature.clear();
    if (mailTestStatus().kind() == ConnectionStatus::Kind::loading)
        status.set(ConnectionStatus::idle());
    mailTestStatus.set(ConnectionStatus::idle());
}

void AccountConnectionState::onUsernameChanged(const QString &previous)
{
    if (isRestoringMailAccountProfile || !persistMailAccountProfile())
        return;
    if (username() == previous)
        return;
    mailTransportSettingsDidChange();
    if (MailAccountNames::normalizedUsername(username()) != MailAccountNames::normalizedUsername(previous))
        resetMailboxIdentity();
    authBlocked.set(false);
}

void AccountConnectionState::resetMailboxIdentity()
{
    const QString identity = MailAccountNames::normalizedUsername(username());
    AssistantConsentState &consent = m_state.assistantConsent();
    consent.aiProcessingApproved.set(!identity.isEmpty() && consent.approvedAIMailboxIdentities.contains(identity));
    m_state.assistantSettings().searchQueryVectors.clear();
    consent.clearAssistantConversation();
    m_state.messageSummaries().clearSummaries();
    emit mailboxIdentityChanged();
    consent.cancelBackgroundAIProcessingWithoutWaiting();

    AccountSessionState &session = m_state.accountSession();
    if (!ServerAddressRules::archiveMailboxMatches(session.archiveOwnerMailbox(), username()))
        status.set(ConnectionStatus::failed(session.archiveOwnerMismatchMessage()));
}
