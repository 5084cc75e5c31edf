// CommonMark inline formatting of one block, with cmark-gfm doing the parsing.
#include "design/ChatMarkdown.h"

#include "design/ColorTokens.h"
#include "design/Typo.h"

#include <QLoggingCategory>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcMarkdown, "quorvex.design.markdown", QtInfoMsg)

namespace ChatMarkdown {

namespace {

const QString kCitationScheme = QStringLiteral("ask-source://");

// cmark parses whole documents. To get inline formatting only, every line is
// wrapped in a character that CommonMark counts as white space in its
// emphasis rules (so a line edge still acts like one) but not as indentation
// or a blank line: no line can then start a heading, list, quote, fence,
// indented code or link definition, leading and trailing spaces survive, and
// all lines stay one paragraph whose breaks are the text's own line feeds.
// The marker is one the text does not contain; it is removed afterwards.
constexpr char16_t kLineMarkerCandidates[] = {
    u'\u2008', u'\u205F', u'\u1680', u'\u200A', u'\u2009', u'\u2007',
    u'\u2006', u'\u2005', u'\u2004', u'\u202F', u'\u3000', u'\u00A0',
};

std::optional<QChar> lineMarkerFor(const QString &text)
{
    for (const char16_t candidate : kLineMarkerCandidates) {
        if (!text.contains(QChar(candidate)))
            return QChar(candidate);
    }
    return std::nullopt;
}

QString wrapLines(const QString &text, QChar marker)
{
    QString normalised = text;
    // A carriage return before a line feed belongs to the line break; a lone
    // one is a line break of its own (cmark would treat it so anyway).
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = marker + line + marker;
    return lines.join(QLatin1Char('\n'));
}

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
struct IteratorDeleter
{
    void operator()(cmark_iter *iterator) const { cmark_iter_free(iterator); }
};

cmark_syntax_extension *strikethroughExtension()
{
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    return cmark_find_syntax_extension("strikethrough");
}

// Collects the runs while walking the parsed tree: the open formatting is
// counted, since emphasis may nest inside emphasis.
class RunCollector
{
public:
    struct Piece
    {
        InlineRun run;
        std::optional<QString> link; // the innermost link address, unchecked
    };

    explicit RunCollector(QChar marker)
        : m_marker(marker)
    {
    }

    void append(const QString &text)
    {
        QString cleaned = text;
        cleaned.remove(m_marker);
        if (cleaned.isEmpty())
            return;
        InlineRun run;
        run.text = cleaned;
        run.emphasis = emphasis > 0;
        run.strong = strong > 0;
        run.strikethrough = strikethrough > 0;
        run.code = code;
        pieces.append({run, links.isEmpty() ? std::nullopt : std::optional(links.last())});
    }

    int emphasis = 0;
    int strong = 0;
    int strikethrough = 0;
    bool code = false;
    QStringList links;
    QList<Piece> pieces;

private:
    QChar m_marker;
};

QString literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

std::optional<QList<RunCollector::Piece>> parse(const QString &text)
{
    const std::optional<QChar> marker = lineMarkerFor(text);
    if (!marker)
        return std::nullopt;
    const QByteArray source = wrapLines(text, *marker).toUtf8();

    std::unique_ptr<cmark_parser, ParserDeleter> parser(
        cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE));
    if (!parser)
        return std::nullopt;
    if (cmark_syntax_extension *strikethrough = strikethroughExtension())
        cmark_parser_attach_syntax_extension(parser.get(), strikethrough);
    cmark_parser_feed(parser.get(), source.constData(), size_t(source.size()));
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document)
        return std::nullopt;

    RunCollector collector(*marker);
    // The iterator walks without recursion, so deeply nested input cannot
    // exhaust the stack.
    std::unique_ptr<cmark_iter, IteratorDeleter> iterator(cmark_iter_new(document.get()));
    cmark_event_type event;
    while ((event = cmark_iter_next(iterator.get())) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iterator.get());
        const bool entering = event == CMARK_EVENT_ENTER;
        const int delta = entering ? 1 : -1;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT: collector.append(literalOf(node)); break;
        case CMARK_NODE_CODE:
            collector.code = true;
            collector.append(literalOf(node));
            collector.code = false;
            break;
        // Raw HTML is shown as the text it is, never interpreted.
        case CMARK_NODE_HTML_INLINE: collector.append(literalOf(node)); break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: collector.append(QStringLiteral("\n")); break;
        case CMARK_NODE_EMPH: collector.emphasis += delta; break;
        case CMARK_NODE_STRONG: collector.strong += delta; break;
        case CMARK_NODE_LINK:
            if (entering) {
                const char *url = cmark_node_get_url(node);
                collector.links.append(url ? QString::fromUtf8(url) : QString());
            } else if (!collector.links.isEmpty()) {
                collector.links.removeLast();
            }
            break;
        // An image keeps only its description, as plain text: nothing is
        // ever fetched.
        default:
            if (qstrcmp(cmark_node_get_type_string(node), "strikethrough") == 0)
                collector.strikethrough += delta;
            break;
        }
    }
    return collector.pieces;
}

} // namespace

QString InlineText::plainText() const
{
    QString text;
    for (const InlineRun &run : runs)
        text += run.text;
    return text;
}

QString citationUrl(int number)
{
    return kCitationScheme + QString::number(number);
}

std::optional<int> allowedCitation(const QString &address, const QSet<int> &allowedCitationNumbers)
{
    if (!address.startsWith(kCitationScheme))
        return std::nullopt;
    const QString host = address.mid(kCitationScheme.size());
    bool isNumber = false;
    const int number = host.toInt(&isNumber, 10);
    // The whole address must be the canonical form: no leading zero or sign,
    // no trailing slash, path or query.
    if (!isNumber || host != QString::number(number) || !allowedCitationNumbers.contains(number))
        return std::nullopt;
    return number;
}

InlineText inlineText(const QString &text, double size, const QSet<int> &allowedCitationNumbers,
                      const DesignContext &design, double textSizeFactor)
{
    InlineText result;
    result.codePointSize = std::max(size - 1, double(points(Typo::micro, textSizeFactor)));
    result.codeBackground = Color::softSurface(0.07, design);

    const auto pieces = parse(text);
    if (!pieces) {
        qCDebug(lcMarkdown) << "inline Markdown left unparsed";
        if (!text.isEmpty()) {
            InlineRun run;
            run.text = text;
            result.runs.append(run);
        }
        return result;
    }
    for (const RunCollector::Piece &piece : *pieces) {
        InlineRun run = piece.run;
        if (piece.link)
            run.citation = allowedCitation(*piece.link, allowedCitationNumbers);
        if (!result.runs.isEmpty() && result.runs.last().sameStyle(run))
            result.runs.last().text += run.text;
        else
            result.runs.append(run);
    }
    return result;
}

InlineText inlineText(const QString &text, double size, const QSet<int> &allowedCitationNumbers)
{
    return inlineText(text, size, allowedCitationNumbers, DesignContext::stored(), TextSizeScale::storedFactor());
}

} // namespace ChatMarkdown
