#include "shell/core/ApplicationLink.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString kScheme = QStringLiteral("quorvex");

QString trimmedPath(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The query items by name, or none when one is repeated or not in `allowed`.
std::optional<QHash<QString, QString>> queryItems(const QUrl &url, const QStringList &allowed)
{
    QHash<QString, QString> items;
    if (!url.hasQuery())
        return items;
    const QList<std::pair<QString, QString>> pairs = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : pairs) {
        if (!allowed.contains(name) || items.contains(name))
            return std::nullopt;
        items.insert(name, value);
    }
    return items;
}

bool isTaskIdentifier(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return uuid.match(text).hasMatch();
}

// Message identifiers of the mail servers are base64 text (or URL-safe base64).
bool isMessageIdentifier(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9+/=_-]{1,1024}$"));
    return id.match(text).hasMatch();
}

// An invitation page of a lab server: https://<server>/join?code=<code>; the
// server address is the page's address without its last segment "join".
std::optional<TeamInvitation> invitationFromWebLink(const QString &text)
{
    const QUrl page(text, QUrl::StrictMode);
    if (!page.isValid() || page.scheme().toLower() != u"https" || page.host().isEmpty()
        || !page.userInfo().isEmpty() || page.hasFragment())
        return std::nullopt;
    const std::optional<QHash<QString, QString>> items = queryItems(page, {QStringLiteral("code")});
    if (!items || !items->contains(QStringLiteral("code")))
        return std::nullopt;
    QString path = page.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || path.mid(slash + 1).toLower() != u"join")
        return std::nullopt;
    QUrl server = page.adjusted(QUrl::RemoveQuery);
    server.setPath(path.left(slash), QUrl::DecodedMode);
    return TeamInvitation::parse(server.toString(QUrl::FullyEncoded), items->value(QStringLiteral("code")));
}

std::optional<TeamInvitation> invitationFromQuery(const QHash<QString, QString> &items)
{
    const QString webLink = items.value(QStringLiteral("url"));
    if (!webLink.isEmpty())
        return invitationFromWebLink(webLink);
    const QString server = items.value(QStringLiteral("server"));
    const QString code = items.value(QStringLiteral("code"));
    // A link from outside only ever points at a lab server over https.
    if (!server.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return std::nullopt;
    return TeamInvitation::parse(server, code);
}

} // namespace

bool ApplicationLink::isCollaborationJoinRoute(const QUrl &url)
{
    const QString host = url.host().toLower();
    const QString path = trimmedPath(url).toLower();
    return (host == u"collaboration" && path == u"join") || (host == u"join" && path.isEmpty());
}

std::optional<ApplicationLink> ApplicationLink::parse(const QString &text)
{
    if (text.size() > 8192)
        return std::nullopt;
    return parse(QUrl(text, QUrl::StrictMode));
}

std::optional<ApplicationLink> ApplicationLink::parse(const QUrl &url)
{
    if (!url.isValid() || url.scheme().toLower() != kScheme || !url.userInfo().isEmpty() || url.port() != -1
        || url.hasFragment())
        return std::nullopt;

    ApplicationLink link;
    if (isCollaborationJoinRoute(url)) {
        link.kind = Kind::collaborationJoin;
        const auto items
            = queryItems(url, {QStringLiteral("url"), QStringLiteral("server"), QStringLiteral("code")});
        link.invitation = items ? invitationFromQuery(*items) : std::nullopt;
        if (!link.invitation)
            link.invitationError = kInvalidInvitationLink;
        return link;
    }

    if (!trimmedPath(url).isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower();
    static const QHash<QString, Kind> plainSpaces{
        {QStringLiteral("focus"), Kind::focus},
        {QStringLiteral("triage"), Kind::triage},
        {QStringLiteral("calendar"), Kind::calendar},
        {QStringLiteral("people"), Kind::people},
    };
    if (const auto space = plainSpaces.constFind(host); space != plainSpaces.constEnd()) {
        if (url.hasQuery())
            return std::nullopt;
        link.kind = *space;
        return link;
    }
    if (host != u"todo" && host != u"mail")
        return std::nullopt;
    const auto items = queryItems(url, {QStringLiteral("id")});
    if (!items || !items->contains(QStringLiteral("id")))
        return std::nullopt;
    const QString id = items->value(QStringLiteral("id"));
    const bool todo = host == u"todo";
    if (todo ? !isTaskIdentifier(id) : !isMessageIdentifier(id))
        return std::nullopt;
    link.kind = todo ? Kind::todo : Kind::mail;
    link.identifier = id;
    return link;
}
