#include "graph/GraphClient.h"

#include "domain/EWSError.h"
#include "graph/GraphHttp.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

GraphClient::GraphClient(const QUuid &accountID, const QString &username, std::shared_ptr<GraphTokenStore> tokenStore,
                         std::shared_ptr<HttpTransport> http)
    : m_accountID(accountID)
    , m_username(username)
    , m_tokenStore(std::move(tokenStore))
    , m_http(http ? std::move(http) : HttpTransport::network())
{
}

GraphClient::~GraphClient() = default;

const QString &GraphClient::baseURL()
{
    static const QString url = QStringLiteral("https://graph.microsoft.com/v1.0");
    return url;
}

EWSFolderInfo GraphClient::fetchInboxInfo()
{
    if (m_invalidated.load())
        throw CancellationError();
    const std::optional<QString> token = m_tokenStore ? m_tokenStore->currentAccessToken() : std::nullopt;
    if (!token)
        throw GraphOAuth::AuthError::notSignedIn();
    const QJsonObject folder = GraphHttp::getObject(*m_http, QStringLiteral("/me/mailFolders/inbox"), *token);
    const QJsonValue id = folder.value(QStringLiteral("id"));
    if (!id.isString())
        throw EWSError::parseFailure(QStringLiteral("the Inbox has no identifier"));
    EWSFolderInfo info;
    info.folderId = id.toString();
    info.displayName = folder.value(QStringLiteral("displayName")).toString();
    info.totalCount = folder.value(QStringLiteral("totalItemCount")).toInteger();
    info.unreadCount = folder.value(QStringLiteral("unreadItemCount")).toInteger();
    info.childFolderCount = folder.value(QStringLiteral("childFolderCount")).toInteger();
    return info;
}

void GraphClient::invalidate()
{
    m_invalidated.store(true);
}
