#pragma once

// Mail clients and a Microsoft sign-in that answer from memory, for the tests
// of the client factory, the connection tests and the re-authentication.

#include "accounts/MailTransportFactory.h"
#include "accounts/UnavailableMailOperations.h"
#include "graph/GraphSignIn.h"
#include "platform/Cancellation.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>

#include <atomic>
#include <functional>
#include <mutex>

// Lets a test hold a request until it calls release(), so that it can change
// settings while the request runs.
class RequestGate
{
public:
    std::atomic<bool> hold{false};

    void passThrough()
    {
        if (!hold)
            return;
        ++m_held;
        // Wakes a test waiting for the request to arrive.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        m_gate.acquire();
        --m_held;
    }
    void release() { m_gate.release(); }
    int held() const { return m_held.load(); }

private:
    QSemaphore m_gate;
    std::atomic<int> m_held{0};
};

// An Exchange client standing in for EWSClient: answers the Inbox request
// through `inbox` and counts requests and invalidations.
class InboxMailTransport final : public UnavailableMailOperations
{
public:
    explicit InboxMailTransport(EWSClient::Configuration config = {})
        : configuration(std::move(config))
    {
    }

    EWSFolderInfo fetchInboxInfo() override
    {
        ++fetches;
        gate.passThrough();
        return inbox();
    }
    void invalidate() override { ++invalidations; }

    const EWSClient::Configuration configuration;
    std::function<EWSFolderInfo()> inbox = [] {
        return EWSFolderInfo{QStringLiteral("Inbox"), 12, 3, QStringLiteral("inbox-id"), 0};
    };
    RequestGate gate;
    std::atomic<int> fetches{0};
    std::atomic<int> invalidations{0};
};

// A GraphClient whose Inbox request answers from memory.
class FakeGraphClient final : public GraphClient
{
public:
    using GraphClient::GraphClient;

    EWSFolderInfo fetchInboxInfo() override
    {
        ++fetches;
        gate.passThrough();
        return inbox();
    }
    void invalidate() override { ++invalidations; }

    std::function<EWSFolderInfo()> inbox = [] {
        return EWSFolderInfo{QStringLiteral("Inbox"), 40, 2, QStringLiteral("graph-inbox"), 1};
    };
    RequestGate gate;
    std::atomic<int> fetches{0};
    std::atomic<int> invalidations{0};
};

// Builds the fakes above and keeps what it built. `nextEWSClient` and
// `nextGraphInbox` shape the clients it builds from then on.
class FakeMailTransportFactory final : public MailTransportFactory
{
public:
    std::shared_ptr<MailTransport> makeEWSClient(const EWSClient::Configuration &config) override
    {
        if (nextEWSClient) {
            ewsConfigurations.append(config);
            return nextEWSClient;
        }
        auto client = std::make_shared<InboxMailTransport>(config);
        if (ewsInbox)
            client->inbox = ewsInbox;
        client->gate.hold = holdEWSRequests.load();
        ewsConfigurations.append(config);
        ewsClients.append(client);
        return client;
    }

    std::shared_ptr<GraphClient> makeGraphClient(const QUuid &accountID, const QString &username,
                                                 std::shared_ptr<GraphTokenStore> tokenStore) override
    {
        auto client = std::make_shared<FakeGraphClient>(accountID, username, std::move(tokenStore),
                                                        GraphClient::standardServiceRoot());
        if (graphInbox)
            client->inbox = graphInbox;
        graphClients.append(client);
        return client;
    }

    std::shared_ptr<MailTransport> nextEWSClient;
    std::function<EWSFolderInfo()> ewsInbox;
    std::function<EWSFolderInfo()> graphInbox;
    std::atomic<bool> holdEWSRequests{false};
    QList<EWSClient::Configuration> ewsConfigurations;
    QList<std::shared_ptr<InboxMailTransport>> ewsClients;
    QList<std::shared_ptr<FakeGraphClient>> graphClients;
};

// The Microsoft sign-in window and address lookup, answered by functions of
// the test; records the client IDs it was asked to sign in with and the
// callback links handed to it.
class FakeGraphSignIn final : public GraphSignIn
{
public:
    GraphOAuth::TokenResponse signIn(const QString &clientID, const CancellationToken *cancel) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_signIns.append(clientID);
        }
        gate.passThrough();
        throwIfCancelled(cancel);
        return reply(clientID);
    }

    QString accountAddress(const QString &accessToken) override { return address(accessToken); }

    // Takes every link handed to it.
    bool receiveCallback(const QUrl &url) override
    {
        std::lock_guard lock(m_mutex);
        m_callbacks.append(url);
        return true;
    }

    QStringList signIns() const
    {
        std::lock_guard lock(m_mutex);
        return m_signIns;
    }

    QList<QUrl> callbacks() const
    {
        std::lock_guard lock(m_mutex);
        return m_callbacks;
    }

    std::function<GraphOAuth::TokenResponse(const QString &)> reply = [](const QString &) {
        return GraphOAuth::TokenResponse{QStringLiteral("access-token"), QStringLiteral("refresh-token"), 3600};
    };
    std::function<QString(const QString &)> address = [](const QString &) {
        return QStringLiteral("Ada.Lind@Example.org");
    };
    RequestGate gate;

private:
    mutable std::mutex m_mutex;
    QStringList m_signIns;
    QList<QUrl> m_callbacks;
};
