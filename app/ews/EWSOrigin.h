#pragma once

#include <QUrl>

// The same-origin rule of the Exchange client: an answer or a redirect is
// used only when it comes from the configured endpoint's scheme, host and
// port (a missing port counting as the scheme's default).
namespace EWSOrigin {

// `port` when above 0; else 443 for https, 80 for http, −1 otherwise.
int normalizedPort(int port, const QString &scheme);

// Whether `url` has the origin of `endpoint`; false for a URL without host.
bool isSameOrigin(const QUrl &endpoint, const QUrl &url);

} // namespace EWSOrigin
