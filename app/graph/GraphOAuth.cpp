#include "graph/GraphOAuth.h"

#include "accounts/GraphClientIDs.h"
#include "domain/Localized.h"
#include "graph/GraphClient.h"

#include <QCryptographicHash>
#include <QUuid>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace GraphOAuth {

namespace {

QString describe(AuthError::Kind kind, const QString &text)
{
    switch (kind) {
    case AuthError::Kind::tokenEndpoint:
        return localizedFormat(QStringLiteral("Microsoft sign-in failed: %@"), {text});
    case AuthError::Kind::reauthenticationRequired:
        return localizedFormat(
            QStringLiteral("The Microsoft 365 sign-in expired (%@). Sign in again in Settings (Ctrl+,)."), {text});
    case AuthError::Kind::signInCancelled:
        return localized(QStringLiteral("Sign-in was cancelled."));
    case AuthError::Kind::malformedCallback:
        return localized(QStringLiteral("The Microsoft sign-in response was malformed."));
    case AuthError::Kind::notSignedIn:
        return localized(
            QStringLiteral("This Microsoft 365 account has no saved sign-in. Sign in again in Settings (Ctrl+,)."));
    case AuthError::Kind::clientNotConfigured:
        return localized(QStringLiteral(
            "Enter the Application (client) ID from your Microsoft Entra app registration before signing in."));
    case AuthError::Kind::secureRandomUnavailable:
        return localized(QStringLiteral("Microsoft 365 sign-in could not create a secure login challenge."));
    case AuthError::Kind::signInCouldNotStart:
        return localized(QStringLiteral("Microsoft 365 sign-in could not open the system browser."));
    case AuthError::Kind::refreshTokenPersistenceFailed:
        return localized(QStringLiteral("The refreshed Microsoft 365 sign-in could not be saved securely. Try again "
                                        "before quitting the app."));
    }
    return QString();
}

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// RFC 3986 unreserved characters, extended to every Unicode letter, mark and
// number as the form encoding leaves them.
bool isFormSafe(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint) || codePoint == U'-' || codePoint == U'.'
           || codePoint == U'_' || codePoint == U'~';
}

QString formEncodedValue(const QString &value)
{
    QString encoded;
    encoded.reserve(value.size() * 3);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar unit = value.at(i);
        qsizetype length = 1;
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, value.at(i + 1));
            length = 2;
        } else if (unit.isSurrogate()) {
            return value; // not valid UTF-16: cannot be encoded, written as it stands
        }
        const QStringView character = QStringView(value).mid(i, length);
        if (isFormSafe(codePoint)) {
            encoded += character;
        } else {
            for (const char byte : character.toUtf8())
                encoded += QLatin1Char('%')
                           + QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0');
        }
        i += length - 1;
    }
    return encoded;
}

// A query name or value as URL query text: unreserved characters and those
// a query may carry literally stay; "&", "=", "+", "#" and the rest are
// percent-encoded.
QString queryEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*,;:@/?"));
}

QString withoutTrailingSlash(QString root)
{
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

} // namespace

// ---- Errors -------------------------------------------------------------------

AuthError::AuthError(Kind kind, QString text)
    : std::runtime_error(describe(kind, text).toStdString())
    , m_kind(kind)
    , m_text(std::move(text))
{
}

AuthError AuthError::tokenEndpoint(const QString &detail) { return AuthError(Kind::tokenEndpoint, detail); }
AuthError AuthError::reauthenticationRequired(const QString &detail)
{
    return AuthError(Kind::reauthenticationRequired, detail);
}
AuthError AuthError::signInCancelled() { return AuthError(Kind::signInCancelled, {}); }
AuthError AuthError::malformedCallback() { return AuthError(Kind::malformedCallback, {}); }
AuthError AuthError::notSignedIn() { return AuthError(Kind::notSignedIn, {}); }
AuthError AuthError::clientNotConfigured() { return AuthError(Kind::clientNotConfigured, {}); }
AuthError AuthError::secureRandomUnavailable() { return AuthError(Kind::secureRandomUnavailable, {}); }
AuthError AuthError::signInCouldNotStart() { return AuthError(Kind::signInCouldNotStart, {}); }
AuthError AuthError::refreshTokenPersistenceFailed() { return AuthError(Kind::refreshTokenPersistenceFailed, {}); }

QString AuthError::errorDescription() const
{
    return describe(m_kind, m_text);
}

// ---- Endpoints ----------------------------------------------------------------

Endpoints Endpoints::at(const QString &loginRoot, const QString &graphServiceRoot)
{
    const QString login = withoutTrailingSlash(loginRoot) + QStringLiteral("/organizations/oauth2/v2.0/");
    Endpoints endpoints;
    endpoints.authorize = QUrl(login + QStringLiteral("authorize"), QUrl::StrictMode);
    endpoints.token = QUrl(login + QStringLiteral("token"), QUrl::StrictMode);
    endpoints.profile = QUrl(withoutTrailingSlash(graphServiceRoot) + QStringLiteral("/me?$select=mail,userPrincipalName"),
                             QUrl::StrictMode);
    return endpoints;
}

const Endpoints &Endpoints::microsoft()
{
    static const Endpoints endpoints
        = at(QStringLiteral("https://login.microsoftonline.com"), GraphClient::standardServiceRoot().toString());
    return endpoints;
}

// ---- Client ID, random values, PKCE ------------------------------------------

std::optional<QString> validatedClientID(const QString &text)
{
    return GraphClientIDs::validated(text);
}

RandomSource secureRandomSource()
{
    return [](unsigned char *bytes, int count) { return RAND_bytes(bytes, count) == 1 ? 0 : -1; };
}

PKCE::PKCE(const RandomSource &randomBytes)
{
    // RFC 7636 §4.1: 32 octets of entropy, base64url without padding.
    unsigned char octets[32] = {};
    if (!randomBytes || randomBytes(octets, sizeof octets) != 0) {
        OPENSSL_cleanse(octets, sizeof octets);
        throw AuthError::secureRandomUnavailable();
    }
    verifier = base64URL(QByteArray(reinterpret_cast<const char *>(octets), sizeof octets));
    OPENSSL_cleanse(octets, sizeof octets);
    challenge = challengeFor(verifier);
}

QString PKCE::challengeFor(const QString &verifier)
{
    // RFC 7636 §4.2, S256: BASE64URL(SHA256(ASCII(code_verifier))).
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString randomState(const RandomSource &randomBytes)
{
    unsigned char octets[16] = {};
    if (!randomBytes || randomBytes(octets, sizeof octets) != 0)
        throw AuthError::secureRandomUnavailable();
    // RFC 4122 §4.4: version 4, variant 10.
    octets[6] = static_cast<unsigned char>((octets[6] & 0x0F) | 0x40);
    octets[8] = static_cast<unsigned char>((octets[8] & 0x3F) | 0x80);
    const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(octets, sizeof octets));
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// ---- Forms and the authorize URL ---------------------------------------------

QString formEncode(const Form &form)
{
    QStringList pairs;
    pairs.reserve(form.size());
    for (auto field = form.constBegin(); field != form.constEnd(); ++field) // QMap: sorted by name
        pairs.append(field.key() + u'=' + formEncodedValue(field.value()));
    return pairs.join(u'&');
}

Form refreshTokenForm(const QString &refreshToken, const QString &clientID)
{
    return Form{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("scope"), kScope},
    };
}

Form authorizationCodeForm(const QString &code, const QString &clientID, const QString &verifier)
{
    return Form{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), kRedirectURI},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("scope"), kScope},
    };
}

QUrl authorizeURL(const Endpoints &endpoints, const QString &clientID, const QString &state,
                  const QString &challenge)
{
    // No login hint, domain hint or nonce: the user picks the account.
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), kRedirectURI},
        {QStringLiteral("response_mode"), QStringLiteral("query")},
        {QStringLiteral("scope"), kScope},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    };
    QStringList query;
    for (const auto &[name, value] : items)
        query.append(queryEncoded(name) + u'=' + queryEncoded(value));
    QUrl url = endpoints.authorize;
    url.setQuery(query.join(u'&'), QUrl::StrictMode);
    return url;
}

// ---- The callback -------------------------------------------------------------

std::optional<QList<CallbackItem>> callbackItems(const QUrl &url)
{
    // The authority is the host alone: no user, password or port.
    if (!url.isValid() || url.scheme().compare(kCallbackScheme, Qt::CaseInsensitive) != 0
        || url.authority(QUrl::FullyEncoded).compare(kCallbackHost, Qt::CaseInsensitive) != 0 || url.hasFragment())
        return std::nullopt;
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && path != u"/")
        return std::nullopt;

    QList<CallbackItem> items;
    if (!url.hasQuery())
        return items;
    // Split the encoded query itself: a "%26" or "%3D" inside a value stays
    // part of it, and "+" is a plus sign, not a space.
    const QStringList pieces = url.query(QUrl::FullyEncoded).split(u'&');
    for (const QString &piece : pieces) {
        const qsizetype equals = piece.indexOf(u'=');
        CallbackItem item;
        item.name = QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8());
        if (equals >= 0)
            item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        items.append(item);
    }
    return items;
}

std::optional<QString> callbackValue(const QList<CallbackItem> &items, const QString &name)
{
    for (const CallbackItem &item : items) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

} // namespace GraphOAuth
