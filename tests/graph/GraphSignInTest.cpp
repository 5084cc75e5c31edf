#include "domain/JsonDecoding.h"
#include "graph/BrowserGraphSignIn.h"
#include "graph/GraphOAuth.h"
#include "graph/GraphSignIn.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

#include "FakeClock.h"
#include "GraphTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

namespace {

using GraphOAuth::AuthError;

const QString kSignInClientID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QByteArray kSignInTokenPath = "/organizations/oauth2/v2.0/token";
const QByteArray kSignInProfilePath = "/v1.0/me";
const QString kSignInEncodedScope
    = QStringLiteral("offline_access%20User.Read%20Mail.ReadWrite%20Mail.Send%20Calendars.ReadWrite");

// RFC 7636 appendix B: the 32 octets, their verifier and its S256 challenge.
const unsigned char kRfc7636Octets[32] = {116, 24,  223, 180, 151, 153, 224, 37, 79, 250, 96,
                                          125, 216, 173, 187, 186, 22,  212, 37, 77, 105, 214,
                                          191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
const QString kRfc7636Verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
const QString kRfc7636Challenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
// The state the fixed random source gives: octets 0 to 15 as a version 4 UUID.
const QString kSignInState = QStringLiteral("00010203-0405-4607-8809-0A0B0C0D0E0F");
const QString kSignInCode = QStringLiteral("M.C105_BAY.2.U.c0de-4f1e");

// The RFC 7636 octets for a verifier, 0, 1, 2 … for anything else.
GraphOAuth::RandomSource fixedSignInRandom()
{
    return [](unsigned char *bytes, int count) {
        if (count == int(sizeof kRfc7636Octets)) {
            std::memcpy(bytes, kRfc7636Octets, sizeof kRfc7636Octets);
        } else {
            for (int index = 0; index < count; ++index)
                bytes[index] = static_cast<unsigned char>(index);
        }
        return 0;
    };
}

QString signInCallback(const QString &query)
{
    return QStringLiteral("quorvexmail://auth?") + query;
}

QString goodSignInCallback(const QString &code = kSignInCode)
{
    return signInCallback(QStringLiteral("code=") + code + QStringLiteral("&state=") + kSignInState
                          + QStringLiteral("&session_state=5f0e1d2c"));
}

ScriptedReply signInJsonReply(int status, const QByteArray &body)
{
    return ScriptedReply::text(status, body, "application/json; charset=utf-8");
}

// The exception of type Error that `work` throws; a failure when it throws
// none or another.
template<typename Error>
std::optional<Error> signInThrown(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "another exception: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

// Every message logged while it lives, the sign-in's information included.
class SignInLogCapture
{
public:
    SignInLogCapture()
    {
        {
            std::lock_guard lock(s_mutex);
            s_lines.clear();
        }
        QLoggingCategory::setFilterRules(QStringLiteral("quorvex.graph.signin.info=true"));
        m_previous = qInstallMessageHandler(&SignInLogCapture::record);
    }
    ~SignInLogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    QString text() const
    {
        std::lock_guard lock(s_mutex);
        return s_lines.join(u'\n');
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(s_mutex);
        s_lines.append(message);
    }

    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A Microsoft identity platform and Microsoft Graph on 127.0.0.1, and browser
// sign-ins against them on a fake clock whose browser only records the page.
class GraphSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setScript(ReplyScript()
                             .onPath(kSignInTokenPath, signInJsonReply(200, graphFixture("TokenSuccess.json")))
                             .onPath(kSignInProfilePath,
                                     signInJsonReply(200, R"({"mail":"Ada.Lind@lab.example.org",)"
                                                          R"("userPrincipalName":"ada@lab.example.org"})")));
    }

    GraphOAuth::Endpoints endpoints() const
    {
        return GraphOAuth::Endpoints::at(QString::fromLatin1(server.url("")), QString::fromLatin1(server.url("/v1.0")));
    }

    void answerTokenRequests(const ScriptedReply &reply)
    {
        server.setScript(ReplyScript().onPath(kSignInTokenPath, reply));
    }

    std::shared_ptr<BrowserGraphSignIn> makeSignIn(std::chrono::milliseconds timeout = std::chrono::minutes(1))
    {
        BrowserGraphSignIn::Services services;
        services.http = http;
        services.endpoints = endpoints();
        services.clock = clock;
        services.random = fixedSignInRandom();
        services.timeout = timeout;
        services.openURL = [this](const QUrl &url) {
            std::lock_guard lock(m_mutex);
            m_opened.append(url);
            return browserOpens;
        };
        return std::make_shared<BrowserGraphSignIn>(std::move(services));
    }

    // At the sign-in's first pause, hands it `links` as the application
    // would while it waits, and records whether it took each.
    void deliverAtFirstPause(BrowserGraphSignIn &signIn, const QStringList &links)
    {
        clock->onSleep = [this, &signIn, links, delivered = false](std::chrono::milliseconds) mutable {
            if (std::exchange(delivered, true))
                return;
            for (const QString &link : links) {
                const bool taken = signIn.receiveCallback(QUrl(link, QUrl::StrictMode));
                std::lock_guard lock(m_mutex);
                m_taken.append(taken);
            }
        };
    }

    GraphOAuth::TokenResponse signInOnWorker(BrowserGraphSignIn &signIn, const QString &clientID = kSignInClientID)
    {
        return onGraphWorker([&] { return signIn.signIn(clientID, &cancel); });
    }

    QList<QUrl> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    QList<bool> taken() const
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }
    QList<RecordedRequest> tokenRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : server.requests()) {
            if (request.path() == kSignInTokenPath)
                found.append(request);
        }
        return found;
    }

    LoopbackHttpServer server;
    std::shared_ptr<HttpTransport> http = HttpTransport::network();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    CancellationToken cancel;
    bool browserOpens = true;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_opened;
    QList<bool> m_taken;
};

// ---- PKCE, state, forms and the authorize page ------------------------------

TEST(GraphSignInPKCE, TheVerifierAndChallengeMatchTheRfc7636Example)
{
    const GraphOAuth::PKCE pkce(fixedSignInRandom());
    EXPECT_EQ(pkce.verifier, kRfc7636Verifier);
    EXPECT_EQ(pkce.challenge, kRfc7636Challenge);
    EXPECT_EQ(GraphOAuth::PKCE::challengeFor(kRfc7636Verifier), kRfc7636Challenge);
}

TEST(GraphSignInPKCE, SecureVerifiersAreFortyThreeBase64urlCharactersAndDiffer)
{
    static const QRegularExpression base64url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const GraphOAuth::PKCE first;
    const GraphOAuth::PKCE second;
    for (const GraphOAuth::PKCE &pkce : {first, second}) {
        EXPECT_TRUE(base64url.match(pkce.verifier).hasMatch()) << pkce.verifier.toStdString();
        EXPECT_TRUE(base64url.match(pkce.challenge).hasMatch()) << pkce.challenge.toStdString();
        EXPECT_EQ(pkce.challenge, GraphOAuth::PKCE::challengeFor(pkce.verifier));
    }
    EXPECT_NE(first.verifier, second.verifier);
    EXPECT_NE(GraphOAuth::randomState(), GraphOAuth::randomState());
}

TEST(GraphSignInPKCE, AFailingRandomSourceRefusesTheChallengeAndTheState)
{
    const GraphOAuth::RandomSource failing = [](unsigned char *, int) { return -25; };
    for (const std::function<void()> &make : std::initializer_list<std::function<void()>>{
             [&] { GraphOAuth::PKCE pkce(failing); },
             [&] { GraphOAuth::randomState(failing); },
         }) {
        const std::optional<AuthError> error = signInThrown<AuthError>(make);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), AuthError::Kind::secureRandomUnavailable);
        EXPECT_EQ(error->errorDescription(),
                  QStringLiteral("Microsoft 365 sign-in could not create a secure login challenge."));
    }
}

TEST(GraphSignInPKCE, TheStateIsAnUpperCaseVersion4UUID)
{
    EXPECT_EQ(GraphOAuth::randomState(fixedSignInRandom()), kSignInState);
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(GraphOAuth::randomState()).hasMatch());
}

TEST(GraphSignInForms, FormEncodingSortsByNameAndEncodesValuesByteByByte)
{
    EXPECT_EQ(GraphOAuth::formEncode({}), QString());
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("scope"), QStringLiteral("a b")},
                                      {QStringLiteral("client_id"), QStringLiteral("x")}}),
              QStringLiteral("client_id=x&scope=a%20b"));
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("redirect_uri"), GraphOAuth::kRedirectURI}}),
              QStringLiteral("redirect_uri=quorvexmail%3A%2F%2Fauth"));
    // Only letters, marks, digits and "-._~" stay; a plus, an ampersand and an
    // equals sign never split the body.
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("v"), QStringLiteral("A-z.0_9~+&=/?%")}}),
              QStringLiteral("v=A-z.0_9~%2B%26%3D%2F%3F%25"));
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("v"), QStringLiteral("Zoë é٣ 😀")}}),
              QStringLiteral("v=Zoë%20é٣%20%F0%9F%98%80"));
    // Names are written as they stand.
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("a b"), QStringLiteral("c")}}), QStringLiteral("a b=c"));
    // Text that is not valid UTF-16 cannot be encoded and stays as it is.
    const QString broken = QStringLiteral("a ") + QChar(0xD800);
    EXPECT_EQ(GraphOAuth::formEncode({{QStringLiteral("v"), broken}}), QStringLiteral("v=") + broken);
}

TEST(GraphSignInForms, TheRefreshFormCarriesClientGrantTokenAndScope)
{
    EXPECT_EQ(GraphOAuth::formEncode(GraphOAuth::refreshTokenForm(QStringLiteral("1.AQ/r+t="), kSignInClientID)),
              QStringLiteral("client_id=") + kSignInClientID
                  + QStringLiteral("&grant_type=refresh_token&refresh_token=1.AQ%2Fr%2Bt%3D&scope=")
                  + kSignInEncodedScope);
}

TEST(GraphSignInForms, TheAuthorizePageCarriesTheNineParametersInOrder)
{
    const QUrl url = GraphOAuth::authorizeURL(GraphOAuth::Endpoints::microsoft(), kSignInClientID, kSignInState,
                                              kRfc7636Challenge);
    EXPECT_EQ(url.toEncoded(),
              ("https://login.microsoftonline.com/organizations/oauth2/v2.0/authorize?client_id=" + kSignInClientID
               + "&response_type=code&redirect_uri=quorvexmail://auth&response_mode=query&scope=" + kSignInEncodedScope
               + "&state=" + kSignInState + "&code_challenge=" + kRfc7636Challenge
               + "&code_challenge_method=S256&prompt=select_account")
                  .toUtf8());
}

TEST(GraphSignInForms, TheProductTalksToMicrosoftsPublicCloud)
{
    const GraphOAuth::Endpoints &microsoft = GraphOAuth::Endpoints::microsoft();
    EXPECT_EQ(microsoft.authorize.toEncoded(),
              QByteArray("https://login.microsoftonline.com/organizations/oauth2/v2.0/authorize"));
    EXPECT_EQ(microsoft.token.toEncoded(),
              QByteArray("https://login.microsoftonline.com/organizations/oauth2/v2.0/token"));
    EXPECT_EQ(microsoft.profile.toEncoded(),
              QByteArray("https://graph.microsoft.com/v1.0/me?$select=mail,userPrincipalName"));
}

TEST(GraphSignInCallback, OnlyTheExactRedirectIsReadAsACallback)
{
    struct Row
    {
        const char *link;
        bool isCallback;
    };
    const Row rows[] = {
        {"quorvexmail://auth?code=c&state=s", true},
        {"QuorvexMail://AUTH?code=c&state=s", true},
        {"quorvexmail://auth/?code=c&state=s", true},
        {"quorvexmail://auth", true},
        {"quorvex://auth?code=c&state=s", false},
        {"https://auth?code=c&state=s", false},
        {"quorvexmail://login?code=c&state=s", false},
        {"quorvexmail://auth.example.org?code=c&state=s", false},
        {"quorvexmail://auth:443?code=c&state=s", false},
        {"quorvexmail://ada@auth?code=c&state=s", false},
        {"quorvexmail://ada:pw@auth?code=c&state=s", false},
        {"quorvexmail://auth/callback?code=c&state=s", false},
        {"quorvexmail://auth//?code=c&state=s", false},
        {"quorvexmail:auth?code=c&state=s", false},
        {"quorvexmail:///auth?code=c&state=s", false},
        {"quorvexmail://auth?code=c&state=s#more", false},
    };
    for (const Row &row : rows) {
        const QUrl url(QString::fromLatin1(row.link), QUrl::StrictMode);
        EXPECT_EQ(GraphOAuth::callbackItems(url).has_value(), row.isCallback) << row.link;
    }
}

TEST(GraphSignInCallback, QueryItemsAreDecodedAndTheFirstOfANameCounts)
{
    const std::optional<QList<GraphOAuth::CallbackItem>> items = GraphOAuth::callbackItems(QUrl(
        QStringLiteral("quorvexmail://auth?code=a%2Bb+c%26d%3De&error_description=The%20user%20declined.&flag"
                       "&state=first&state=second&empty=")));
    ASSERT_TRUE(items);
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("code")), QStringLiteral("a+b+c&d=e"));
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("error_description")),
              QStringLiteral("The user declined."));
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("state")), QStringLiteral("first"));
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("flag")), std::nullopt) << "written without =";
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("empty")), QString());
    EXPECT_EQ(GraphOAuth::callbackValue(*items, QStringLiteral("missing")), std::nullopt);
    EXPECT_TRUE(GraphOAuth::callbackItems(QUrl(QStringLiteral("quorvexmail://auth")))->isEmpty());
}

// ---- The token endpoint ----------------------------------------------------

TEST_F(GraphSignInTest, TheTokenRequestIsOneFormEncodedPostToTheTokenEndpoint)
{
    const GraphOAuth::TokenResponse tokens = onGraphWorker([&] {
        return GraphOAuth::requestToken(
            *http, endpoints(), GraphOAuth::authorizationCodeForm(kSignInCode, kSignInClientID, kRfc7636Verifier));
    });
    EXPECT_EQ(tokens, (GraphOAuth::TokenResponse{QStringLiteral("eyJ0eXAiOiJKV1QiLCJub25jZSI6.access-token-1"),
                                                 QStringLiteral("1.AQsAqT5.refresh-token-1"), 4784}));

    const QList<RecordedRequest> requests = tokenRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].target, kSignInTokenPath);
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray());
    EXPECT_EQ(requests[0].body,
              ("client_id=" + kSignInClientID + "&code=M.C105_BAY.2.U.c0de-4f1e&code_verifier=" + kRfc7636Verifier
               + "&grant_type=authorization_code&redirect_uri=quorvexmail%3A%2F%2Fauth&scope=" + kSignInEncodedScope)
                  .toUtf8());
}

TEST_F(GraphSignInTest, ATokenAnswerWithoutARefreshTokenHasNone)
{
    answerTokenRequests(signInJsonReply(200, graphFixture("TokenWithoutRefreshToken.json")));
    const GraphOAuth::TokenResponse tokens = onGraphWorker([&] {
        return GraphOAuth::requestToken(*http, endpoints(),
                                        GraphOAuth::refreshTokenForm(QStringLiteral("1.AQ.r"), kSignInClientID));
    });
    EXPECT_EQ(tokens.refreshToken, std::nullopt);
    EXPECT_EQ(tokens.expiresIn, 3599);
}

TEST_F(GraphSignInTest, TokenEndpointAnswersBecomeTheirErrors)
{
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        std::optional<AuthError::Kind> kind; // none: the JSON reader's error
        QString text;
        QString description;
    };
    const Row rows[] = {
        {"invalid_grant", signInJsonReply(400, graphFixture("TokenInvalidGrant.json")),
         AuthError::Kind::reauthenticationRequired,
         QStringLiteral("invalid_grant: AADSTS70008: The provided authorization code or refresh token has expired "
                        "due to inactivity."),
         QStringLiteral("The Microsoft 365 sign-in expired (invalid_grant: AADSTS70008: The provided authorization "
                        "code or refresh token has expired due to inactivity.). Sign in again in Settings (Ctrl+,).")},
        {"invalid_request without a description", signInJsonReply(400, graphFixture("TokenInvalidRequest.json")),
         AuthError::Kind::tokenEndpoint, QStringLiteral("invalid_request: "),
         QStringLiteral("Microsoft sign-in failed: invalid_request: ")},
        {"invalid_client", signInJsonReply(401, graphFixture("TokenInvalidClient.json")),
         AuthError::Kind::tokenEndpoint,
         QStringLiteral("invalid_client: AADSTS7000218: The request body must contain the following parameter: "
                        "'client_assertion' or 'client_secret'."),
         {}},
        {"503 with a page", ScriptedReply::text(503, "<html><body>Service Unavailable</body></html>", "text/html"),
         AuthError::Kind::tokenEndpoint, QStringLiteral("HTTP 503"), QStringLiteral("Microsoft sign-in failed: HTTP 503")},
        {"500 with JSON that is no OAuth error", signInJsonReply(500, R"({"message":"boom"})"),
         AuthError::Kind::tokenEndpoint, QStringLiteral("HTTP 500"), {}},
        {"200 without expires_in", signInJsonReply(200, graphFixture("TokenWithoutExpiry.json")), std::nullopt,
         QStringLiteral("expires_in"), {}},
        {"200 with expires_in as text", signInJsonReply(200, graphFixture("TokenExpiryAsText.json")), std::nullopt,
         QStringLiteral("expires_in"), {}},
        {"200 without access_token", signInJsonReply(200, R"({"expires_in":3599})"), std::nullopt,
         QStringLiteral("access_token"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        answerTokenRequests(row.reply);
        const auto request = [&] {
            onGraphWorker([&] {
                return GraphOAuth::requestToken(*http, endpoints(),
                                                GraphOAuth::refreshTokenForm(QStringLiteral("1.AQ.r"), kSignInClientID));
            });
        };
        if (row.kind) {
            const std::optional<AuthError> error = signInThrown<AuthError>(request);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), *row.kind);
            EXPECT_EQ(error->text(), row.text);
            if (!row.description.isEmpty()) {
                EXPECT_EQ(error->errorDescription(), row.description);
            }
        } else {
            const std::optional<DecodingError> error = signInThrown<DecodingError>(request);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->key(), row.text);
        }
    }
}

TEST_F(GraphSignInTest, AnErrorTextOfTheTokenEndpointCarriesNoCodeVerifierOrToken)
{
    const QString refreshToken = QStringLiteral("1.AQsAqT5/refresh+token=");
    answerTokenRequests(signInJsonReply(
        400, (R"({"error":"invalid_grant","error_description":"AADSTS54005: code )" + kSignInCode
              + " was already redeemed; verifier " + kRfc7636Verifier + "; token " + refreshToken + " or "
              + GraphOAuth::formEncode({{QStringLiteral("t"), refreshToken}}).mid(2) + R"("})")
                 .toUtf8()));
    for (const GraphOAuth::Form &form : {GraphOAuth::authorizationCodeForm(kSignInCode, kSignInClientID, kRfc7636Verifier),
                                         GraphOAuth::refreshTokenForm(refreshToken, kSignInClientID)}) {
        const std::optional<AuthError> error = signInThrown<AuthError>(
            [&] { onGraphWorker([&] { return GraphOAuth::requestToken(*http, endpoints(), form); }); });
        ASSERT_TRUE(error);
        for (const QString &shown : {error->text(), error->errorDescription(), QString::fromUtf8(error->what())}) {
            for (const QString &secret : {form.value(QStringLiteral("code")), form.value(QStringLiteral("code_verifier")),
                                          form.value(QStringLiteral("refresh_token"))}) {
                if (!secret.isEmpty()) {
                    EXPECT_FALSE(shown.contains(secret)) << shown.toStdString();
                }
            }
            if (form.contains(QStringLiteral("refresh_token"))) {
                EXPECT_FALSE(shown.contains(QStringLiteral("refresh%2Btoken"))) << shown.toStdString();
            }
            EXPECT_TRUE(shown.contains(QStringLiteral("(hidden)"))) << shown.toStdString();
        }
    }
}

TEST_F(GraphSignInTest, ATokenRequestIsNeverSentTwiceAndTransportErrorsPassThroughButCancellation)
{
    answerTokenRequests(ScriptedReply::noAnswer());
    const std::optional<HttpTransportError> dropped = signInThrown<HttpTransportError>([&] {
        onGraphWorker([&] {
            return GraphOAuth::requestToken(
                *http, endpoints(), GraphOAuth::authorizationCodeForm(kSignInCode, kSignInClientID, kRfc7636Verifier));
        });
    });
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->kind(), HttpTransportError::Kind::connection);
    EXPECT_EQ(tokenRequests().size(), 1) << "a code is redeemed at most once";
    EXPECT_FALSE(QString::fromUtf8(dropped->what()).contains(kSignInCode));

    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_TRUE(signInThrown<CancellationError>([&] {
        onGraphWorker([&] {
            return GraphOAuth::requestToken(
                *http, endpoints(), GraphOAuth::refreshTokenForm(QStringLiteral("1.AQ.r"), kSignInClientID), &cancelled);
        });
    }));
    EXPECT_TRUE(signInThrown<CancellationError>([&] {
        onGraphWorker([&] { return GraphOAuth::accountAddress(*http, endpoints(), QStringLiteral("at"), &cancelled); });
    }));
}

// ---- The mailbox address ---------------------------------------------------

TEST_F(GraphSignInTest, TheProfileLookupSendsTheBearerTokenToMe)
{
    EXPECT_EQ(onGraphWorker([&] { return GraphOAuth::accountAddress(*http, endpoints(), QStringLiteral("at-1")); }),
              QStringLiteral("Ada.Lind@lab.example.org"));
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].target, QByteArray("/v1.0/me?$select=mail,userPrincipalName"));
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray("Bearer at-1"));

    // The browser sign-in asks its own profile endpoint.
    EXPECT_EQ(onGraphWorker([&] { return makeSignIn()->accountAddress(QStringLiteral("at-2")); }),
              QStringLiteral("Ada.Lind@lab.example.org"));
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer at-2"));
}

TEST_F(GraphSignInTest, TheMailboxAddressIsTheMailOrElseTheUserPrincipalName)
{
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        QString address; // empty: fails
        QString failure;
    };
    const QString unreadable = QStringLiteral("the signed-in profile could not be read");
    const QString noAddress = QStringLiteral("the signed-in profile has no mailbox address");
    const Row rows[] = {
        {"mail as it stands", signInJsonReply(200, R"({"mail":" Ada.Lind@Lab.example.org ","userPrincipalName":"x"})"),
         QStringLiteral(" Ada.Lind@Lab.example.org "), {}},
        {"empty mail", signInJsonReply(200, R"({"mail":"","userPrincipalName":"ada@lab.onmicrosoft.com"})"),
         QStringLiteral("ada@lab.onmicrosoft.com"), {}},
        {"null mail", signInJsonReply(200, R"({"mail":null,"userPrincipalName":"ada@lab.onmicrosoft.com"})"),
         QStringLiteral("ada@lab.onmicrosoft.com"), {}},
        {"neither", signInJsonReply(200, R"({"mail":"","@odata.context":"x"})"), {}, noAddress},
        {"401", signInJsonReply(401, R"({"error":{"code":"InvalidAuthenticationToken"}})"), {}, unreadable},
        {"302", ScriptedReply::text(302, "").withHeader("Location", "/v1.0/elsewhere"), {}, unreadable},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(ReplyScript().onPath(kSignInProfilePath, row.reply));
        const auto lookup = [&] {
            return onGraphWorker([&] { return GraphOAuth::accountAddress(*http, endpoints(), QStringLiteral("at")); });
        };
        if (row.failure.isEmpty()) {
            EXPECT_EQ(lookup(), row.address);
            continue;
        }
        const std::optional<AuthError> error = signInThrown<AuthError>([&] { lookup(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), AuthError::Kind::tokenEndpoint);
        EXPECT_EQ(error->text(), row.failure);
    }

    server.setScript(ReplyScript().onPath(kSignInProfilePath, signInJsonReply(200, "<html>")));
    EXPECT_TRUE(signInThrown<DecodingError>([&] {
        onGraphWorker([&] { return GraphOAuth::accountAddress(*http, endpoints(), QStringLiteral("at")); });
    }));
}

// ---- The browser sign-in ---------------------------------------------------

TEST_F(GraphSignInTest, ASignInOpensTheAuthorizePageAndRedeemsTheCallbacksCode)
{
    const auto signIn = makeSignIn();
    deliverAtFirstPause(*signIn, {goodSignInCallback()});
    SignInLogCapture log;

    const GraphOAuth::TokenResponse tokens = signInOnWorker(*signIn, QStringLiteral(" ") + kSignInClientID.toUpper()
                                                                         + QStringLiteral("\n"));
    EXPECT_EQ(tokens.accessToken, QStringLiteral("eyJ0eXAiOiJKV1QiLCJub25jZSI6.access-token-1"));
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened()[0], GraphOAuth::authorizeURL(endpoints(), kSignInClientID, kSignInState, kRfc7636Challenge));
    EXPECT_EQ(taken(), QList<bool>{true});
    EXPECT_FALSE(signIn->isWaiting());

    const QList<RecordedRequest> requests = tokenRequests();
    ASSERT_EQ(requests.size(), 1);
    const QUrlQuery sent(QString::fromUtf8(requests[0].body));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("code")), kSignInCode);
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("client_id")), kSignInClientID);
    // The verifier sent is the one whose challenge the authorize page carried.
    EXPECT_EQ(GraphOAuth::PKCE::challengeFor(sent.queryItemValue(QStringLiteral("code_verifier"))),
              QUrlQuery(opened()[0]).queryItemValue(QStringLiteral("code_challenge")));

    // A callback after the sign-in ended is ignored.
    EXPECT_FALSE(signIn->receiveCallback(QUrl(goodSignInCallback())));
    EXPECT_EQ(tokenRequests().size(), 1);
    EXPECT_FALSE(log.text().contains(kSignInCode));
    EXPECT_FALSE(log.text().contains(kRfc7636Verifier));
}

TEST_F(GraphSignInTest, OnlyTheWaitingSignInsExactCallbackIsTaken)
{
    struct Row
    {
        const char *name;
        QStringList links;
        QList<bool> taken;
        // none: signed in with the code of the taken link; else the error.
        std::optional<AuthError::Kind> failure;
        QString failureText;
    };
    const QString state = QStringLiteral("&state=") + kSignInState;
    const Row rows[] = {
        {"the redirect", {goodSignInCallback()}, {true}, std::nullopt, {}},
        {"scheme and host in capitals, a slash path",
         {QStringLiteral("QUORVEXMAIL://AUTH/?code=") + kSignInCode + state}, {true}, std::nullopt, {}},
        {"another scheme", {QStringLiteral("quorvex://auth?code=") + kSignInCode + state}, {false},
         AuthError::Kind::signInCancelled, {}},
        {"another host", {QStringLiteral("quorvexmail://login?code=") + kSignInCode + state}, {false},
         AuthError::Kind::signInCancelled, {}},
        {"a port", {QStringLiteral("quorvexmail://auth:8080?code=") + kSignInCode + state}, {false},
         AuthError::Kind::signInCancelled, {}},
        {"a user", {QStringLiteral("quorvexmail://ada@auth?code=") + kSignInCode + state}, {false},
         AuthError::Kind::signInCancelled, {}},
        {"a path", {QStringLiteral("quorvexmail://auth/done?code=") + kSignInCode + state}, {false},
         AuthError::Kind::signInCancelled, {}},
        {"a fragment", {goodSignInCallback() + QStringLiteral("#x")}, {false}, AuthError::Kind::signInCancelled, {}},
        {"another state",
         {signInCallback(QStringLiteral("code=") + kSignInCode
                         + QStringLiteral("&state=6F9619FF-8B86-4D11-B42D-00C04FC964FF&error_description=x"))},
         {false}, AuthError::Kind::signInCancelled, {}},
        {"the state in lower case",
         {signInCallback(QStringLiteral("code=") + kSignInCode + QStringLiteral("&state=") + kSignInState.toLower())},
         {false}, AuthError::Kind::signInCancelled, {}},
        {"no state", {signInCallback(QStringLiteral("code=") + kSignInCode)}, {false}, AuthError::Kind::signInCancelled,
         {}},
        {"ignored links before the redirect",
         {signInCallback(QStringLiteral("code=forged&state=6F9619FF-8B86-4D11-B42D-00C04FC964FF")),
          QStringLiteral("quorvexmail://login?code=forged") + state, goodSignInCallback()},
         {false, false, true}, std::nullopt, {}},
        {"a second callback", {goodSignInCallback(), goodSignInCallback(QStringLiteral("second-code"))}, {true, false},
         std::nullopt, {}},
        {"an error with a description",
         {signInCallback(QStringLiteral("error=access_denied&error_description=The%20user%20declined.") + state)},
         {true}, AuthError::Kind::tokenEndpoint, QStringLiteral("The user declined.")},
        {"an error without a description", {signInCallback(QStringLiteral("error=access_denied") + state)}, {true},
         AuthError::Kind::malformedCallback, {}},
        {"neither code nor error", {signInCallback(state.mid(1))}, {true}, AuthError::Kind::malformedCallback, {}},
        {"a code without a value", {signInCallback(QStringLiteral("code") + state)}, {true},
         AuthError::Kind::malformedCallback, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.setScript(ReplyScript().onPath(kSignInTokenPath, signInJsonReply(200, graphFixture("TokenSuccess.json"))));
        const int requestsBefore = int(tokenRequests().size());
        clock = std::make_shared<FakeClock>();
        const auto signIn = makeSignIn();
        deliverAtFirstPause(*signIn, row.links);
        SignInLogCapture log;

        std::optional<AuthError> error;
        try {
            signInOnWorker(*signIn);
        } catch (const AuthError &thrown) {
            error = thrown;
        }
        EXPECT_EQ(error.has_value(), row.failure.has_value());
        if (error && row.failure) {
            EXPECT_EQ(error->kind(), *row.failure);
            if (!row.failureText.isEmpty()) {
                EXPECT_EQ(error->text(), row.failureText);
            }
        }
        EXPECT_EQ(taken().mid(taken().size() - row.links.size()), row.taken);
        EXPECT_FALSE(signIn->isWaiting());

        const QList<RecordedRequest> requests = tokenRequests().mid(requestsBefore);
        if (row.failure) {
            EXPECT_TRUE(requests.isEmpty()) << "no code is redeemed";
        } else {
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(QUrlQuery(QString::fromUtf8(requests[0].body)).queryItemValue(QStringLiteral("code")), kSignInCode);
        }
        // Ignored links are logged without their query.
        for (const QString &secret : {kSignInCode, QStringLiteral("forged"), kSignInState, kRfc7636Verifier})
            EXPECT_FALSE(log.text().contains(secret)) << log.text().toStdString();
    }
}

TEST_F(GraphSignInTest, ACallbackWhileNoSignInWaitsIsIgnored)
{
    const auto signIn = makeSignIn();
    SignInLogCapture log;
    EXPECT_FALSE(signIn->receiveCallback(QUrl(goodSignInCallback())));
    EXPECT_FALSE(signIn->isWaiting());
    EXPECT_TRUE(log.text().contains(QStringLiteral("no sign-in is waiting")));
    EXPECT_FALSE(log.text().contains(kSignInCode));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GraphSignInTest, CancellingTheCallerEndsTheWaitWithTheCancellationError)
{
    const auto signIn = makeSignIn();
    int pauses = 0;
    clock->onSleep = [&](std::chrono::milliseconds) {
        if (++pauses == 3)
            cancel.cancel();
    };
    EXPECT_TRUE(signInThrown<CancellationError>([&] { signInOnWorker(*signIn); }));
    EXPECT_EQ(pauses, 3);
    EXPECT_FALSE(signIn->isWaiting());
    EXPECT_FALSE(signIn->receiveCallback(QUrl(goodSignInCallback())));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GraphSignInTest, ACallerCancelledBeforehandOpensNothing)
{
    const auto signIn = makeSignIn();
    cancel.cancel();
    EXPECT_TRUE(signInThrown<CancellationError>([&] { signInOnWorker(*signIn); }));
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(GraphSignInTest, WithoutACallbackTheSignInEndsAsCancelledWhenItsTimeRunsOut)
{
    const auto signIn = makeSignIn(BrowserGraphSignIn::kDefaultTimeout);
    const std::chrono::nanoseconds started = clock->continuousNow();
    const std::optional<AuthError> error = signInThrown<AuthError>([&] { signInOnWorker(*signIn); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), AuthError::Kind::signInCancelled);
    EXPECT_EQ(error->errorDescription(), QStringLiteral("Sign-in was cancelled."));
    EXPECT_EQ(clock->continuousNow() - started, std::chrono::minutes(10));
    for (const std::chrono::milliseconds pause : clock->sleeps())
        EXPECT_LE(pause, BrowserGraphSignIn::kPollInterval);
    EXPECT_FALSE(signIn->isWaiting());
    EXPECT_FALSE(signIn->receiveCallback(QUrl(goodSignInCallback())));
}

TEST_F(GraphSignInTest, ABrowserThatDoesNotOpenMeansTheSignInCouldNotStart)
{
    browserOpens = false;
    const auto signIn = makeSignIn();
    const std::optional<AuthError> error = signInThrown<AuthError>([&] { signInOnWorker(*signIn); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), AuthError::Kind::signInCouldNotStart);
    EXPECT_EQ(error->errorDescription(), QStringLiteral("Microsoft 365 sign-in could not open the system browser."));
    EXPECT_EQ(opened().size(), 1);
    EXPECT_FALSE(signIn->isWaiting());
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(GraphSignInTest, ASecondSignInWhileOneWaitsCannotStartAndTheFirstGoesOn)
{
    const auto signIn = makeSignIn();
    std::optional<AuthError> second;
    bool delivered = false;
    clock->onSleep = [&](std::chrono::milliseconds) {
        if (std::exchange(delivered, true))
            return;
        second = signInThrown<AuthError>([&] { signIn->signIn(kSignInClientID, nullptr); });
        signIn->receiveCallback(QUrl(goodSignInCallback()));
    };
    EXPECT_EQ(signInOnWorker(*signIn).accessToken, QStringLiteral("eyJ0eXAiOiJKV1QiLCJub25jZSI6.access-token-1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind(), AuthError::Kind::signInCouldNotStart);
    EXPECT_EQ(opened().size(), 1) << "the second sign-in opened nothing";
}

TEST_F(GraphSignInTest, AClientIDThatIsNotAUUIDFailsBeforeTheBrowserOpens)
{
    const auto signIn = makeSignIn();
    for (const QString &clientID : {QString(), QStringLiteral("my-app"), kSignInClientID + QStringLiteral("0")}) {
        const std::optional<AuthError> error = signInThrown<AuthError>([&] { signInOnWorker(*signIn, clientID); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), AuthError::Kind::clientNotConfigured);
    }
    EXPECT_TRUE(opened().empty());
}

TEST_F(GraphSignInTest, AnErrorOfTheCodeRedemptionCarriesNoCodeOrVerifier)
{
    answerTokenRequests(signInJsonReply(
        400, (R"({"error":"invalid_grant","error_description":"AADSTS70000: code )" + kSignInCode + " with verifier "
              + kRfc7636Verifier + R"( is not valid"})")
                 .toUtf8()));
    const auto signIn = makeSignIn();
    deliverAtFirstPause(*signIn, {goodSignInCallback()});
    SignInLogCapture log;
    const std::optional<AuthError> error = signInThrown<AuthError>([&] { signInOnWorker(*signIn); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), AuthError::Kind::reauthenticationRequired);
    EXPECT_EQ(error->text(), QStringLiteral("invalid_grant: AADSTS70000: code (hidden) with verifier (hidden) is not valid"));
    EXPECT_FALSE(log.text().contains(kSignInCode));
}

TEST_F(GraphSignInTest, TheStandardSignInIsTheOneBrowserSignInOfTheProcess)
{
    const std::shared_ptr<GraphSignIn> standard = GraphSignIn::standard();
    EXPECT_EQ(standard, GraphSignIn::standard());
    ASSERT_TRUE(std::dynamic_pointer_cast<BrowserGraphSignIn>(standard));
    // The tests install no browser: it cannot open one.
    const std::optional<AuthError> error
        = signInThrown<AuthError>([&] { onGraphWorker([&] { return standard->signIn(kSignInClientID, nullptr); }); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), AuthError::Kind::signInCouldNotStart);
    EXPECT_FALSE(standard->receiveCallback(QUrl(goodSignInCallback())));
}

} // namespace
