#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class CancellationToken;
class HttpTransport;

// The Microsoft 365 sign-in: the OAuth 2.0 authorization-code flow with PKCE
// (RFC 7636, method S256) against the Microsoft identity platform for the
// tenant "organizations", its token answers and errors, the client ID rule,
// and the lookup of the signed-in mailbox in Microsoft Graph. Holds no state;
// the interactive browser sign-in that uses these is BrowserGraphSignIn.
namespace GraphOAuth {

// Where the sign-in is answered: "quorvexmail://auth", a link of the
// application's own scheme that the desktop hands back to it.
inline const QString kRedirectURI = QStringLiteral("quorvexmail://auth");
inline const QString kCallbackScheme = QStringLiteral("quorvexmail");
inline const QString kCallbackHost = QStringLiteral("auth");
// Asked for at sign-in and at every refresh.
inline const QString kScope = QStringLiteral("offline_access User.Read Mail.ReadWrite Mail.Send Calendars.ReadWrite");
// Of the token request and the profile lookup.
inline constexpr std::chrono::seconds kRequestTimeout{60};

// The authorize and token endpoints of the identity platform and the profile
// lookup of Microsoft Graph. The product always uses microsoft(); tests point
// them at a loopback server.
struct Endpoints
{
    QUrl authorize; // <login root>/organizations/oauth2/v2.0/authorize
    QUrl token;     // <login root>/organizations/oauth2/v2.0/token
    QUrl profile;   // <Graph service root>/me?$select=mail,userPrincipalName

    // `loginRoot` and `graphServiceRoot` as scheme, host, port and an
    // optional path prefix ("https://graph.microsoft.com/v1.0").
    static Endpoints at(const QString &loginRoot, const QString &graphServiceRoot);
    // login.microsoftonline.com and Microsoft Graph v1.0 of the public cloud.
    static const Endpoints &microsoft();
};

// What the token endpoint answered for one sign-in or refresh. Other keys of
// the JSON object are ignored.
struct TokenResponse
{
    QString accessToken;                 // "access_token", required
    std::optional<QString> refreshToken; // "refresh_token", absent or null: none
    qint64 expiresIn = 0;                // "expires_in", required, a JSON number of seconds

    // Throws DecodingError (naming the key, never a value).
    static TokenResponse decode(const QByteArray &json);

    bool operator==(const TokenResponse &other) const = default;
};

// The error body of the token endpoint (RFC 6749 §5.2).
struct OAuthErrorResponse
{
    QString error;                           // "error", required
    std::optional<QString> errorDescription; // "error_description", absent or null: none

    // Throws DecodingError.
    static OAuthErrorResponse decode(const QByteArray &json);
};

// The errors of the sign-in and token handling; the description is the
// sentence shown to the user. Never carries a token, a code or the verifier.
class AuthError : public std::runtime_error
{
public:
    enum class Kind {
        tokenEndpoint,                // the sign-in or the token endpoint refused; text says why
        reauthenticationRequired,     // the grant no longer works (invalid_grant); text says why
        signInCancelled,              // the user gave up the sign-in
        malformedCallback,            // the sign-in callback could not be used
        notSignedIn,                  // no usable token is held
        clientNotConfigured,          // no valid application (client) ID
        secureRandomUnavailable,      // no random bytes for the PKCE verifier
        signInCouldNotStart,          // the browser could not be opened, or a sign-in is already waiting
        refreshTokenPersistenceFailed // the refresh token could not be stored
    };

    static AuthError tokenEndpoint(const QString &detail);
    static AuthError reauthenticationRequired(const QString &detail);
    static AuthError signInCancelled();
    static AuthError malformedCallback();
    static AuthError notSignedIn();
    static AuthError clientNotConfigured();
    static AuthError secureRandomUnavailable();
    static AuthError signInCouldNotStart();
    static AuthError refreshTokenPersistenceFailed();

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    QString errorDescription() const;

private:
    AuthError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
};

// Trims white space and line breaks; a UUID text becomes its lower-case
// 36-character form, anything else gives none.
std::optional<QString> validatedClientID(const QString &text);

// Fills `count` bytes at `bytes`; 0 on success, anything else is a failure.
using RandomSource = std::function<int(unsigned char *bytes, int count)>;
// The operating system's cryptographically secure generator (OpenSSL's
// RAND_bytes), which reports a failure instead of falling back to weak bytes.
RandomSource secureRandomSource();

// A PKCE verifier and its S256 challenge (RFC 7636 §4.1, §4.2).
struct PKCE
{
    QString verifier;  // base64url without padding of 32 random bytes: 43 characters
    QString challenge; // base64url without padding of SHA-256(verifier): 43 characters

    // Throws AuthError::secureRandomUnavailable when the source fails.
    explicit PKCE(const RandomSource &randomBytes = secureRandomSource());

    static QString challengeFor(const QString &verifier);
};

// A fresh random UUID (version 4) from `randomBytes`, as canonical upper-case
// text of 36 characters: the sign-in's `state`. Throws
// AuthError::secureRandomUnavailable when the source fails.
QString randomState(const RandomSource &randomBytes = secureRandomSource());

// The body of a token request: field name → value.
using Form = QMap<QString, QString>;

// The pairs sorted by name, each written as the name unchanged, "=" and the
// value percent-encoded in UTF-8 except letters, marks, digits and "-._~"
// (a space is "%20", never "+"), joined with "&".
QString formEncode(const Form &form);
// client_id, grant_type "refresh_token", refresh_token and scope.
Form refreshTokenForm(const QString &refreshToken, const QString &clientID);
// client_id, grant_type "authorization_code", code, redirect_uri,
// code_verifier and scope.
Form authorizationCodeForm(const QString &code, const QString &clientID, const QString &verifier);

// The authorize endpoint with client_id, response_type "code", redirect_uri,
// response_mode "query", scope, state, code_challenge,
// code_challenge_method "S256" and prompt "select_account", in this order.
QUrl authorizeURL(const Endpoints &endpoints, const QString &clientID, const QString &state,
                  const QString &challenge);

// POSTs `form` to the token endpoint, sent once (never repeated by the
// transport). Throws HttpTransportError when no answer came,
// CancellationError when `cancel` fired; DecodingError
// for a 200 body that is not a token response; for any other status
// AuthError::reauthenticationRequired when the error is "invalid_grant",
// AuthError::tokenEndpoint for any other error ("<error>: <description>") and
// for an answer without an OAuth error body ("HTTP <status>"). A secret value
// of the form (code, verifier, refresh token) that the server echoes is
// blanked out of the message. Blocks: call on a worker.
TokenResponse requestToken(HttpTransport &http, const Endpoints &endpoints, const Form &form,
                           const CancellationToken *cancel = nullptr);

// The signed-in mailbox: `mail` when present and not empty, else
// `userPrincipalName`, as the profile lookup gave it. Throws
// HttpTransportError when no answer came, CancellationError when `cancel`
// fired; AuthError::tokenEndpoint("the
// signed-in profile could not be read") for any status but 200,
// DecodingError for a body that is not a profile and
// AuthError::tokenEndpoint("the signed-in profile has no mailbox address")
// when both are empty. Blocks: call on a worker.
QString accountAddress(HttpTransport &http, const Endpoints &endpoints, const QString &accessToken,
                       const CancellationToken *cancel = nullptr);

// One query item of a sign-in callback; an item written without "=" has no value.
struct CallbackItem
{
    QString name;
    std::optional<QString> value;
};

// The query items of a sign-in callback (percent-decoded; "+" stays "+"),
// when `url` is exactly the redirect URI: scheme "quorvexmail" and host
// "auth" (either in any case), no user, password, port or fragment, and no
// path but an empty one or "/". None for every other link.
std::optional<QList<CallbackItem>> callbackItems(const QUrl &url);
// The value of the first item named `name`; none when there is no such item
// or it has no value.
std::optional<QString> callbackValue(const QList<CallbackItem> &items, const QString &name);

} // namespace GraphOAuth
