#include "ews/EWSOrigin.h"

int EWSOrigin::normalizedPort(int port, const QString &scheme)
{
    if (port > 0)
        return port;
    const QString lower = scheme.toLower();
    if (lower == u"https")
        return 443;
    if (lower == u"http")
        return 80;
    return -1;
}

bool EWSOrigin::isSameOrigin(const QUrl &endpoint, const QUrl &url)
{
    if (url.host().isEmpty())
        return false;
    return url.host().compare(endpoint.host(), Qt::CaseInsensitive) == 0
           && url.scheme().toLower() == endpoint.scheme().toLower()
           && normalizedPort(url.port(), url.scheme()) == normalizedPort(endpoint.port(), endpoint.scheme());
}
