#pragma once

#include "accounts/MailAccountKinds.h"
#include "domain/ConnectionStatus.h"
#include "ews/EWSClient.h"
#include "state/ObservableProperty.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class EWSClient;
class GraphTokenStore;
class MailTransport;
class MailTransportFactory;
class ServerCertificatePins;

// The connection settings of the account's mailbox (server address, user
// name, password, Exchange version, authentication mode, self-signed
// certificates), what writing mail uses (sender name, signature, send
// countdown) and the account's status lines.
//
// The five profile settings are saved to the account registry and mirrored in
// the account defaults on every assignment, also of an unchanged value; a
// registry that refuses the save puts the saved values back. The password is
// kept in the secret store. A real change of anything that shapes a
// connection drops the cached mail client.
class AccountConnectionState : public QObject
{
    Q_OBJECT
public:
    explicit AccountConnectionState(AppState &state);
    ~AccountConnectionState() override;

    void restore();

    ObservableProperty<QString> serverURL;
    ObservableProperty<QString> username;
    ObservableProperty<QString> password;
    ObservableProperty<QString> exchangeVersion{QStringLiteral("Exchange2013_SP1")};
    ObservableProperty<QString> authMode{QStringLiteral("Automatic")};
    ObservableProperty<bool> acceptSelfSignedCertificates{false};
    ObservableProperty<QString> senderDisplayName;
    ObservableProperty<QString> mailSignature;
    ObservableProperty<int> sendCountdownSeconds{10};
    // The server rejected the credentials; cleared by a real change of server
    // address, user name or password and by a passed connection test.
    ObservableProperty<bool> authBlocked{false};

    // The account's status line: synchronisation and the result sentences of
    // account, password and secret-store operations.
    ObservableProperty<ConnectionStatus> status;
    // The mail connection test of the settings page.
    ObservableProperty<ConnectionStatus> mailTestStatus;
    // The local store already holds mail.
    ObservableProperty<bool> hasImported{false};

    // True only while a refused profile save puts the saved values back.
    bool isRestoringMailAccountProfile = false;
    // The Exchange client the client factory reuses while the configuration
    // it was built from (cachedEWSSignature) is unchanged.
    std::shared_ptr<MailTransport> cachedEWSClient;
    QString cachedEWSSignature;

    // Fixed for the life of the state, from the account's profile.
    MailTransportKind accountTransportKind = MailTransportKind::ews;
    std::optional<QString> accountGraphClientID;

    // The values of exchangeVersion and authMode accepted at construction.
    static const QStringList exchangeVersions;
    static const QStringList authModes;
    // The mailbox and sender of demo accounts (fictitious).
    static const QString demoMailboxAddress;
    static const QString demoSenderName;

    // Account-defaults keys.
    static const QString serverURLKey;
    static const QString usernameKey;
    static const QString exchangeVersionKey;
    static const QString authModeKey;
    static const QString acceptSelfSignedKey;
    static const QString senderDisplayNameKey;
    static const QString mailSignatureKey;
    static const QString sendCountdownSecondsKey;
    static const QString authBlockedKey;

    // Graph: a user name and a client id. Exchange: server address, user name
    // and password. Nothing is trimmed.
    bool isConfigured() const;
    // The name put on outgoing mail: the sender name, else the computer
    // user's full name, else a name read from the address's local part.
    QString effectiveSenderName() const;

    // The account's mail transport. Synchronous, no request. Throws
    // CancellationError once the session ended, EWSError::notConfigured for
    // the demo account or an unconfigured one, EWSError::authSuspended while
    // the sign-in is blocked (unless `ignoringAuthBlock`),
    // EWSError::invalidURL for an address that is not a secure URL with a
    // host, and GraphOAuth::AuthError::clientNotConfigured. One client is
    // kept and handed out again while its configuration signature is
    // unchanged; a changed signature invalidates it and builds a new one.
    std::shared_ptr<MailTransport> makeClient(bool ignoringAuthBlock = false);
    // The Microsoft 365 client (also for the connection test and the
    // re-authentication); same caching as makeClient. Takes the token store a
    // failed switch retained (AccountSwitching::retainedGraphTokenStore) when
    // its client ID matches, and drops it in any case.
    std::shared_ptr<MailTransport> makeGraphClient();

    // The configuration signatures: fields joined by U+001F.
    static QString exchangeSignature(const QString &normalizedURL, const QString &username, const QString &password,
                                     const QString &exchangeVersion, const QString &authMode,
                                     bool acceptSelfSignedCertificates);
    static QString graphSignature(const QUuid &accountID, const QString &username, const QString &clientID);
    // The Exchange configuration for `endpoint` and the current settings,
    // pinned under the account's lower-case id.
    EWSClient::Configuration exchangeConfiguration(const QUrl &endpoint) const;
    // The endpoint of a normalised address: a secure URL with a host;
    // otherwise throws EWSError::invalidURL (user information left out of
    // its text).
    static QUrl secureEndpoint(const QString &normalizedURL);
    // A token store of this account for `clientID` in the current storage mode.
    std::shared_ptr<GraphTokenStore> makeGraphTokenStore(const QString &clientID) const;

    MailTransportFactory &mailTransports() const;
    ServerCertificatePins &certificatePins() const;

    // Saves the five profile settings to the registry and the account
    // defaults; on a refusal puts the saved values back and reports the
    // registry's sentence. True when saved (always for a demo account).
    bool persistMailAccountProfile();
    // Writes or deletes the password in the secret store.
    void persistCurrentPassword();
    // Drops the cached mail client and an unfinished connection test.
    void mailTransportSettingsDidChange();

signals:
    // The trimmed, lower-cased user name changed: mailbox-bound caches of
    // other features (inbox information, reply template suggestions) empty
    // themselves.
    void mailboxIdentityChanged();

private:
    void installProfileHandler(ObservableProperty<QString> &property);
    void onUsernameChanged(const QString &previous);
    void resetMailboxIdentity();

    std::shared_ptr<ServerCertificatePins> sharedCertificatePins() const;

    AppState &m_state;
    mutable std::shared_ptr<MailTransportFactory> m_mailTransports;
    mutable std::shared_ptr<ServerCertificatePins> m_certificatePins;
};
