#pragma once

#include "design/DesignColor.h"
#include "design/DesignContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The small Markdown dialect of generated and typed short texts (assistant
// answers with numbered source citations, summaries, note threads): a flat
// list of blocks found by a line scan of its own, and CommonMark inline
// formatting inside each block. There is no nesting, and the only links that
// survive are citations "ask-source://<n>" to an allowed source number.
namespace ChatMarkdown {

struct NumberedItem
{
    QString marker; // the number as written, followed by "."
    QString text;   // trimmed

    friend bool operator==(const NumberedItem &, const NumberedItem &) = default;
};

struct Block
{
    enum class Kind { paragraph, heading, bullet, numbered, code, quote, rule };

    Kind kind = Kind::paragraph;
    QString text;                      // paragraph, heading, code, quote
    QStringList items;                 // bullet
    QList<NumberedItem> numberedItems; // numbered

    static Block paragraph(const QString &text) { return {Kind::paragraph, text, {}, {}}; }
    static Block heading(const QString &text) { return {Kind::heading, text, {}, {}}; }
    static Block bullet(const QStringList &items) { return {Kind::bullet, {}, items, {}}; }
    static Block numbered(const QList<NumberedItem> &items) { return {Kind::numbered, {}, {}, items}; }
    static Block code(const QString &text) { return {Kind::code, text, {}, {}}; }
    static Block quote(const QString &text) { return {Kind::quote, text, {}, {}}; }
    static Block rule() { return {Kind::rule, {}, {}, {}}; }

    friend bool operator==(const Block &, const Block &) = default;
};

// Cuts a text into blocks, in source order. Never fails.
QList<Block> blocks(const QString &source);

// One run of formatted text of a block.
struct InlineRun
{
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    bool code = false;
    // A kept citation link; every other link has been dropped, its text kept.
    std::optional<int> citation;

    bool sameStyle(const InlineRun &other) const
    {
        return emphasis == other.emphasis && strong == other.strong && strikethrough == other.strikethrough
               && code == other.code && citation == other.citation;
    }

    friend bool operator==(const InlineRun &, const InlineRun &) = default;
};

// The formatted text of one block. Code runs are set in the monospaced font at
// `codePointSize` on `codeBackground`.
struct InlineText
{
    QList<InlineRun> runs;
    double codePointSize = 0;
    DynamicColor codeBackground;

    QString plainText() const;
};

// The address of a citation link.
QString citationUrl(int number);
// The citation number of `address` when it is exactly "ask-source://" and the
// canonical decimal form of an allowed number (no sign, no leading zero, no
// path); none otherwise.
std::optional<int> allowedCitation(const QString &address, const QSet<int> &allowedCitationNumbers);

// Formats the text of one block: CommonMark emphasis, strong emphasis, "~~"
// strikethrough, code spans, links and backslash escapes. Block syntax, raw
// HTML and images stay literal text; line feeds are kept as written. Never
// fails: text the parser cannot take comes back as one unstyled run.
InlineText inlineText(const QString &text, double size, const QSet<int> &allowedCitationNumbers,
                      const DesignContext &design, double textSizeFactor);
// The same with the stored appearance and text size.
InlineText inlineText(const QString &text, double size, const QSet<int> &allowedCitationNumbers);

// The text flattened to one line for titles, previews and copies.
QString plainText(const QString &source);

} // namespace ChatMarkdown
