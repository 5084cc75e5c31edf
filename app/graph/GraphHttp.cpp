#include "graph/GraphHttp.h"

#include "domain/EWSError.h"
#include "graph/GraphClient.h"
#include "platform/HttpTransport.h"

#include <QJsonDocument>

QJsonObject GraphHttp::getObject(HttpTransport &http, const QString &path, const QString &accessToken)
{
    HttpRequest request;
    request.url = QUrl(GraphClient::baseURL() + path);
    request.headers.append(HttpHeader{"Authorization", "Bearer " + accessToken.toUtf8()});
    request.headers.append(HttpHeader{"Accept", "application/json"});
    const HttpResponse response = http.send(request);
    if (response.status == 401)
        throw EWSError::signInExpired(QStringLiteral("HTTP 401"));
    if (response.status < 200 || response.status > 299)
        throw EWSError::httpError(response.status, std::nullopt);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EWSError::parseFailure(QStringLiteral("Microsoft Graph answered with no JSON object"));
    return document.object();
}
