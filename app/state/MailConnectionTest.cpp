#include "state/MailConnectionTest.h"

#include "accounts/MailAccountRegistryError.h"
#include "accounts/MailTransport.h"
#include "accounts/MailTransportFactory.h"
#include "accounts/UnavailableMailOperations.h"
#include "domain/EWSError.h"
#include "domain/Localized.h"
#include "ews/ServerCertificatePins.h"
#include "graph/GraphOAuth.h"
#include "platform/Cancellation.h"
#include "platform/GuardedContinuation.h"
#include "platform/HttpTransport.h"
#include "platform/WorkerFailure.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/MailViewState.h"
#include "state/ServerAddressRules.h"

#include <QtConcurrent/QtConcurrentRun>

const QString MailConnectionTest::demoAccountSentence
    = QStringLiteral("Mail connection tests are disabled for the offline demo account.");

namespace {

// The connection settings an Exchange test ran with; its result applies only
// while the state still has exactly these.
struct ExchangeSnapshot
{
    QString address; // normalised
    QString username;
    QString password;
    QString exchangeVersion;
    QString authMode;
    bool acceptSelfSignedCertificates = false;

    static ExchangeSnapshot of(const AccountConnectionState &connection)
    {
        return {ServerAddressRules::normalizedEWSURL(connection.serverURL()),
                connection.username(),
                connection.password(),
                connection.exchangeVersion(),
                connection.authMode(),
                connection.acceptSelfSignedCertificates()};
    }

    bool operator==(const ExchangeSnapshot &other) const = default;
};

// Asks `client` for the Inbox's information on a worker and lets the
// client's network session go when the request has ended, either way.
QFuture<EWSFolderInfo> fetchInboxOnWorker(std::shared_ptr<MailTransport> client, bool invalidateAfterwards)
{
    return QtConcurrent::run([client = std::move(client), invalidateAfterwards] {
        struct Release
        {
            MailTransport &client;
            bool active;
            ~Release()
            {
                if (active)
                    client.invalidate();
            }
        } release{*client, invalidateAfterwards};
        return client->fetchInboxInfo();
    });
}

} // namespace

MailConnectionTest::MailConnectionTest(AppState &state)
    : m_state(state)
{
}

MailConnectionTest::~MailConnectionTest() = default;

QString MailConnectionTest::successText(const EWSFolderInfo &info)
{
    return QStringLiteral("Mail connection OK - ") + info.displayName + QStringLiteral(": ")
           + QString::number(info.totalCount) + QStringLiteral(" messages, ") + QString::number(info.unreadCount)
           + QStringLiteral(" unread");
}

bool MailConnectionTest::isAuthenticationFailure(std::exception_ptr failure)
{
    failure = WorkerFailure::unwrapped(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const EWSError &error) {
        return error.kind() == EWSError::Kind::signInExpired || error.kind() == EWSError::Kind::authenticationFailed
               || (error.kind() == EWSError::Kind::httpError && error.statusCode() == 401);
    } catch (...) {
        return false;
    }
}

QString MailConnectionTest::describe(std::exception_ptr failure)
{
    failure = WorkerFailure::unwrapped(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const EWSError &error) {
        return error.errorDescription();
    } catch (const GraphOAuth::AuthError &error) {
        return error.errorDescription();
    } catch (const ServerCertificateError &error) {
        return error.errorDescription();
    } catch (const MailAccountRegistryError &error) {
        return error.localizedDescription();
    } catch (const std::exception &error) {
        // HttpTransportError, MailOperationUnavailableError and the
        // cancellation carry fixed sentences.
        return QString::fromUtf8(error.what());
    } catch (...) {
        return localized(QStringLiteral("An unknown error occurred."));
    }
}

QFuture<void> MailConnectionTest::testMailConnection()
{
    AccountConnectionState &connection = m_state.accountConnection();
    if (m_state.isDemo()) {
        const ConnectionStatus failed = ConnectionStatus::failed(localized(demoAccountSentence));
        connection.status.set(failed);
        connection.mailTestStatus.set(failed);
        return QtFuture::makeReadyFuture();
    }
    if (connection.accountTransportKind == MailTransportKind::graph)
        return testGraphConnection();

    // Unlike makeClient, the test does not write the normalised address back.
    const ExchangeSnapshot snapshot = ExchangeSnapshot::of(connection);
    const ConnectionStatus checking = ConnectionStatus::loading(localized(QStringLiteral("Checking EWS mailbox...")));
    connection.status.set(checking);
    connection.mailTestStatus.set(checking);

    std::shared_ptr<MailTransport> client;
    try {
        if (snapshot.address.isEmpty() || snapshot.username.isEmpty() || snapshot.password.isEmpty())
            throw EWSError::notConfigured();
        const QUrl endpoint = AccountConnectionState::secureEndpoint(snapshot.address);
        // A client of its own: the cached transport is neither used nor replaced.
        client = connection.mailTransports().makeEWSClient(connection.exchangeConfiguration(endpoint));
    } catch (...) {
        applyFailure(std::current_exception());
        return QtFuture::makeReadyFuture();
    }

    return fetchInboxOnWorker(std::move(client), true)
        .then(Continuation::host(), Continuation::guarded(this, [this, snapshot](QFuture<EWSFolderInfo> done) {
                  // A setting changed meanwhile: the change already put the
                  // test line back to idle, and this result says nothing
                  // about the new settings.
                  if (!(ExchangeSnapshot::of(m_state.accountConnection()) == snapshot))
                      return;
                  try {
                      applySuccess(done.result(), true);
                  } catch (...) {
                      applyFailure(std::current_exception());
                  }
              }));
}

QFuture<void> MailConnectionTest::testGraphConnection()
{
    AccountConnectionState &connection = m_state.accountConnection();
    const ConnectionStatus checking
        = ConnectionStatus::loading(localized(QStringLiteral("Checking Microsoft 365 mailbox\u2026")));
    connection.status.set(checking);
    connection.mailTestStatus.set(checking);

    std::shared_ptr<MailTransport> client;
    try {
        client = connection.makeGraphClient();
    } catch (...) {
        applyFailure(std::current_exception());
        return QtFuture::makeReadyFuture();
    }
    // The account's own client: it stays in use afterwards.
    return fetchInboxOnWorker(std::move(client), false)
        .then(Continuation::host(), Continuation::guarded(this, [this](QFuture<EWSFolderInfo> done) {
                  try {
                      applySuccess(done.result(), false);
                  } catch (...) {
                      applyFailure(std::current_exception());
                  }
              }));
}

void MailConnectionTest::applySuccess(const EWSFolderInfo &info, bool setInboxInfo)
{
    AccountConnectionState &connection = m_state.accountConnection();
    if (setInboxInfo)
        m_state.mailView().inboxInfo.set(info);
    const ConnectionStatus connected = ConnectionStatus::connected(successText(info));
    connection.status.set(connected);
    connection.mailTestStatus.set(connected);
    connection.authBlocked.set(false);
    if (connection.isConfigured() && connection.hasImported())
        m_state.sessionServices().startAutoSync();
}

void MailConnectionTest::applyFailure(std::exception_ptr failure)
{
    AccountConnectionState &connection = m_state.accountConnection();
    if (isAuthenticationFailure(failure)) {
        // makeClient refuses from now on until a test passes or the password
        // or server address changes.
        connection.authBlocked.set(true);
        m_state.sessionServices().cancelSyncTasks();
    }
    const ConnectionStatus failed = ConnectionStatus::failed(describe(failure));
    connection.status.set(failed);
    connection.mailTestStatus.set(failed);
}
