#pragma once

#include "domain/EWSError.h"
#include "ews/EWSClient.h"
#include "ews/ServerCertificatePins.h"

#include "EWSTestSupport.h"
#include "FakeClock.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

// An Exchange answer of `status` with `body`, as the server labels SOAP.
inline ScriptedReply xmlReply(int status, const QByteArray &body)
{
    return ScriptedReply::text(status, body, "text/xml; charset=utf-8");
}

inline ScriptedReply xmlReply(const QByteArray &body)
{
    return xmlReply(200, body);
}

// The connection breaks in the middle of the answer: a transient failure
// that the network stack never resends by itself.
inline ScriptedReply brokenAnswer()
{
    ScriptedReply reply = ScriptedReply::text(200, QByteArray(200, ' '), "text/xml");
    reply.cutAfterBodyBytes = 10;
    return reply;
}

// The requests `server` received for `action` from its `from`-th request
// on, in order.
inline QList<RecordedRequest> requestsFor(const LoopbackHttpServer &server, const QByteArray &action,
                                          qsizetype from = 0)
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : server.requests().mid(from)) {
        if (request.soapAction() == action)
            matching.append(request);
    }
    return matching;
}

// The bodies, as sent, of the requests `server` received for `action`.
inline QList<QByteArray> requestBodies(const LoopbackHttpServer &server, const QByteArray &action)
{
    QList<QByteArray> bodies;
    for (const RecordedRequest &request : requestsFor(server, action))
        bodies.append(request.body);
    return bodies;
}

// The actions `server` received from its `from`-th request on, in order.
inline QList<QByteArray> sentActions(const LoopbackHttpServer &server, qsizetype from = 0)
{
    QList<QByteArray> actions;
    for (const RecordedRequest &request : server.requests().mid(from))
        actions.append(request.soapAction());
    return actions;
}

// How many requests `server` received for each action.
inline QHash<QByteArray, int> callsByAction(const LoopbackHttpServer &server)
{
    QHash<QByteArray, int> calls;
    for (const RecordedRequest &request : server.requests())
        ++calls[request.soapAction()];
    return calls;
}

// A TLS Exchange stand-in on 127.0.0.1 whose certificate the account
// confirmed, and clients of it on a fake clock. A fixture names the Exchange
// version and sign-in mode its clients use unless a test gives others.
class EWSLoopbackTest : public TempDirTest
{
protected:
    explicit EWSLoopbackTest(QString exchangeVersion = QStringLiteral("Exchange2013_SP1"),
                             QString authMode = QStringLiteral("Automatic"))
        : m_exchangeVersion(std::move(exchangeVersion))
        , m_authMode(std::move(authMode))
    {
    }

    // One for every stand-in of the test program, since generating a key
    // pair is slow.
    static const TestCertificate &certificate()
    {
        static const TestCertificate shared = TestCertificate::generate();
        return shared;
    }

    // The account of ada@example.org on `exchange`, which accepts its
    // self-signed certificate once confirmed.
    EWSClient::Configuration configuration(const LoopbackHttpServer &exchange) const
    {
        return {QUrl(QString::fromLatin1(exchange.url("/EWS/Exchange.asmx"))),
                QStringLiteral("ada@example.org"),
                QStringLiteral("s3cret"),
                m_exchangeVersion,
                m_authMode,
                true,
                QStringLiteral("account-1")};
    }
    EWSClient::Configuration configuration() const { return configuration(server); }

    // The account's store of confirmed certificates, in the test's folder.
    std::shared_ptr<ServerCertificatePins> certificatePins() const
    {
        return std::make_shared<ServerCertificatePins>(UserDefaults::atPath(path(QStringLiteral("pins.json"))));
    }

    // Confirms certificate() for the server of `config`, as the user does
    // when first asked; false when the store refused.
    static bool confirmCertificate(ServerCertificatePins &pins, const EWSClient::Configuration &config)
    {
        return pins.pin(config.certificatePinNamespace, ServerCertificatePins::serverKey(config.endpoint),
                        certificate().sha256Fingerprint());
    }

    // A client of `config` on the fixture's clock, its certificate confirmed.
    std::unique_ptr<EWSClient> makeClient(EWSClient::Configuration config)
    {
        auto pins = certificatePins();
        EXPECT_TRUE(confirmCertificate(*pins, config));
        auto client = std::make_unique<EWSClient>(std::move(config), pins, nullptr, clock);
        prepareClient(*client);
        return client;
    }
    std::unique_ptr<EWSClient> makeClient() { return makeClient(configuration()); }
    // A client of `exchange` that speaks `exchangeVersion`.
    std::unique_ptr<EWSClient> makeClient(const LoopbackHttpServer &exchange, const QString &exchangeVersion)
    {
        EWSClient::Configuration config = configuration(exchange);
        config.exchangeVersion = exchangeVersion;
        return makeClient(std::move(config));
    }
    std::unique_ptr<EWSClient> makeClient(const QString &exchangeVersion)
    {
        return makeClient(server, exchangeVersion);
    }

    // Settings every client of a fixture has before its test sees it.
    virtual void prepareClient(EWSClient &) {}

    LoopbackHttpServer server{certificate()};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

private:
    QString m_exchangeVersion;
    QString m_authMode;
};
