#include "state/ServerAddressRules.h"

#include <QStringList>

#include <algorithm>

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

// Removes white space, line breaks and the quoting characters people paste
// around an address from both ends.
QString trimmedOfQuoting(const QString &text)
{
    const auto strip = [](QChar character) {
        return character.isSpace() || character == u'<' || character == u'>' || character == u'"' || character == u'\'';
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Where a link inside text ends. ">" is no address character either: a link
// pasted as <https://...> ends before it.
bool endsAddress(QChar character)
{
    return character.isSpace() || character == u')' || character == u']' || character == u'<' || character == u'>';
}

} // namespace

QString ServerAddressRules::firstURL(const QString &text)
{
    if (const qsizetype open = text.indexOf(u'('); open >= 0) {
        const qsizetype close = text.indexOf(u')', open + 1);
        if (close >= 0) {
            const QString enclosed = text.mid(open + 1, close - open - 1);
            if (enclosed.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
                return enclosed;
        }
    }
    const qsizetype secure = text.indexOf(QStringLiteral("https://"), 0, Qt::CaseInsensitive);
    const qsizetype plain = text.indexOf(QStringLiteral("http://"), 0, Qt::CaseInsensitive);
    if (secure < 0 && plain < 0)
        return text;
    const qsizetype start = secure < 0 ? plain : (plain < 0 ? secure : std::min(secure, plain));
    qsizetype end = start;
    while (end < text.size() && !endsAddress(text.at(end)))
        ++end;
    return text.mid(start, end - start);
}

QString ServerAddressRules::normalizedEWSURL(const QString &input)
{
    QString text = trimmedOfQuoting(firstURL(input.trimmed()));
    const QString lowered = text.toLower();
    if (!lowered.startsWith(QStringLiteral("http://")) && !lowered.startsWith(QStringLiteral("https://"))
        && text.contains(u'.'))
        text.prepend(QStringLiteral("https://"));

    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return text;
    url.setScheme(url.scheme().toLower());
    if (!url.host().isEmpty())
        url.setHost(url.host().toLower());

    const QString path = url.path(QUrl::FullyEncoded);
    const QString loweredPath = path.toLower();
    if (path.isEmpty() || path == u"/")
        url.setPath(QStringLiteral("/EWS/Exchange.asmx"));
    else if (loweredPath.endsWith(QStringLiteral("/ews/services.wsdl")))
        url.setPath(path.chopped(13) + QStringLiteral("Exchange.asmx"), QUrl::TolerantMode);
    else if (loweredPath.endsWith(QStringLiteral("/ews/exchange.asmx/")))
        url.setPath(path.chopped(1), QUrl::TolerantMode);

    const QString result = url.toString(QUrl::FullyEncoded);
    return result.isEmpty() ? text : result;
}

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

QString ServerAddressRules::withoutUserInfo(const QString &address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = address.size();
    for (qsizetype index = authorityStart; index < address.size(); ++index) {
        const QChar c = address.at(index);
        if (c == u'/' || c == u'?' || c == u'#') {
            authorityEnd = index;
            break;
        }
    }
    if (authorityEnd <= authorityStart)
        return address;
    const qsizetype at = address.lastIndexOf(u'@', authorityEnd - 1);
    if (at < authorityStart)
        return address;
    return address.left(authorityStart) + address.mid(at + 1);
}
