#include "accounts/GraphTransportError.h"
#include "domain/EWSError.h"
#include "ews/EWSMutationBudget.h"
#include "graph/GraphClient.h"
#include "platform/HttpTransport.h"

#include "FakeClock.h"
#include "GraphTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"

#include <QJsonDocument>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

ScriptedReply transportJson(int status, const QByteArray &body)
{
    return ScriptedReply::text(status, body, "application/json");
}

ScriptedReply transportThrottled(int status, std::optional<QByteArray> retryAfter)
{
    ScriptedReply reply = transportJson(status, graphFixture("application-throttled.json"));
    if (retryAfter)
        reply.withHeader("Retry-After", *retryAfter);
    return reply;
}

// What a call ended with: the body it returned or the error it threw.
struct TransportOutcome
{
    std::optional<QByteArray> body;
    std::optional<EWSError> error;
};

// A Graph stand-in on 127.0.0.1 serving "/v1.0", and a client of it whose
// token store redeems refresh tokens from memory: the n-th redemption hands
// out "token-n".
class GraphTransportTest : public ::testing::Test
{
protected:
    void SetUp() override { client = makeClient(); }

    std::shared_ptr<GraphTokenStore> makeTokenStore()
    {
        return std::make_shared<GraphTokenStore>(
            [this]() -> std::optional<QString> {
                if (!storedRefreshToken)
                    return std::nullopt;
                return *storedRefreshToken;
            },
            [](const QString &) { return true; }, [] { return true; },
            [this](const QString &, const CancellationToken &) {
                const int n = ++redemptions;
                if (redeemFailure)
                    redeemFailure();
                return GraphOAuth::TokenResponse{QStringLiteral("token-%1").arg(n), QStringLiteral("refresh-1"), 3600};
            },
            clock);
    }

    std::shared_ptr<GraphClient> makeClient()
    {
        return std::make_shared<GraphClient>(QUuid::createUuid(), QStringLiteral("ada@example.org"), makeTokenStore(),
                                             QUrl(QString::fromLatin1(server.url("/v1.0"))), nullptr, clock);
    }

    QByteArray get(const QString &path = QStringLiteral("me/mailFolders/inbox"))
    {
        return onGraphWorker([&] { return client->send("GET", path); });
    }

    TransportOutcome outcomeOf(const std::function<QByteArray()> &call)
    {
        TransportOutcome outcome;
        try {
            outcome.body = onGraphWorker(call);
        } catch (const EWSError &error) {
            outcome.error = error;
        }
        return outcome;
    }

    QList<RecordedRequest> requests() const { return server.requests(); }

    LoopbackHttpServer server;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::optional<QString> storedRefreshToken = QStringLiteral("refresh-1");
    std::function<void()> redeemFailure;
    std::atomic<int> redemptions{0};
    std::shared_ptr<GraphClient> client;
};

// ---- Requests as they go out ------------------------------------------------

TEST_F(GraphTransportTest, AReadCarriesTheTokenTheFixedPreferValuesAndItsQueryEncodedInOrder)
{
    server.answerAlways(transportJson(200, R"({"value":[]})"));
    const GraphClient::QueryItems query{
        {QStringLiteral("$select"), QStringLiteral("id,changeKey,subject")},
        {QStringLiteral("$filter"), QStringLiteral("subject eq 'R&D + Q=1; 100% #1' and from/name eq 'Zoë'")},
        {QStringLiteral("$expand"), QStringLiteral("singleValueExtendedProperties($filter=id eq '")
                                        + GraphClient::operationIdPropertyId() + QStringLiteral("')")},
    };
    const QByteArray body = onGraphWorker([&] {
        return client->send("GET",
                            QStringLiteral("me/mailFolders/") + GraphClient::pathSegment(QStringLiteral("AQMk/a+b="))
                                + QStringLiteral("/messages/delta"),
                            query, std::nullopt, {QStringLiteral("odata.maxpagesize=100")});
    });

    EXPECT_EQ(body, R"({"value":[]})");
    ASSERT_EQ(requests().size(), 1);
    const RecordedRequest request = requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target,
              "/v1.0/me/mailFolders/AQMk%2Fa%2Bb%3D/messages/delta"
              "?$select=id,changeKey,subject"
              "&$filter=subject%20eq%20'R%26D%20%2B%20Q%3D1%3B%20100%25%20%231'%20and%20from/name%20eq%20'Zo%C3%AB'"
              "&$expand=singleValueExtendedProperties($filter%3Did%20eq%20'String%20%7B00020329-0000-0000-c000-"
              "000000000046%7D%20Name%20QuorvexOperationId')");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("Prefer"), R"(IdType="ImmutableId", outlook.timezone="UTC", odata.maxpagesize=100)");
    EXPECT_EQ(request.header("If-Match"), "");
    EXPECT_EQ(request.header("Content-Type"), "");
    EXPECT_EQ(request.body, "");
}

TEST_F(GraphTransportTest, AWriteSendsItsJsonBodyAndIfMatchAndOnlyTheFixedPreferValues)
{
    server.answerAlways(ScriptedReply::text(204, ""));
    const QString etag = QStringLiteral("W/\"CQAAABYAAAAiIsqMbYjsT5e/T7KzowPTAAAYGu2o\"");
    const QByteArray body = onGraphWorker([&] {
        return client->send("PATCH", QStringLiteral("me/messages/") + GraphClient::pathSegment(QStringLiteral("m-1")),
                            {}, QJsonObject{{QStringLiteral("subject"), QStringLiteral("Über / 50%")}}, {},
                            QStringLiteral("UpdateItem"), true, etag);
    });

    EXPECT_EQ(body, "");
    ASSERT_EQ(requests().size(), 1);
    const RecordedRequest request = requests().first();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.target, "/v1.0/me/messages/m-1"); // no query: no "?"
    EXPECT_EQ(request.header("Prefer"), R"(IdType="ImmutableId", outlook.timezone="UTC")");
    EXPECT_EQ(request.header("If-Match"), etag.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, QStringLiteral(R"({"subject":"Über / 50%"})").toUtf8());
}

TEST_F(GraphTransportTest, ServerIdentifiersStayOneSegmentOnTheWire)
{
    const struct
    {
        QString identifier;
        QByteArray segment;
    } cases[] = {
        {QStringLiteral("AAMkAD-_~09"), "AAMkAD-_~09"},
        {QStringLiteral("a/b?c#d%e"), "a%2Fb%3Fc%23d%25e"},
        {QStringLiteral("x y+z=="), "x%20y%2Bz%3D%3D"},
        {QStringLiteral("a.b"), "a.b"},
    };
    server.answerAlways(transportJson(200, "{}"));
    for (const auto &item : cases) {
        SCOPED_TRACE(item.identifier.toStdString());
        EXPECT_EQ(GraphClient::pathSegment(item.identifier), QString::fromLatin1(item.segment));
        get(QStringLiteral("me/messages/") + GraphClient::pathSegment(item.identifier) + QStringLiteral("/attachments"));
        EXPECT_EQ(requests().last().target, "/v1.0/me/messages/" + item.segment + "/attachments");
    }

    // An identifier of dots would be dropped with the segment before it on
    // the way out, addressing another resource: refused unsent.
    const qsizetype sent = requests().size();
    for (const QString &dots : {QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(dots.toStdString());
        const QString path = QStringLiteral("me/messages/") + GraphClient::pathSegment(dots);
        const TransportOutcome outcome = outcomeOf([&] {
            return client->send("DELETE", path, {}, std::nullopt, {}, QStringLiteral("DeleteItem"));
        });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), EWSError::Kind::invalidURL);
        EXPECT_EQ(outcome.error->text(), path);
    }
    EXPECT_THROW(client->requestURL(QStringLiteral("me/messages/%2E%2E")), EWSError);
    EXPECT_EQ(requests().size(), sent);
}

TEST_F(GraphTransportTest, TheInboxIsReadThroughTheTransport)
{
    ReplyScript script;
    script.onPath("/v1.0/me/mailFolders/inbox", transportJson(200, graphFixture("inbox-folder.json")), 1);
    script.onPath("/v1.0/me/mailFolders/inbox", transportJson(200, R"({"displayName":"Inbox"})"), 2);
    server.setScript(script);

    const EWSFolderInfo info = onGraphWorker([&] { return client->fetchInboxInfo(); });
    EXPECT_EQ(info.displayName, "Inbox");
    EXPECT_EQ(info.totalCount, 40);
    EXPECT_EQ(info.unreadCount, 2);
    EXPECT_EQ(info.childFolderCount, 1);
    EXPECT_TRUE(info.folderId.startsWith(u"AAMkAGVmMDEzMTM4"));
    EXPECT_EQ(requests().first().header("Prefer"), R"(IdType="ImmutableId", outlook.timezone="UTC")");

    try {
        onGraphWorker([&] { return client->fetchInboxInfo(); });
        FAIL() << "a folder without id was accepted";
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::parseFailure);
        EXPECT_TRUE(error.text().startsWith(u"Graph response decoding failed: ")) << error.text().toStdString();
    }
}

// ---- Answers and their errors -----------------------------------------------

TEST_F(GraphTransportTest, ErrorStatusesCarryTheServersCodeAndMessageAtMost300Characters)
{
    const QString longMessage = QString(299, u'a') + QStringLiteral("e\u0301") + QString(1700, u'b');
    const struct
    {
        int status;
        QByteArray body;
        std::optional<QString> detail;
    } cases[] = {
        {404, graphFixture("error-item-not-found.json"),
         QStringLiteral("ErrorItemNotFound: The specified object was not found in the store.")},
        {404, "<html>Not Found</html>", QStringLiteral("HTTP 404")},
        {400, R"({"error":{"message":"Invalid filter clause"}})", QStringLiteral("Invalid filter clause")},
        {500, R"({"error":{}})", QString()},
        {500, R"({"error":"boom"})", QStringLiteral("HTTP 500")},
        {403, R"([{"error":{"code":"x"}}])", QStringLiteral("HTTP 403")},
        // A message of 2,000 characters keeps its first 300, an accented
        // letter of two code points counting as one.
        {400, QJsonDocument(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), longMessage}}}})
                  .toJson(QJsonDocument::Compact),
         longMessage.left(301)},
        // No redirect is followed, also not to the service root itself.
        {302, "", QStringLiteral("HTTP 302")},
        {410, "", QStringLiteral("HTTP 410")},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.body.left(60).toStdString());
        server.answerAlways(
            transportJson(item.status, item.body).withHeader("Location", server.url("/v1.0/me/mailFolders/inbox")));
        const int before = int(requests().size());
        const TransportOutcome outcome = outcomeOf([&] { return client->send("GET", QStringLiteral("me/messages")); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), EWSError::Kind::httpError);
        EXPECT_EQ(outcome.error->statusCode(), item.status);
        EXPECT_EQ(outcome.error->detail(), item.detail);
        EXPECT_FALSE(outcome.error->backOff());
        EXPECT_EQ(requests().size(), before + 1);
    }
}

TEST_F(GraphTransportTest, ARedirectAwayFromTheServiceRootIsNeverFollowed)
{
    LoopbackHttpServer elsewhere;
    elsewhere.answerAlways(transportJson(200, "{}"));
    for (const QByteArray &location :
         {elsewhere.url("/v1.0/me"), QByteArray("https://127.0.0.1:") + QByteArray::number(server.port()) + "/v1.0/me"}) {
        server.answerAlways(transportJson(307, "").withHeader("Location", location));
        const TransportOutcome outcome = outcomeOf([&] { return client->send("GET", QStringLiteral("me")); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->statusCode(), 307);
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(GraphTransportTest, ANetworkFailureIsPassedOnAndAWriteIsNotRepeated)
{
    server.answerAlways(ScriptedReply::noAnswer());
    try {
        onGraphWorker([&] {
            return client->send("POST", QStringLiteral("me/messages/m-1/move"),
                                {}, QJsonObject{{QStringLiteral("destinationId"), QStringLiteral("junkemail")}}, {},
                                QStringLiteral("MoveItem"));
        });
        FAIL() << "a lost answer was reported as success";
    } catch (const HttpTransportError &error) {
        EXPECT_EQ(error.kind(), HttpTransportError::Kind::connection);
    }
    EXPECT_EQ(requests().size(), 1);
    EXPECT_TRUE(clock->sleeps().empty());
}

// ---- The token --------------------------------------------------------------

TEST_F(GraphTransportTest, ARefusedTokenIsRenewedOnceAndTheRepeatsAnswerReturned)
{
    ReplyScript script;
    script.onPath("/v1.0/me/messages", transportJson(401, R"({"error":{"code":"InvalidAuthenticationToken"}})"), 1);
    script.onPath("/v1.0/me/messages", transportJson(200, R"({"value":[1]})"), 2);
    script.onPath("/v1.0/me/messages", transportJson(401, ""), 3);
    script.onPath("/v1.0/me/messages", transportJson(401, ""), 4);
    server.setScript(script);

    EXPECT_EQ(get(QStringLiteral("me/messages")), R"({"value":[1]})");
    ASSERT_EQ(requests().size(), 2);
    EXPECT_EQ(requests().at(0).header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests().at(1).header("Authorization"), "Bearer token-2");
    EXPECT_EQ(redemptions.load(), 2);

    // Refused again after the renewal: the sign-in must be renewed by the user.
    const TransportOutcome twice = outcomeOf([&] { return get(QStringLiteral("me/messages")); });
    ASSERT_TRUE(twice.error);
    EXPECT_EQ(twice.error->kind(), EWSError::Kind::signInExpired);
    EXPECT_EQ(twice.error->text(), "the mailbox rejected the sign-in token");
    EXPECT_EQ(requests().size(), 4);
    EXPECT_EQ(requests().at(3).header("Authorization"), "Bearer token-3");
}

TEST_F(GraphTransportTest, ConcurrentCallsRefusedWithOneTokenShareOneRenewal)
{
    server.setScript([](const RecordedRequest &request) {
        return request.header("Authorization") == "Bearer token-1" ? transportJson(401, "") : transportJson(200, "{}");
    });
    std::vector<std::future<QByteArray>> calls;
    for (int i = 0; i < 6; ++i)
        calls.push_back(std::async(std::launch::async, [&] { return client->send("GET", QStringLiteral("me")); }));
    for (auto &call : calls)
        EXPECT_EQ(call.get(), "{}");
    // One redemption for the first token, one for its replacement.
    EXPECT_EQ(redemptions.load(), 2);
    EXPECT_EQ(client->tokenStore()->currentAccessToken(), QStringLiteral("token-2"));
}

TEST_F(GraphTransportTest, TokenStoreFailuresAreMappedBeforeAnythingIsSent)
{
    server.answerAlways(transportJson(200, "{}"));

    storedRefreshToken.reset();
    client = makeClient();
    TransportOutcome outcome = outcomeOf([&] { return get(); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), EWSError::Kind::signInExpired);
    EXPECT_EQ(outcome.error->text(), "no saved sign-in for this account");

    storedRefreshToken = QStringLiteral("refresh-1");
    redeemFailure = [] { throw GraphOAuth::AuthError::reauthenticationRequired(QStringLiteral("AADSTS70008 expired")); };
    client = makeClient();
    outcome = outcomeOf([&] { return get(); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), EWSError::Kind::signInExpired);
    EXPECT_EQ(outcome.error->text(), "AADSTS70008 expired");

    redeemFailure = [] { throw GraphOAuth::AuthError::tokenEndpoint(QStringLiteral("invalid_client")); };
    client = makeClient();
    try {
        get();
        FAIL() << "a token endpoint failure was not passed on";
    } catch (const GraphOAuth::AuthError &error) {
        EXPECT_EQ(error.kind(), GraphOAuth::AuthError::Kind::tokenEndpoint);
        EXPECT_EQ(error.text(), "invalid_client");
    }
    EXPECT_TRUE(requests().isEmpty());
}

// ---- Throttling -------------------------------------------------------------

TEST_F(GraphTransportTest, AThrottledReadWaitsItsRetryAfterWithinOneToFifteenSecondsAndIsRepeatedOnce)
{
    const struct
    {
        int status;
        std::optional<QByteArray> retryAfter;
        milliseconds wait;
    } cases[] = {
        {429, "0", seconds(1)},
        {429, "120", seconds(15)},
        {429, std::nullopt, seconds(2)},
        {429, "Wed, 21 Oct 2026 07:28:00 GMT", seconds(2)},
        {429, "", seconds(2)},
        {429, "3 seconds", seconds(2)},
        {503, "1.5", milliseconds(1500)},
        {503, "-4", seconds(1)},
        {503, "inf", seconds(15)},
        {503, "nan", seconds(2)},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.retryAfter.value_or("(none)").toStdString());
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.setScript([&, calls](const RecordedRequest &) {
            return ++*calls == 1 ? transportThrottled(item.status, item.retryAfter) : transportJson(200, "{}");
        });
        const size_t sleepsBefore = clock->sleeps().size();
        EXPECT_EQ(get(), "{}");
        EXPECT_EQ(calls->load(), 2);
        ASSERT_EQ(clock->sleeps().size(), sleepsBefore + 1);
        EXPECT_EQ(clock->sleeps().back(), item.wait);
    }
    EXPECT_EQ(redemptions.load(), 1); // a throttled repeat keeps the token
}

TEST_F(GraphTransportTest, ThrottlingThatOutlastsTheRepeatCarriesTheServersBackOff)
{
    server.answerAlways(transportThrottled(429, "120"));
    const TransportOutcome outcome = outcomeOf([&] { return get(); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), EWSError::Kind::httpError);
    EXPECT_EQ(outcome.error->statusCode(), 429);
    EXPECT_EQ(outcome.error->detail(), QStringLiteral("Graph throttled the request."));
    EXPECT_EQ(outcome.error->backOff(), milliseconds(seconds(120)));
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{seconds(15)});
}

TEST_F(GraphTransportTest, AThrottledWriteFailsAtOnceChargedOrNot)
{
    server.answerAlways(transportThrottled(503, std::nullopt));
    for (const bool charged : {true, false}) {
        const TransportOutcome outcome = outcomeOf([&] {
            return client->send("POST", QStringLiteral("me/mailFolders"), {},
                                QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Projects")}}, {},
                                QStringLiteral("CreateFolder"), charged);
        });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->statusCode(), 503);
        EXPECT_EQ(outcome.error->detail(), QStringLiteral("Graph throttled the request."));
        EXPECT_EQ(outcome.error->backOff(), milliseconds(seconds(2)));
    }
    EXPECT_EQ(requests().size(), 2);
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(GraphTransportTest, OneRepeatPerCallWhateverCausedIt)
{
    // Throttled, then refused: no second repeat.
    ReplyScript throttledFirst;
    throttledFirst.onPath("/v1.0/me", transportThrottled(429, "1"), 1);
    throttledFirst.onPath("/v1.0/me", transportJson(401, ""), 2);
    server.setScript(throttledFirst);
    TransportOutcome outcome = outcomeOf([&] { return get(QStringLiteral("me")); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), EWSError::Kind::signInExpired);
    EXPECT_EQ(requests().size(), 2);

    // Refused, then throttled: the throttling error, without a wait.
    ReplyScript refusedFirst;
    refusedFirst.onPath("/v1.0/me", transportJson(401, ""), 1);
    refusedFirst.onPath("/v1.0/me", transportThrottled(429, "1"), 2);
    server.setScript(refusedFirst);
    outcome = outcomeOf([&] { return get(QStringLiteral("me")); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->statusCode(), 429);
    EXPECT_EQ(requests().size(), 4);
    EXPECT_EQ(clock->sleeps().size(), 1u);
}

// ---- The write budget -------------------------------------------------------

TEST_F(GraphTransportTest, TheThirtyFirstChargedWriteInSixtySecondsIsRefusedBeforeAnyRequest)
{
    server.answerAlways(ScriptedReply::text(204, ""));
    const auto write = [&](bool charged) {
        return outcomeOf([&] {
            return client->send("DELETE", QStringLiteral("me/mailFolders/f-1"), {}, std::nullopt, {},
                                QStringLiteral("DeleteFolder"), charged);
        });
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(write(false).error) << "uncharged writes count nothing";
    for (int i = 0; i < 30; ++i) {
        ASSERT_FALSE(write(true).error) << i;
        clock->advance(milliseconds(100));
    }
    const QDateTime oldest = kFakeClockStart;

    TransportOutcome refused = write(true);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind(), EWSError::Kind::mutationLimitExceeded);
    EXPECT_EQ(refused.error->text(), "DeleteFolder");
    EXPECT_EQ(requests().size(), 35);

    // Exactly one window after the oldest charge it still counts; a refusal
    // does not lengthen the wait; reads are never limited.
    clock->setNow(oldest.addSecs(60));
    EXPECT_TRUE(write(true).error);
    EXPECT_FALSE(outcomeOf([&] { return get(); }).error);
    clock->setNow(oldest.addMSecs(60001));
    EXPECT_FALSE(write(true).error);
    EXPECT_EQ(requests().size(), 37);
}

TEST_F(GraphTransportTest, BudgetTimestampsKeepTheWindowAndRefuseAtTheLimit)
{
    const QDateTime now = kFakeClockStart;
    QList<QDateTime> inside;
    for (int i = 0; i < 29; ++i)
        inside.append(now.addSecs(-59).addMSecs(i));

    std::optional<QList<QDateTime>> charged = EWSMutationBudget::budgetTimestamps(inside, now, 30);
    ASSERT_TRUE(charged);
    EXPECT_EQ(charged->size(), 30);
    EXPECT_EQ(charged->last(), now);

    EXPECT_FALSE(EWSMutationBudget::budgetTimestamps(*charged, now, 30));

    // Older than one window: dropped before counting; exactly one window: kept.
    QList<QDateTime> mixed = {now.addSecs(-61), now.addMSecs(-60001), now.addSecs(-60), now.addSecs(-1)};
    charged = EWSMutationBudget::budgetTimestamps(mixed, now, 3);
    ASSERT_TRUE(charged);
    EXPECT_EQ(*charged, (QList<QDateTime>{now.addSecs(-60), now.addSecs(-1), now}));
    EXPECT_FALSE(EWSMutationBudget::budgetTimestamps(mixed, now, 2));
}

// ---- Server links -----------------------------------------------------------

TEST_F(GraphTransportTest, AServerLinkIsSentExactlyAsGivenAndAnExpiredOneSaysSo)
{
    ReplyScript script;
    script.onPath("/v1.0/me/mailFolders/inbox/messages/delta", transportJson(200, R"({"value":[]})"), 1);
    script.onPath("/v1.0/me/mailFolders/inbox/messages/delta",
                  transportJson(410, R"({"error":{"code":"SyncStateNotFound","message":"gone"}})"), 2);
    server.setScript(script);
    const QString link = QString::fromLatin1(server.url("/v1.0/me/mailFolders/inbox/messages/delta"))
                         + QStringLiteral("?%24skiptoken=Zm9v%2BYmFy%3D%3D&$deltatoken=a+b'c");

    const QUrl url = client->validatedAbsoluteGraphURL(link);
    EXPECT_EQ(onGraphWorker([&] { return client->sendAbsolute(url, {QStringLiteral("odata.maxpagesize=50")}); }),
              R"({"value":[]})");
    const RecordedRequest request = requests().first();
    EXPECT_EQ(request.target, "/v1.0/me/mailFolders/inbox/messages/delta?%24skiptoken=Zm9v%2BYmFy%3D%3D&$deltatoken=a+b'c");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("Prefer"), R"(IdType="ImmutableId", outlook.timezone="UTC", odata.maxpagesize=50)");

    try {
        onGraphWorker([&] { return client->sendAbsolute(url); });
        FAIL() << "an expired delta link was not reported";
    } catch (const GraphTransportError &error) {
        EXPECT_EQ(error, GraphTransportError::expiredDeltaToken());
    }
}

TEST_F(GraphTransportTest, AServerLinkThatWouldCarryTheTokenElsewhereIsRefusedUnsent)
{
    const QByteArray port = QByteArray::number(server.port());
    const QList<QByteArray> unsafe = {
        "https://127.0.0.1:" + port + "/v1.0/me/messages",     // another scheme
        "http://localhost:" + port + "/v1.0/me/messages",      // another host
        "http://127.0.0.1:" + QByteArray::number(server.port() == 65535 ? 1 : server.port() + 1) + "/v1.0/me",
        "http://ada@127.0.0.1:" + port + "/v1.0/me/messages",  // a user name
        "http://:pw@127.0.0.1:" + port + "/v1.0/me/messages",  // a password
        "/v1.0/me/messages",                                   // no host
    };
    for (const QByteArray &link : unsafe) {
        SCOPED_TRACE(link.toStdString());
        const TransportOutcome outcome
            = outcomeOf([&] { return client->sendAbsolute(QUrl(QString::fromLatin1(link))); });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), EWSError::Kind::parseFailure);
        EXPECT_EQ(outcome.error->text(), "Refusing to send a Graph bearer token to an unsafe URL.");
        try {
            client->validatedAbsoluteGraphURL(QString::fromLatin1(link));
            ADD_FAILURE() << "accepted";
        } catch (const EWSError &error) {
            EXPECT_EQ(error.text(), "Graph returned an unsafe continuation URL.");
        }
    }
    EXPECT_THROW(client->validatedAbsoluteGraphURL(QStringLiteral("http://[::1")), EWSError);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(redemptions.load(), 0);
}

TEST_F(GraphTransportTest, TheBearerGoesOnlyToTheServiceRootsSchemeHostAndPort)
{
    const QUrl root = GraphClient::standardServiceRoot();
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://graph.microsoft.com/v1.0/me/messages?$top=5", true},
        {"https://graph.microsoft.com/beta/anything", true},
        {"https://graph.microsoft.com:443/v1.0/me", true},
        {"HTTPS://GRAPH.MICROSOFT.COM/v1.0/me", true},
        {"https://graph.microsoft.com:8443/v1.0/me", false},
        {"http://graph.microsoft.com/v1.0/me", false},
        {"https://user@graph.microsoft.com/v1.0/me", false},
        {"https://user:secret@graph.microsoft.com/v1.0/me", false},
        {"https://graph.microsoft.com.example.org/v1.0/me", false},
        {"https://evilgraph.microsoft.com/v1.0/me", false},
        {"https://login.microsoftonline.com/v1.0/me", false},
        {"/v1.0/me", false},
        {"", false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.url);
        EXPECT_EQ(GraphClient::canSendBearer(QUrl(QString::fromLatin1(item.url)), root), item.allowed);
    }
}

// ---- Retiring the client ----------------------------------------------------

TEST_F(GraphTransportTest, ARetiredClientFinishesTheRequestUnderWayAndStartsNoOther)
{
    server.setScript([this](const RecordedRequest &) {
        client->invalidate(); // while the request is on the wire
        return transportJson(200, R"({"late":true})");
    });
    EXPECT_EQ(get(), R"({"late":true})");
    EXPECT_TRUE(client->isInvalidated());
    EXPECT_THROW(get(), CancellationError);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(GraphTransportTest, RetiringTheClientEndsAThrottlingWait)
{
    server.answerAlways(transportThrottled(429, "10"));
    clock->onSleep = [this](milliseconds) { client->invalidate(); };
    EXPECT_THROW(get(), CancellationError);
    EXPECT_EQ(requests().size(), 1);
}

// ---- Detail failures --------------------------------------------------------

TEST_F(GraphTransportTest, DetailFailuresCollectFromConcurrentFetchesUntilTaken)
{
    std::vector<std::future<void>> fetches;
    for (int i = 0; i < 4; ++i) {
        fetches.push_back(std::async(std::launch::async, [this, i] {
            for (int j = 0; j < 50; ++j) {
                const QString id = QStringLiteral("m-%1-%2").arg(i).arg(j);
                client->addDetailDiagnostics({{id, QStringLiteral("shared")}, j % 2 ? QSet<QString>{id} : QSet<QString>{}});
            }
        }));
    }
    for (auto &fetch : fetches)
        fetch.get();

    const GraphClient::DetailDiagnostics taken = client->takeDetailDiagnostics();
    EXPECT_EQ(taken.failedMessageIDs.size(), 4 * 50 + 1);
    EXPECT_TRUE(taken.failedMessageIDs.contains(QStringLiteral("m-3-49")));
    EXPECT_EQ(taken.failedAttachmentIDs.size(), 4 * 25);
    EXPECT_EQ(client->takeDetailDiagnostics(), GraphClient::DetailDiagnostics{});
}

} // namespace
