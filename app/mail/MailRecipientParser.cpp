#include "mail/MailRecipientParser.h"

#include "mail/MailRecipientError.h"

#include <QSet>

namespace MailRecipientParser {
namespace {

bool isFieldSeparator(QChar character)
{
    return character == u';' || character == u',' || character == u'\n' || character == u'\r';
}

// Whether the comma at `comma` belongs to a "Last, First <address>" name: the
// first non-empty piece of the text after it, up to the next separator, holds
// a "<".
bool commaStartsFirstName(const QString &field, qsizetype comma)
{
    qsizetype pieceStart = comma + 1;
    for (qsizetype i = comma + 1; i <= field.size(); ++i) {
        if (i < field.size() && !isFieldSeparator(field.at(i)))
            continue;
        if (i > pieceStart)
            return QStringView(field).sliced(pieceStart, i - pieceStart).contains(u'<');
        pieceStart = i + 1;
    }
    return false;
}

// The address text of one entry, or none when its brackets are malformed.
std::optional<QString> addressPart(const QString &entry)
{
    const qsizetype open = entry.lastIndexOf(u'<');
    if (open < 0) {
        const QString trimmed = entry.trimmed();
        if (trimmed.contains(u'>'))
            return std::nullopt;
        if (trimmed.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
            return trimmed.sliced(7);
        return trimmed;
    }
    const qsizetype close = entry.indexOf(u'>', open + 1);
    if (close < 0)
        return std::nullopt;
    if (!entry.sliced(close + 1).trimmed().isEmpty())
        return std::nullopt;
    const QStringView displayName = QStringView(entry).left(open);
    if (displayName.contains(u'<') || displayName.contains(u'>'))
        return std::nullopt;
    return entry.sliced(open + 1, close - open - 1).trimmed();
}

// A deliberately lenient check: one "@" with text on both sides, no blanks
// or separators, no dot at the ends of either part and no ".." in the domain.
bool isValid(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (const QChar character : address) {
        if (character.isSpace() || character == u'<' || character == u'>' || character == u',' || character == u';')
            return false;
    }
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).sliced(at + 1);
    if (local.startsWith(u'.') || local.endsWith(u'.'))
        return false;
    return !domain.startsWith(u'.') && !domain.endsWith(u'.') && !domain.contains(u"..");
}

bool hasNumericCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        if (QChar::isNumber(code))
            return true;
        if (pair)
            ++i;
    }
    return false;
}

QString trimmedOfDoubleQuotes(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u'"')
        ++start;
    while (end > start && text.at(end - 1) == u'"')
        --end;
    return text.sliced(start, end - start);
}

} // namespace

QStringList entries(const QString &field)
{
    QStringList result;
    QString entry;
    const auto endEntry = [&] {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
        entry.clear();
    };
    bool quoted = false;
    int openBrackets = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar character = field.at(i);
        if (character == u'"') {
            quoted = !quoted;
            entry.append(character);
        } else if (quoted) {
            entry.append(character);
        } else if (character == u'<') {
            ++openBrackets;
            entry.append(character);
        } else if (character == u'>') {
            openBrackets = openBrackets >= 2 ? openBrackets - 1 : 0;
            entry.append(character);
        } else if (openBrackets > 0) {
            entry.append(character);
        } else if (character == u';' || character == u'\n' || character == u'\r') {
            endEntry();
        } else if (character == u',') {
            if (!entry.contains(u'@') && !entry.contains(u'<') && commaStartsFirstName(field, i))
                entry.append(character);
            else
                endEntry();
        } else {
            entry.append(character);
        }
    }
    endEntry();
    return result;
}

QStringList addresses(const QString &field)
{
    QStringList valid;
    QSet<QString> seen;
    QStringList invalid;
    for (const QString &entry : entries(field)) {
        const std::optional<QString> address = addressPart(entry);
        if (!address) {
            invalid.append(entry);
            continue;
        }
        const QString lowered = address->toLower();
        if (!isValid(lowered)) {
            invalid.append(entry);
            continue;
        }
        if (!seen.contains(lowered)) {
            seen.insert(lowered);
            valid.append(lowered);
        }
    }
    if (!invalid.isEmpty())
        throw MailRecipientError::invalidAddresses(invalid);
    return valid;
}

std::optional<TemplateEngine::NameParts> singleRecipientNameParts(const QStringList &fields)
{
    QStringList allEntries;
    for (const QString &field : fields)
        allEntries.append(entries(field));
    QStringList found;
    try {
        found = addresses(allEntries.join(QStringLiteral("; ")));
    } catch (const MailRecipientError &) {
        return std::nullopt;
    }
    if (found.size() != 1)
        return std::nullopt;
    const QString &address = found.first();

    for (const QString &entry : std::as_const(allEntries)) {
        const qsizetype open = entry.lastIndexOf(u'<');
        if (open < 0)
            continue;
        const QString name = trimmedOfDoubleQuotes(entry.left(open).trimmed());
        if (!name.isEmpty())
            return TemplateEngine::senderNameParts(name, address);
    }
    if (hasNumericCharacter(address.left(address.indexOf(u'@'))))
        return std::nullopt;
    return TemplateEngine::senderNameParts(QString(), address);
}

} // namespace MailRecipientParser
