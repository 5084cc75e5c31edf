#include "design/ChatMarkdown.h"
#include "design/ColorTokens.h"

#include <gtest/gtest.h>

namespace {

using ChatMarkdown::Block;
using ChatMarkdown::InlineRun;
using ChatMarkdown::NumberedItem;

struct BlockCase
{
    const char *name;
    QString source;
    QList<Block> expected;
};

void PrintTo(const BlockCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string describe(const QList<Block> &blocks)
{
    std::string out;
    for (const Block &block : blocks) {
        out += "[" + std::to_string(int(block.kind)) + " \"" + block.text.toStdString() + "\"";
        for (const QString &item : block.items)
            out += " •" + item.toStdString();
        for (const NumberedItem &item : block.numberedItems)
            out += " " + item.marker.toStdString() + item.text.toStdString();
        out += "]";
    }
    return out;
}

class BlockScan : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(BlockScan, CutsTextIntoBlocks)
{
    const QList<Block> actual = ChatMarkdown::blocks(GetParam().source);
    EXPECT_EQ(actual, GetParam().expected) << describe(actual);
}

const QString nl = QStringLiteral("\n");

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, BlockScan,
    ::testing::Values(
        BlockCase{"empty", QString(), {}},
        BlockCase{"blank lines only", QStringLiteral("  \n\t\n"), {}},
        BlockCase{"indented second line joins the first",
                  QStringLiteral("first line\n    second line\n\nthird"),
                  {Block::paragraph(QStringLiteral("first line\nsecond line")), Block::paragraph(QStringLiteral("third"))}},
        BlockCase{"several blank lines", QStringLiteral("a\n\n\n\nb"),
                  {Block::paragraph(QStringLiteral("a")), Block::paragraph(QStringLiteral("b"))}},
        BlockCase{"no setext headings", QStringLiteral("Title\n====="),
                  {Block::paragraph(QStringLiteral("Title\n====="))}},
        BlockCase{"hyphens under text are a rule", QStringLiteral("Title\n---"),
                  {Block::paragraph(QStringLiteral("Title")), Block::rule()}},
        BlockCase{"decimal number is text", QStringLiteral("1.5 litres"), {Block::paragraph(QStringLiteral("1.5 litres"))}},
        BlockCase{"carriage return stays in the line", QStringLiteral("a\r\nb"),
                  {Block::paragraph(QStringLiteral("a\r\nb"))}},
        BlockCase{"non-breaking space is trimmed", QStringLiteral("\u00A0 word \u2003"),
                  {Block::paragraph(QStringLiteral("word"))}}));

INSTANTIATE_TEST_SUITE_P(
    Headings, BlockScan,
    ::testing::Values(
        BlockCase{"level two", QStringLiteral("## Results"), {Block::heading(QStringLiteral("Results"))}},
        BlockCase{"level four", QStringLiteral("####   Deep  "), {Block::heading(QStringLiteral("Deep"))}},
        BlockCase{"closing hashes stay", QStringLiteral("# Title ##"), {Block::heading(QStringLiteral("Title ##"))}},
        BlockCase{"hash without space", QStringLiteral("#hashtag"), {Block::paragraph(QStringLiteral("#hashtag"))}},
        BlockCase{"five hashes", QStringLiteral("##### five"), {Block::paragraph(QStringLiteral("##### five"))}},
        BlockCase{"tab is not a space", QStringLiteral("#\ttab"), {Block::paragraph(QStringLiteral("#\ttab"))}},
        BlockCase{"heading ends a paragraph", QStringLiteral("text\n# Head\nmore"),
                  {Block::paragraph(QStringLiteral("text")), Block::heading(QStringLiteral("Head")),
                   Block::paragraph(QStringLiteral("more"))}}));

INSTANTIATE_TEST_SUITE_P(
    Lists, BlockScan,
    ::testing::Values(
        BlockCase{"bullets then numbered",
                  QStringLiteral("- one\n- two\n1. first\n2) second"),
                  {Block::bullet({QStringLiteral("one"), QStringLiteral("two")}),
                   Block::numbered({{QStringLiteral("1."), QStringLiteral("first")},
                                    {QStringLiteral("2."), QStringLiteral("second")}})}},
        BlockCase{"blank line splits a list", QStringLiteral("- a\n\n- b"),
                  {Block::bullet({QStringLiteral("a")}), Block::bullet({QStringLiteral("b")})}},
        BlockCase{"three markers", QStringLiteral("* star\n\u2022 dot\n-   dash  "),
                  {Block::bullet({QStringLiteral("star"), QStringLiteral("dot"), QStringLiteral("dash")})}},
        BlockCase{"spaced asterisks are a bullet", QStringLiteral("* * *"), {Block::bullet({QStringLiteral("* *")})}},
        BlockCase{"numbers keep their value", QStringLiteral("3. c\n1. a\n999. z"),
                  {Block::numbered({{QStringLiteral("3."), QStringLiteral("c")},
                                    {QStringLiteral("1."), QStringLiteral("a")},
                                    {QStringLiteral("999."), QStringLiteral("z")}})}},
        BlockCase{"four digits, no space, number alone", QStringLiteral("1000. big\n1.x\n12"),
                  {Block::paragraph(QStringLiteral("1000. big\n1.x\n12"))}},
        BlockCase{"numbers of other scripts",
                  QStringLiteral("\u0663. arabic three\n\u00BD) half\n\u2163. four"),
                  {Block::numbered({{QStringLiteral("\u0663."), QStringLiteral("arabic three")},
                                    {QStringLiteral("\u00BD."), QStringLiteral("half")},
                                    {QStringLiteral("\u2163."), QStringLiteral("four")}})}},
        BlockCase{"paragraph line ends a list", QStringLiteral("- a\nplain"),
                  {Block::bullet({QStringLiteral("a")}), Block::paragraph(QStringLiteral("plain"))}}));

INSTANTIATE_TEST_SUITE_P(
    CodeQuotesRules, BlockScan,
    ::testing::Values(
        BlockCase{"code keeps indentation", QStringLiteral("```swift\n  let x = 1\n\tif y {\n```"),
                  {Block::code(QStringLiteral("  let x = 1\n\tif y {"))}},
        BlockCase{"indented fence closes", QStringLiteral("```\n# not a heading\n   ```\nafter"),
                  {Block::code(QStringLiteral("# not a heading")), Block::paragraph(QStringLiteral("after"))}},
        BlockCase{"empty code block", QStringLiteral("```\n```"), {Block::code(QString())}},
        BlockCase{"unclosed fence keeps its lines", QStringLiteral("text\n```\ncode line"),
                  {Block::paragraph(QStringLiteral("text")), Block::code(QStringLiteral("code line"))}},
        BlockCase{"unclosed fence with nothing after", QStringLiteral("text\n```"),
                  {Block::paragraph(QStringLiteral("text"))}},
        BlockCase{"blank lines inside code", QStringLiteral("```\na\n\nb\n```"),
                  {Block::code(QStringLiteral("a\n\nb"))}},
        BlockCase{"two quote lines", QStringLiteral("> first\n>second  "),
                  {Block::quote(QStringLiteral("first\nsecond"))}},
        BlockCase{"empty quote", QStringLiteral(">"), {Block::quote(QString())}},
        BlockCase{"no nested quotes", QStringLiteral(">> inner"), {Block::quote(QStringLiteral("> inner"))}},
        BlockCase{"rules", QStringLiteral("***\n___\n-----"), {Block::rule(), Block::rule(), Block::rule()}},
        BlockCase{"mixed rule characters", QStringLiteral("-*-"), {Block::paragraph(QStringLiteral("-*-"))}}));

TEST(ChatMarkdownHostile, DeepNestingAndHugeInputAreFlat)
{
    const QString quotes = QString(QStringLiteral(">")).repeated(100000) + QStringLiteral(" x");
    const QList<Block> quoted = ChatMarkdown::blocks(quotes);
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(quoted.first().kind, Block::Kind::quote);

    QString manyLines;
    for (int i = 0; i < 20000; ++i)
        manyLines += QStringLiteral("- item\n");
    const QList<Block> list = ChatMarkdown::blocks(manyLines);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().items.size(), 20000);
}

// Inline formatting.

InlineRun run(const QString &text)
{
    InlineRun r;
    r.text = text;
    return r;
}

InlineRun styled(const QString &text, bool emphasis, bool strong, bool strike, bool code)
{
    InlineRun r = run(text);
    r.emphasis = emphasis;
    r.strong = strong;
    r.strikethrough = strike;
    r.code = code;
    return r;
}

InlineRun cited(const QString &text, int number)
{
    InlineRun r = run(text);
    r.citation = number;
    return r;
}

struct InlineCase
{
    const char *name;
    QString source;
    QList<InlineRun> expected;
};

void PrintTo(const InlineCase &c, std::ostream *os)
{
    *os << c.name;
}

class InlineFormatting : public ::testing::TestWithParam<InlineCase>
{
};

TEST_P(InlineFormatting, GivesRuns)
{
    const QSet<int> allowed{1, 2, 12};
    const auto result = ChatMarkdown::inlineText(GetParam().source, 12, allowed, DesignContext{}, 1.0);
    std::string actual;
    for (const InlineRun &r : result.runs) {
        actual += "[" + r.text.toStdString() + (r.emphasis ? " em" : "") + (r.strong ? " strong" : "")
                  + (r.strikethrough ? " strike" : "") + (r.code ? " code" : "")
                  + (r.citation ? " cite" + std::to_string(*r.citation) : "") + "]";
    }
    EXPECT_EQ(result.runs, GetParam().expected) << actual;
}

INSTANTIATE_TEST_SUITE_P(
    Emphasis, InlineFormatting,
    ::testing::Values(
        InlineCase{"plain", QStringLiteral("just text"), {run(QStringLiteral("just text"))}},
        InlineCase{"empty", QString(), {}},
        InlineCase{"italic", QStringLiteral("an *important* word"),
                   {run(QStringLiteral("an ")), styled(QStringLiteral("important"), true, false, false, false),
                    run(QStringLiteral(" word"))}},
        InlineCase{"underscore italic at line start", QStringLiteral("_lead_ in"),
                   {styled(QStringLiteral("lead"), true, false, false, false), run(QStringLiteral(" in"))}},
        InlineCase{"strong", QStringLiteral("**bold**"), {styled(QStringLiteral("bold"), false, true, false, false)}},
        InlineCase{"strong inside emphasis", QStringLiteral("*a **b***"),
                   {styled(QStringLiteral("a "), true, false, false, false),
                    styled(QStringLiteral("b"), true, true, false, false)}},
        InlineCase{"double tilde strikes", QStringLiteral("~~gone~~"),
                   {styled(QStringLiteral("gone"), false, false, true, false)}},
        InlineCase{"single tilde does not", QStringLiteral("~about~ 5"), {run(QStringLiteral("~about~ 5"))}},
        InlineCase{"code span", QStringLiteral("run `make -j`"),
                   {run(QStringLiteral("run ")), styled(QStringLiteral("make -j"), false, false, false, true)}},
        InlineCase{"backslash escape", QStringLiteral("\\*not italic\\*"), {run(QStringLiteral("*not italic*"))}}));

INSTANTIATE_TEST_SUITE_P(
    Layout, InlineFormatting,
    ::testing::Values(
        InlineCase{"line feeds stay", QStringLiteral("one\ntwo"), {run(QStringLiteral("one\ntwo"))}},
        InlineCase{"blank line stays", QStringLiteral("one\n\ntwo"), {run(QStringLiteral("one\n\ntwo"))}},
        InlineCase{"emphasis across a line", QStringLiteral("*a\nb*"),
                   {styled(QStringLiteral("a\nb"), true, false, false, false)}},
        InlineCase{"inner and edge spaces stay", QStringLiteral("  a   b  "), {run(QStringLiteral("  a   b  "))}},
        InlineCase{"trailing spaces are no hard break", QStringLiteral("a  \nb"), {run(QStringLiteral("a  \nb"))}},
        InlineCase{"block syntax is literal", QStringLiteral("# no heading\n- no list\n> no quote\n1. no list"),
                   {run(QStringLiteral("# no heading\n- no list\n> no quote\n1. no list"))}},
        InlineCase{"indented code is literal", QStringLiteral("    four spaces"), {run(QStringLiteral("    four spaces"))}},
        InlineCase{"fence is literal", QStringLiteral("```\ncode"), {run(QStringLiteral("```\ncode"))}},
        InlineCase{"reference definitions stay text", QStringLiteral("[1]: https://example.org"),
                   {run(QStringLiteral("[1]: https://example.org"))}},
        InlineCase{"underline of a setext heading is literal", QStringLiteral("Title\n==="),
                   {run(QStringLiteral("Title\n==="))}}));

INSTANTIATE_TEST_SUITE_P(
    Links, InlineFormatting,
    ::testing::Values(
        InlineCase{"allowed citation", QStringLiteral("see [1](ask-source://1)"),
                   {run(QStringLiteral("see ")), cited(QStringLiteral("1"), 1)}},
        InlineCase{"two-digit citation", QStringLiteral("[12](ask-source://12)"), {cited(QStringLiteral("12"), 12)}},
        InlineCase{"citation not allowed", QStringLiteral("[3](ask-source://3)"), {run(QStringLiteral("3"))}},
        InlineCase{"leading zero", QStringLiteral("[1](ask-source://01)"), {run(QStringLiteral("1"))}},
        InlineCase{"trailing slash", QStringLiteral("[1](ask-source://1/)"), {run(QStringLiteral("1"))}},
        InlineCase{"sign", QStringLiteral("[1](ask-source://+1)"), {run(QStringLiteral("1"))}},
        InlineCase{"other scheme", QStringLiteral("[1](https://1)"), {run(QStringLiteral("1"))}},
        InlineCase{"upper-case scheme", QStringLiteral("[1](ASK-SOURCE://1)"), {run(QStringLiteral("1"))}},
        InlineCase{"web link loses its address", QStringLiteral("[site](https://example.org)"),
                   {run(QStringLiteral("site"))}},
        InlineCase{"script link is plain text", QStringLiteral("[click](javascript:alert(1))"),
                   {run(QStringLiteral("click"))}},
        InlineCase{"data and file links", QStringLiteral("[a](data:text/html,x) [b](file:///etc/passwd)"),
                   {run(QStringLiteral("a b"))}},
        InlineCase{"autolink keeps its text only", QStringLiteral("<https://example.org>"),
                   {run(QStringLiteral("https://example.org"))}},
        InlineCase{"mail autolink", QStringLiteral("<a@example.org>"), {run(QStringLiteral("a@example.org"))}},
        InlineCase{"image shows its description", QStringLiteral("![chart](https://tracker.example/p.png)"),
                   {run(QStringLiteral("chart"))}},
        InlineCase{"strong citation", QStringLiteral("**[2](ask-source://2)**"),
                   {[] {
                        InlineRun r = styled(QStringLiteral("2"), false, true, false, false);
                        r.citation = 2;
                        return r;
                    }()}}));

INSTANTIATE_TEST_SUITE_P(
    RawHtml, InlineFormatting,
    ::testing::Values(
        InlineCase{"tags are text", QStringLiteral("<script>alert(1)</script> hi"),
                   {run(QStringLiteral("<script>alert(1)</script> hi"))}},
        InlineCase{"image tag is text", QStringLiteral("<img src=x onerror=alert(1)>"),
                   {run(QStringLiteral("<img src=x onerror=alert(1)>"))}},
        InlineCase{"html block opener is text", QStringLiteral("<div>\nx\n</div>"),
                   {run(QStringLiteral("<div>\nx\n</div>"))}},
        InlineCase{"entities decode", QStringLiteral("a &amp; b &lt;i&gt;"), {run(QStringLiteral("a & b <i>"))}}));

TEST(ChatMarkdownInline, CodeSpansUseTheSmallerMonospacedSize)
{
    const struct
    {
        double size;
        double factor;
        double expected;
    } cases[] = {{12, 1.0, 11}, {10, 1.0, 10}, {9, 1.0, 10}, {12, 1.4, 14}, {17, 1.4, 16}};
    for (const auto &c : cases) {
        EXPECT_EQ(ChatMarkdown::inlineText(QStringLiteral("`x`"), c.size, {}, DesignContext{}, c.factor).codePointSize,
                  c.expected)
            << c.size << " at " << c.factor;
    }
    const DesignContext high{AppAppearance::highContrast};
    EXPECT_EQ(ChatMarkdown::inlineText(QStringLiteral("`x`"), 12, {}, high, 1.0).codeBackground,
              DynamicColor::fixedHex(0xDFE2E7));
    EXPECT_EQ(ChatMarkdown::inlineText(QStringLiteral("`x`"), 12, {}, DesignContext{}, 1.0).codeBackground,
              Color::primary.withOpacity(0.07));
}

TEST(ChatMarkdownInline, TextHoldingEveryLineMarkerCandidateStaysLiteral)
{
    // Pathological input: every white-space character the parser could use to
    // mark lines. The text then comes back as it is, unstyled.
    const QString spaces = QStringLiteral("\u2008\u205F\u1680\u200A\u2009\u2007\u2006\u2005\u2004\u202F\u3000\u00A0");
    const QString source = QStringLiteral("*a*") + spaces;
    const auto result = ChatMarkdown::inlineText(source, 12, {}, DesignContext{}, 1.0);
    ASSERT_EQ(result.runs.size(), 1);
    EXPECT_EQ(result.runs.first(), run(source));
}

TEST(ChatMarkdownInline, UserWhiteSpaceCharactersSurvive)
{
    const QString source = QStringLiteral("a\u2008b\u00A0c");
    EXPECT_EQ(ChatMarkdown::inlineText(source, 12, {}, DesignContext{}, 1.0).plainText(), source);
}

TEST(ChatMarkdownHostile, DeeplyNestedInlineSyntaxIsHandled)
{
    const struct
    {
        const char *name;
        QString source;
    } cases[] = {
        {"brackets", QString(QStringLiteral("[")).repeated(50000) + QStringLiteral("x")
                         + QString(QStringLiteral("](ask-source://1)")).repeated(50000)},
        {"emphasis", QString(QStringLiteral("*")).repeated(50000) + QStringLiteral("x")
                         + QString(QStringLiteral("*")).repeated(50000)},
        {"nested links", QString(QStringLiteral("[a")).repeated(20000) + QString(QStringLiteral("](b)")).repeated(20000)},
        {"angle brackets", QString(QStringLiteral("<a ")).repeated(50000)},
        {"backticks", QString(QStringLiteral("`")).repeated(50000) + QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        const auto result = ChatMarkdown::inlineText(c.source, 12, {1}, DesignContext{}, 1.0);
        // Parsed, not given up on: markup was consumed, and nothing was
        // invented along the way.
        EXPECT_FALSE(result.plainText().isEmpty()) << c.name;
        EXPECT_LE(result.plainText().size(), c.source.size()) << c.name;
    }
}

TEST(ChatMarkdownPlainText, FlattensBlocks)
{
    const struct
    {
        QString source;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("## Summary\n- **bold** word\n- plain\n\n---\n1. last *item*"),
         QStringLiteral("Summary bold word \u00B7 plain last item")},
        {QStringLiteral("see [1](ask-source://1) and [web](https://x.example)"), QStringLiteral("see 1 and web")},
        {QStringLiteral("line one\nline two"), QStringLiteral("line one\nline two")},
        {QStringLiteral("```\n*raw*  \n```\n> quoted"), QStringLiteral("*raw*   quoted")},
        {QStringLiteral("***\n\n---"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChatMarkdown::plainText(c.source), c.expected) << c.source.toStdString();
}

} // namespace
