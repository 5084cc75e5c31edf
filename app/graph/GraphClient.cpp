#include "graph/GraphClient.h"

#include "graph/GraphRecordDecoding.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"

#include <utility>

GraphClient::GraphClient(const QUuid &accountID, const QString &username, std::shared_ptr<GraphTokenStore> tokenStore,
                         const QUrl &serviceRoot, std::shared_ptr<HttpTransport> http, std::shared_ptr<Clock> clock)
    : m_accountID(accountID)
    , m_username(username)
    , m_tokenStore(std::move(tokenStore))
    , m_serviceRoot(serviceRoot)
    , m_http(http ? std::move(http) : HttpTransport::network())
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_budget(m_clock)
{
}

GraphClient::~GraphClient() = default;

const QUrl &GraphClient::standardServiceRoot()
{
    static const QUrl root(QStringLiteral("https://graph.microsoft.com/v1.0"));
    return root;
}

EWSFolderInfo GraphClient::fetchInboxInfo()
{
    const GFolder folder = GraphRecordDecoding::decode<GFolder>(send("GET", QStringLiteral("me/mailFolders/inbox")));
    EWSFolderInfo info;
    info.folderId = folder.id;
    info.displayName = folder.displayName.value_or(QString());
    info.totalCount = folder.totalItemCount.value_or(0);
    info.unreadCount = folder.unreadItemCount.value_or(0);
    info.childFolderCount = folder.childFolderCount.value_or(0);
    return info;
}

void GraphClient::invalidate()
{
    m_invalidation.cancel();
}

void GraphClient::addDetailDiagnostics(const DetailDiagnostics &failures)
{
    std::lock_guard lock(m_detailDiagnosticsMutex);
    m_detailDiagnostics.failedMessageIDs.unite(failures.failedMessageIDs);
    m_detailDiagnostics.failedAttachmentIDs.unite(failures.failedAttachmentIDs);
}

GraphClient::DetailDiagnostics GraphClient::takeDetailDiagnostics()
{
    std::lock_guard lock(m_detailDiagnosticsMutex);
    return std::exchange(m_detailDiagnostics, DetailDiagnostics{});
}
