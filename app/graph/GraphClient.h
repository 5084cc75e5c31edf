#pragma once

#include "accounts/UnavailableMailOperations.h"
#include "ews/EWSMutationBudget.h"
#include "graph/GraphTokenStore.h"
#include "platform/Cancellation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Clock;
class HttpTransport;
struct HttpRequest;
struct HttpResponse;

// The Microsoft Graph (v1.0) client of one account, authorised with the
// bearer token of its token store. Every operation blocks on the network:
// call them on a worker thread, never on the GUI thread. Operations of one
// client may run concurrently.
class GraphClient : public UnavailableMailOperations
{
public:
    // Query items of a request, in order: (name, value), both unencoded.
    using QueryItems = QList<QPair<QString, QString>>;

    // Performs no request. `serviceRoot` is the Graph v1.0 endpoint every
    // relative path is appended to and the only origin the bearer token goes
    // to (standardServiceRoot() in the product). `http` defaults to the
    // network, `clock` (throttling waits, write budget) to the system clock.
    GraphClient(const QUuid &accountID, const QString &username, std::shared_ptr<GraphTokenStore> tokenStore,
                const QUrl &serviceRoot, std::shared_ptr<HttpTransport> http = nullptr,
                std::shared_ptr<Clock> clock = nullptr);
    ~GraphClient() override;

    // "https://graph.microsoft.com/v1.0".
    static const QUrl &standardServiceRoot();

    const QUuid &accountID() const { return m_accountID; }
    const QString &username() const { return m_username; }
    const std::shared_ptr<GraphTokenStore> &tokenStore() const { return m_tokenStore; }
    const QUrl &serviceRoot() const { return m_serviceRoot; }

    // The Inbox's name and counts. Throws EWSError (signInExpired, httpError,
    // parseFailure), a transport error, or CancellationError after
    // invalidate().
    EWSFolderInfo fetchInboxInfo() override;

    // New requests are refused with CancellationError and a throttling wait
    // under way ends; a request already on the wire still delivers its
    // answer. The token store and the write budget are left alone.
    void invalidate() override;
    bool isInvalidated() const { return m_invalidation.isCancelled(); }

    // ---- Requests ----------------------------------------------------------

    // One Graph request: `path` relative to the service root without a leading
    // slash ("me/mailFolders/inbox"), its server identifiers passed through
    // pathSegment(); `query` items encoded in order (no "?" when empty);
    // `jsonBody` sent as application/json; `prefer` values after the fixed
    // IdType="ImmutableId" and outlook.timezone="UTC". A request naming a
    // `mutationAction` is a write: charged to the write budget first (unless
    // `chargesBudget` is false because the caller charged it with
    // consumeMutationBudget()), never repeated after throttling and never
    // resent by the network stack. `ifMatch` is sent as If-Match.
    //
    // Returns the body of a 2xx answer unchanged (possibly empty). A 401 is
    // answered once with a fresh token, a 429 or 503 of a read once after its
    // Retry-After (1 to 15 s); at most one repeat per call. No redirect is
    // followed: a 3xx is an error status like any other. Throws, before
    // anything is sent, EWSError::invalidURL for a path requestURL() refuses
    // and EWSError::mutationLimitExceeded; then signInExpired ("the mailbox
    // rejected the sign-in token" after a second 401, or from mappedToken());
    // httpError (throttling: "Graph throttled the request." with the server's
    // Retry-After as back-off; otherwise the server's error code and message
    // (GraphRecordText::errorDetail) cut to 300 characters, or "HTTP " and the
    // status); a transport error unchanged; CancellationError after
    // invalidate(). Answers are decoded with GraphRecordDecoding.
    QByteArray send(const QByteArray &method, const QString &path, const QueryItems &query = {},
                    const std::optional<QJsonObject> &jsonBody = std::nullopt, const QStringList &prefer = {},
                    const std::optional<QString> &mutationAction = std::nullopt, bool chargesBudget = true,
                    const std::optional<QString> &ifMatch = std::nullopt);

    // A GET of a link the server handed out (@odata.nextLink,
    // @odata.deltaLink), sent exactly as given. Refuses a link canSendBearer()
    // rejects with EWSError::parseFailure("Refusing to send a Graph bearer
    // token to an unsafe URL.") before asking for a token. A 410 throws
    // GraphTransportError::expiredDeltaToken; otherwise answers and errors as
    // send() for a read.
    QByteArray sendAbsolute(const QUrl &url, const QStringList &prefer = {});

    // One request as send() or sendAbsolute() make it, for callers that read
    // the answer themselves (streamed downloads).
    struct Request
    {
        QByteArray method = "GET";
        QUrl url;
        QByteArray jsonBody; // empty: no body
        QStringList prefer;
        std::optional<QString> ifMatch;
        bool isWrite = false;    // never repeated after throttling or resent
        bool isAbsolute = false; // a server link: 410 means an expired delta link
    };
    // Carries out one attempt: the transport's send() by default, or a
    // streamed exchange that hands a 2xx body elsewhere.
    using Exchange = std::function<HttpResponse(const HttpRequest &)>;
    // The retry and answer rules of send() around `exchange`; the write
    // budget is the caller's (consumeMutationBudget()). Returns the 2xx
    // response as the exchange gave it.
    HttpResponse perform(const Request &request, const Exchange &exchange);

    // `path` under the service root with `query`, encoded as send() sends it.
    // Throws EWSError::invalidURL(path) for a path with a "." or ".."
    // segment (an identifier of dots), which would address another resource.
    QUrl requestURL(const QString &path, const QueryItems &query = {}) const;

    // A server identifier (folder, message, attachment, event) as one path
    // segment: every character but A-Z, a-z, 0-9, "-", ".", "_" and "~" is
    // percent-encoded, so "/", "?", "#" and "%" stay inside it.
    static QString pathSegment(const QString &identifier);

    // Turns a link from a Graph answer into a URL that may carry the token.
    // Throws EWSError::parseFailure("Graph returned an unsafe continuation
    // URL.") when it does not parse or canSendBearer() refuses it.
    QUrl validatedAbsoluteGraphURL(const QString &text) const;

    // Whether the bearer token may go to `url`: same scheme and host (ignoring
    // case) as `serviceRoot`, the same port (a missing port meaning the
    // scheme's default) and no user name or password. Path and query are not
    // examined; an empty URL or one without host is refused.
    static bool canSendBearer(const QUrl &url, const QUrl &serviceRoot);
    bool canSendBearer(const QUrl &url) const { return canSendBearer(url, m_serviceRoot); }

    // The token store's access token. A sign-in that must be renewed throws
    // EWSError::signInExpired: with the identity platform's reason, or "no
    // saved sign-in for this account"; other errors pass unchanged.
    QString mappedToken();

    // Charges one write of `action` to the client's budget of 30 in any
    // rolling 60 seconds; throws EWSError::mutationLimitExceeded(action),
    // charging nothing, when it is spent.
    void consumeMutationBudget(const QString &action);

    // How long a throttling answer asked to wait: its Retry-After in decimal
    // seconds (a fraction allowed), or 2 s when absent or not a number.
    // Unclamped, but at least 1 s and at most a day.
    static std::chrono::milliseconds retryAfter(const HttpResponse &response);
    // The wait before the one repeat of a throttled read: retryAfter()
    // clamped to 1 … 15 s.
    static std::chrono::milliseconds throttlingDelay(const HttpResponse &response);

    // ---- Detail failures ---------------------------------------------------

    // Messages whose details or attachment lists could not be fetched, kept
    // for the sync driver to retry on a later pass.
    struct DetailDiagnostics
    {
        QSet<QString> failedMessageIDs;
        QSet<QString> failedAttachmentIDs;

        bool operator==(const DetailDiagnostics &) const = default;
    };
    // Adds `failures` to what was collected since the last take (set union).
    void addDetailDiagnostics(const DetailDiagnostics &failures);
    // What was collected since the last take; leaves both sets empty.
    DetailDiagnostics takeDetailDiagnostics();

    // The Graph identifier of the named single-value extended property in
    // which outgoing delivery stamps its operation identifier on drafts.
    static const QString &operationIdPropertyId();

private:
    HttpRequest makeRequest(const Request &request, const QString &token) const;
    void throwIfInvalidated() const;

    QUuid m_accountID;
    QString m_username;
    std::shared_ptr<GraphTokenStore> m_tokenStore;
    QUrl m_serviceRoot;
    std::shared_ptr<HttpTransport> m_http;
    std::shared_ptr<Clock> m_clock;
    EWSMutationBudget m_budget;
    CancellationToken m_invalidation;
    std::mutex m_detailDiagnosticsMutex;
    DetailDiagnostics m_detailDiagnostics;
};
