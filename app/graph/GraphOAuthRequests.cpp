// The two requests of the Microsoft sign-in: the token endpoint (RFC 6749
// §4.1.3 and §6) and the Microsoft Graph profile lookup of the mailbox.

#include "graph/GraphOAuth.h"

#include "domain/JsonDecoding.h"
#include "platform/Cancellation.h"
#include "platform/HttpTransport.h"

namespace GraphOAuth {

namespace {

// Token and profile answers are a few kilobytes.
constexpr qint64 kMaximumSignInAnswerBytes = 1024 * 1024;
// Form fields whose values are secrets.
const QStringList kSecretFormFields{QStringLiteral("code"), QStringLiteral("code_verifier"),
                                    QStringLiteral("refresh_token")};

HttpRequest signInRequest(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    request.limits.idle = kRequestTimeout;
    request.limits.overall = kRequestTimeout;
    request.maxResponseBytes = kMaximumSignInAnswerBytes;
    return request;
}

// The caller's cancellation ends a request as CancellationError, like every
// other wait of the sign-in.
HttpResponse sendSignInRequest(HttpTransport &http, const HttpRequest &request, const CancellationToken *cancel)
{
    try {
        return http.send(request, cancel);
    } catch (const HttpTransportError &error) {
        if (error.kind() == HttpTransportError::Kind::cancelled)
            throw CancellationError();
        throw;
    }
}

// `message` with every secret value of `form` (as it stands and as the form
// carried it) blanked out: the server's description is shown and may be
// logged, so an echoed code or token must not reach it.
QString withoutFormSecrets(QString message, const Form &form)
{
    for (const QString &field : kSecretFormFields) {
        const QString secret = form.value(field);
        if (secret.isEmpty())
            continue;
        message.replace(secret, QStringLiteral("(hidden)"));
        message.replace(formEncode(Form{{field, secret}}).mid(field.size() + 1), QStringLiteral("(hidden)"));
    }
    return message;
}

} // namespace

TokenResponse TokenResponse::decode(const QByteArray &json)
{
    const QJsonObject object = Json::parseObject(json);
    TokenResponse response;
    response.accessToken = Json::requireString(object, QStringLiteral("access_token"));
    response.refreshToken = Json::optionalString(object, QStringLiteral("refresh_token"));
    response.expiresIn = Json::requireInt(object, QStringLiteral("expires_in"));
    return response;
}

OAuthErrorResponse OAuthErrorResponse::decode(const QByteArray &json)
{
    const QJsonObject object = Json::parseObject(json);
    OAuthErrorResponse response;
    response.error = Json::requireString(object, QStringLiteral("error"));
    response.errorDescription = Json::optionalString(object, QStringLiteral("error_description"));
    return response;
}

TokenResponse requestToken(HttpTransport &http, const Endpoints &endpoints, const Form &form,
                           const CancellationToken *cancel)
{
    HttpRequest request = signInRequest(endpoints.token);
    request.method = "POST";
    request.headers.append(HttpHeader{"Content-Type", "application/x-www-form-urlencoded"});
    request.body = formEncode(form).toUtf8();
    // An authorization code is redeemed once: a silent resend would only
    // come back as invalid_grant.
    request.idempotent = false;
    const HttpResponse response = sendSignInRequest(http, request, cancel);

    if (response.status == 200)
        return TokenResponse::decode(response.body);
    OAuthErrorResponse error;
    try {
        error = OAuthErrorResponse::decode(response.body);
    } catch (const DecodingError &) {
        throw AuthError::tokenEndpoint(QStringLiteral("HTTP ") + QString::number(response.status));
    }
    const QString message
        = withoutFormSecrets(error.error + QStringLiteral(": ") + error.errorDescription.value_or(QString()), form);
    // Only invalid_grant means the grant itself is gone (RFC 6749 §5.2).
    if (error.error == u"invalid_grant")
        throw AuthError::reauthenticationRequired(message);
    throw AuthError::tokenEndpoint(message);
}

QString accountAddress(HttpTransport &http, const Endpoints &endpoints, const QString &accessToken,
                       const CancellationToken *cancel)
{
    HttpRequest request = signInRequest(endpoints.profile);
    request.headers.append(HttpHeader{"Authorization", "Bearer " + accessToken.toUtf8()});
    request.headers.append(HttpHeader{"Accept", "application/json"});
    const HttpResponse response = sendSignInRequest(http, request, cancel);
    if (response.status != 200)
        throw AuthError::tokenEndpoint(QStringLiteral("the signed-in profile could not be read"));

    const QJsonObject me = Json::parseObject(response.body);
    const std::optional<QString> mail = Json::optionalString(me, QStringLiteral("mail"));
    const std::optional<QString> principal = Json::optionalString(me, QStringLiteral("userPrincipalName"));
    const QString address = mail && !mail->isEmpty() ? *mail : principal.value_or(QString());
    if (address.isEmpty())
        throw AuthError::tokenEndpoint(QStringLiteral("the signed-in profile has no mailbox address"));
    return address; // as Microsoft Graph wrote it: no trimming, no change of case
}

} // namespace GraphOAuth
