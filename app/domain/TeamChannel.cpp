#include "domain/TeamChannel.h"

#include "domain/Hashing.h"
#include "domain/TextOrder.h"

#include <QTextBoundaryFinder>

namespace {

// Line feed, vertical tab, form feed, carriage return, next line, line
// separator and paragraph separator.
bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool containsLineBreak(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isLineBreak(c))
            return true;
    }
    return false;
}

// The user-perceived characters (extended grapheme clusters) of a text.
QList<QStringView> graphemes(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            result.append(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype graphemeCount(const QString &text)
{
    return graphemes(text).size();
}

char32_t firstScalar(QStringView character)
{
    return character.toUcs4().value(0);
}

// QChar's letter and number categories stand in for the Unicode Alphabetic
// and Numeric_Type properties; they differ only for a few symbols and lone
// combining marks.
bool isLetterOrNumber(QStringView character)
{
    return QChar::isLetterOrNumber(firstScalar(character));
}

bool isSeparator(QStringView character)
{
    return QChar::isSpace(firstScalar(character)) || character == u"-" || character == u"_";
}

bool isControlOrFormat(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString collisionKey(const QString &name)
{
    const std::optional<QString> normalized = TeamChannel::normalizedName(name);
    const QString key = normalized ? *normalized : name.normalized(QString::NormalizationForm_C).toLower();
    // Keys compare as canonically equivalent texts.
    return key.normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<QString> TeamChannel::normalizedName(const QString &raw)
{
    // Checked before trimming: a trailing line break is refused, not trimmed.
    if (containsLineBreak(raw))
        return std::nullopt;
    // QString::trimmed drops exactly the Unicode White_Space characters, line
    // breaks included.
    QString text = raw.trimmed();
    QList<QStringView> characters = graphemes(text);
    if (!characters.isEmpty() && characters.first() == u"#") {
        text = text.mid(1).trimmed();
        characters = graphemes(text);
    }
    if (characters.isEmpty())
        return std::nullopt;

    QString result;
    bool separatorPending = false;
    for (const QStringView character : characters) {
        if (isLetterOrNumber(character)) {
            if (separatorPending && !result.isEmpty())
                result += u'-';
            result += character.toString().toLower();
            separatorPending = false;
        } else if (isSeparator(character)) {
            if (!result.isEmpty())
                separatorPending = true;
        } else {
            return std::nullopt;
        }
    }
    if (result.isEmpty())
        return std::nullopt;
    if (graphemeCount(result) > kNameMaxCharacters || result.toUtf8().size() > kNameMaxUtf8Bytes)
        return std::nullopt;
    return result;
}

std::optional<QString> TeamChannel::normalizedDescription(const QString &raw)
{
    if (containsLineBreak(raw))
        return std::nullopt;
    const QString text = raw.trimmed();
    if (graphemeCount(text) > kDescriptionMaxCharacters || text.toUtf8().size() > kDescriptionMaxUtf8Bytes)
        return std::nullopt;
    // Format characters include soft hyphens, zero-width spaces and the
    // zero-width joiner, so emoji sequences built with a joiner are refused.
    for (const char32_t c : text.toUcs4()) {
        if (isControlOrFormat(c) || isLineBreak(c))
            return std::nullopt;
    }
    return text;
}

std::optional<int> TeamChannel::disambiguationOrdinal(const TeamChannel &channel, const QList<TeamChannel> &among)
{
    const QString key = collisionKey(channel.name);
    QStringList ids;
    for (const TeamChannel &other : among) {
        if (collisionKey(other.name) == key)
            ids.append(other.id);
    }
    if (ids.size() < 2)
        return std::nullopt;
    TextOrder::sortByCodePoints(ids);
    const qsizetype index = ids.indexOf(channel.id);
    if (index < 0)
        return std::nullopt;
    return static_cast<int>(index + 1);
}

size_t qHash(const TeamChannel &channel, size_t seed)
{
    return Hashing::combine(seed, channel.id, channel.name, channel.description, channel.researchTools,
                            channel.archived);
}
