#pragma once

#include <QJsonObject>
#include <QString>

class HttpTransport;

namespace GraphHttp {

// GET of a Microsoft Graph resource ("/me", …) with a bearer token; the JSON
// object it answers. Throws EWSError: signInExpired for 401, httpError for
// other error statuses, parseFailure for a body that is not a JSON object;
// HttpTransportError when no answer came.
QJsonObject getObject(HttpTransport &http, const QString &path, const QString &accessToken);

} // namespace GraphHttp
