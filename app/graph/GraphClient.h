#pragma once

#include "accounts/UnavailableMailOperations.h"
#include "graph/GraphTokenStore.h"

#include <QUuid>

#include <atomic>
#include <memory>

class HttpTransport;

// The Microsoft Graph (v1.0) client of one account, authorised with the
// bearer token of its token store. Operations block on the network: call
// them on a worker thread.
class GraphClient : public UnavailableMailOperations
{
public:
    // Performs no request. `http` defaults to the network.
    GraphClient(const QUuid &accountID, const QString &username, std::shared_ptr<GraphTokenStore> tokenStore,
                std::shared_ptr<HttpTransport> http = nullptr);
    ~GraphClient() override;

    const QUuid &accountID() const { return m_accountID; }
    const QString &username() const { return m_username; }
    const std::shared_ptr<GraphTokenStore> &tokenStore() const { return m_tokenStore; }

    // The Inbox's name and counts. Throws EWSError (signInExpired, httpError,
    // parseFailure), GraphOAuth::AuthError::notSignedIn without a current
    // access token, or CancellationError after invalidate().
    EWSFolderInfo fetchInboxInfo() override;
    void invalidate() override;
    bool isInvalidated() const { return m_invalidated.load(); }

    // The Graph endpoint of the signed-in user's mailbox.
    static const QString &baseURL(); // "https://graph.microsoft.com/v1.0"

private:
    QUuid m_accountID;
    QString m_username;
    std::shared_ptr<GraphTokenStore> m_tokenStore;
    std::shared_ptr<HttpTransport> m_http;
    std::atomic<bool> m_invalidated{false};
};
