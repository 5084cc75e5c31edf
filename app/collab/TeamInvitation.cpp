#include "collab/TeamInvitation.h"

#include <QHostAddress>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host == u"localhost" || host.endsWith(u".localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> canonicalServerURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(url.host().toLower())))
        return std::nullopt;
    QUrl canonical = url.adjusted(QUrl::StripTrailingSlash);
    if (canonical.path() == u"/")
        canonical.setPath(QString());
    return canonical.toString(QUrl::FullyEncoded);
}

bool isValidCode(const QString &code)
{
    if (code.size() < 12 || code.size() > 256)
        return false;
    if (!code.startsWith(u"qxi_") && !code.startsWith(u"qxl_"))
        return false;
    for (qsizetype index = 4; index < code.size(); ++index) {
        const char16_t c = code.at(index).unicode();
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                             || c == u'_' || c == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

std::optional<TeamInvitation> TeamInvitation::parse(const QString &serverURL, const QString &code)
{
    const std::optional<QString> canonical = canonicalServerURL(serverURL);
    if (!canonical || !isValidCode(code))
        return std::nullopt;
    return TeamInvitation{*canonical, code};
}
