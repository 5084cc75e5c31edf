#include "state/ServerAddressRules.h"

#include <QStringList>

namespace {

QString stripped(QString text, QChar character)
{
    while (text.startsWith(character))
        text.remove(0, 1);
    while (text.endsWith(character))
        text.chop(1);
    return text;
}

bool isLoopbackHost(const QString &rawHost)
{
    QString host = rawHost.toLower();
    host = stripped(stripped(host, u'['), u']');
    host = stripped(host, u'.');
    if (host == u"localhost" || host.endsWith(u".localhost") || host == u"::1")
        return true;
    const QStringList pieces = host.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 4 || pieces.first() != u"127")
        return false;
    for (const QString &piece : pieces) {
        bool ok = false;
        const uint value = piece.toUInt(&ok, 10);
        if (!ok || value > 255)
            return false;
    }
    return true;
}

} // namespace

bool ServerAddressRules::isSecureOrLoopbackURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return false;
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"http") {
        const QString host = url.host();
        return !host.isEmpty() && isLoopbackHost(host);
    }
    return false;
}

bool ServerAddressRules::archiveMailboxMatches(const std::optional<QString> &owner, const QString &currentMailbox)
{
    if (!owner || owner->trimmed().isEmpty())
        return true;
    return owner->trimmed().toLower() == currentMailbox.trimmed().toLower();
}
