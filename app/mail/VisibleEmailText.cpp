#include "mail/VisibleEmailText.h"

#include <QSet>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <mutex>
#include <vector>

namespace VisibleEmailText {
namespace {

// The element and everything inside it contribute nothing.
const QSet<QString> &droppedElements()
{
    static const QSet<QString> names{
        QStringLiteral("script"), QStringLiteral("style"),    QStringLiteral("head"),
        QStringLiteral("title"),  QStringLiteral("template"), QStringLiteral("noscript"),
        QStringLiteral("iframe"), QStringLiteral("object"),   QStringLiteral("svg"),
        QStringLiteral("select"), QStringLiteral("datalist"),
    };
    return names;
}

// The element's text is set off by line breaks.
const QSet<QString> &blockElements()
{
    static const QSet<QString> names{
        QStringLiteral("address"), QStringLiteral("article"),    QStringLiteral("aside"),
        QStringLiteral("blockquote"), QStringLiteral("div"),     QStringLiteral("dd"),
        QStringLiteral("dt"),      QStringLiteral("fieldset"),   QStringLiteral("figure"),
        QStringLiteral("footer"),  QStringLiteral("form"),       QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),         QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),         QStringLiteral("header"),
        QStringLiteral("hr"),      QStringLiteral("li"),         QStringLiteral("main"),
        QStringLiteral("nav"),     QStringLiteral("ol"),         QStringLiteral("p"),
        QStringLiteral("pre"),     QStringLiteral("section"),    QStringLiteral("table"),
        QStringLiteral("td"),      QStringLiteral("th"),         QStringLiteral("tr"),
        QStringLiteral("ul"),
    };
    return names;
}

enum class InvisibleTreatment { keep, remove, lineFeed };

InvisibleTreatment treatmentOf(char32_t scalar)
{
    if (scalar == 0x2028 || scalar == 0x2029)
        return InvisibleTreatment::lineFeed;
    const bool invisible = scalar == 0x00AD || scalar == 0x034F || scalar == 0x061C || scalar == 0x180E
                           || scalar == 0x200B || scalar == 0x200C || scalar == 0x200E || scalar == 0x200F
                           || (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2060 && scalar <= 0x2064)
                           || (scalar >= 0x2066 && scalar <= 0x206F) || scalar == 0xFEFF
                           || (scalar >= 0xFFF9 && scalar <= 0xFFFB) || (scalar >= 0xE0000 && scalar <= 0xE007F);
    return invisible ? InvisibleTreatment::remove : InvisibleTreatment::keep;
}

// The scalar starting at `index` and the number of UTF-16 units it takes; an
// unpaired surrogate stands for itself.
std::pair<char32_t, qsizetype> scalarAt(const QString &text, qsizetype index)
{
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(index + 1)), 2};
    return {unit.unicode(), 1};
}

QString fromXmlText(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QString attributeValue(xmlNode *element, const char *name)
{
    xmlChar *value = xmlGetProp(element, reinterpret_cast<const xmlChar *>(name));
    const QString result = fromXmlText(value);
    xmlFree(value);
    return result;
}

// The space, the tab and the other Unicode space separators, not line breaks.
bool isHorizontalSpace(QChar character)
{
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

// A whole decimal number such as "0", "0.0" or ".0"; units, percent signs
// and importance marks make it no number.
std::optional<double> decimalNumber(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool fontSizeIsZero(const QString &value)
{
    static const QString numberCharacters = QStringLiteral("0123456789.");
    qsizetype length = 0;
    while (length < value.size() && numberCharacters.contains(value.at(length)))
        ++length;
    const std::optional<double> number = decimalNumber(value.left(length));
    return number && *number == 0;
}

// A declaration is split at its first ":" with empty pieces dropped, so
// leading colons are skipped and "display:" alone is no declaration.
std::optional<std::pair<QString, QString>> styleDeclaration(const QString &declaration)
{
    qsizetype start = 0;
    while (start < declaration.size() && declaration.at(start) == u':')
        ++start;
    const qsizetype colon = declaration.indexOf(u':', start);
    if (colon < 0 || colon + 1 >= declaration.size())
        return std::nullopt;
    return std::pair{trimmedHorizontally(QStringView(declaration).sliced(start, colon - start)),
                     trimmedHorizontally(QStringView(declaration).sliced(colon + 1))};
}

bool isHiddenElement(xmlNode *element)
{
    if (xmlHasProp(element, reinterpret_cast<const xmlChar *>("hidden")))
        return true;
    if (!xmlHasProp(element, reinterpret_cast<const xmlChar *>("style")))
        return false;
    const QString style = attributeValue(element, "style").toLower();
    for (const QString &declaration : style.split(u';', Qt::SkipEmptyParts)) {
        const auto parts = styleDeclaration(declaration);
        if (!parts)
            continue;
        const auto &[property, value] = *parts;
        if (property == u"display" && value == u"none")
            return true;
        if (property == u"visibility" && (value == u"hidden" || value == u"collapse"))
            return true;
        if (property == u"opacity") {
            const std::optional<double> opacity = decimalNumber(value);
            if (opacity && *opacity == 0)
                return true;
        }
        if (property == u"font-size" && fontSizeIsZero(value))
            return true;
    }
    return false;
}

// Walks the tree with an explicit stack: a hostile body can nest elements
// deeper than the thread's stack would allow recursion.
void appendVisibleText(xmlNode *root, QString &text)
{
    struct Step
    {
        xmlNode *node = nullptr;
        bool closesBlock = false; // appends the line feed after a block's children
    };
    std::vector<Step> pending{{root, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (step.closesBlock) {
            text.append(u'\n');
            continue;
        }
        xmlNode *node = step.node;
        if (node->type != XML_ELEMENT_NODE) {
            if (node->type == XML_TEXT_NODE)
                text.append(fromXmlText(node->content));
            continue;
        }
        const QString name = fromXmlText(node->name).toLower();
        if (droppedElements().contains(name) || isHiddenElement(node))
            continue;
        if (name == u"br") {
            text.append(u'\n');
            continue;
        }
        const bool isBlock = blockElements().contains(name);
        if (isBlock) {
            text.append(u'\n');
            pending.push_back({nullptr, true});
        }
        // Pushed last child first, so that the first child is walked first.
        for (xmlNode *child = xmlGetLastChild(node); child; child = child->prev)
            pending.push_back({child, false});
    }
}

struct HtmlDocumentDeleter
{
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};

// Repairs malformed markup into a tree. Nothing is fetched from the network,
// no external entity is loaded and no diagnostics are printed.
std::unique_ptr<xmlDoc, HtmlDocumentDeleter> parsedHtml(const QByteArray &bytes)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return nullptr;
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    return std::unique_ptr<xmlDoc, HtmlDocumentDeleter>(
        htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options));
}

} // namespace

QString cleanedWhitespace(const QString &text)
{
    // A carriage return and line feed pair is one character that is no line
    // feed, so only a line feed without a carriage return before it ends a line.
    QStringList lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) {
            lines.append(text.sliced(lineStart, i - lineStart));
            lineStart = i + 1;
        }
    }
    lines.append(text.sliced(lineStart));

    QStringList output;
    int blankCount = 0;
    for (const QString &line : std::as_const(lines)) {
        QStringList words;
        qsizetype wordStart = -1;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            const bool separator = i == line.size() || line.at(i) == u' ' || line.at(i) == u'\t';
            if (separator && wordStart >= 0) {
                words.append(line.sliced(wordStart, i - wordStart));
                wordStart = -1;
            } else if (!separator && wordStart < 0) {
                wordStart = i;
            }
        }
        if (!words.isEmpty()) {
            output.append(words.join(u' '));
            blankCount = 0;
        } else if (++blankCount == 1 && !output.isEmpty()) {
            output.append(QString());
        }
    }
    while (!output.isEmpty() && output.last().isEmpty())
        output.removeLast();
    return output.join(u'\n');
}

QString strippedTags(const QString &html)
{
    QString text;
    text.reserve(html.size());
    bool insideTag = false;
    for (const QChar character : html) {
        if (character == u'<') {
            insideTag = true;
        } else if (character == u'>') {
            text.append(u' ');
            insideTag = false;
        } else if (!insideTag) {
            text.append(character);
        }
    }
    // "&amp;" last, so that an escaped entity is decoded only once.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QString visibleText(const QString &html)
{
    const auto document = parsedHtml(html.toUtf8());
    xmlNode *root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root)
        return cleanedWhitespace(strippingInvisibleCharacters(strippedTags(html)));
    QString text;
    appendVisibleText(root, text);
    return cleanedWhitespace(strippingInvisibleCharacters(text));
}

QString strippingInvisibleCharacters(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size()) {
        const auto [scalar, length] = scalarAt(text, first);
        if (treatmentOf(scalar) != InvisibleTreatment::keep)
            break;
        first += length;
    }
    if (first == text.size())
        return text;

    QString cleaned = text.left(first);
    cleaned.reserve(text.size());
    for (qsizetype i = first; i < text.size();) {
        const auto [scalar, length] = scalarAt(text, i);
        switch (treatmentOf(scalar)) {
        case InvisibleTreatment::keep:
            cleaned.append(QStringView(text).sliced(i, length));
            break;
        case InvisibleTreatment::lineFeed:
            cleaned.append(u'\n');
            break;
        case InvisibleTreatment::remove:
            break;
        }
        i += length;
    }
    return cleaned;
}

} // namespace VisibleEmailText
