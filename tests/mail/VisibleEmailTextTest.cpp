#include "mail/VisibleEmailText.h"

#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct HtmlCase
{
    const char *name;
    const char *html;
    const char *visible;
};

void PrintTo(const HtmlCase &htmlCase, std::ostream *os)
{
    *os << htmlCase.name;
}

class VisibleHtmlText : public ::testing::TestWithParam<HtmlCase>
{
};

TEST_P(VisibleHtmlText, KeepsOnlyWhatAReaderSees)
{
    EXPECT_EQ(VisibleEmailText::visibleText(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().visible));
}

INSTANTIATE_TEST_SUITE_P(
    HiddenElements, VisibleHtmlText,
    ::testing::Values(
        HtmlCase{"displayNoneAnyCase", "<p>a</p><div style=\"Display : None\">secret</div><p>b</p>", "a\n\nb"},
        HtmlCase{"visibilityHidden", "<p>a<span style=\"color:red; visibility:hidden\">secret</span></p>", "a"},
        HtmlCase{"visibilityCollapse", "<p>a<span style=\"visibility: collapse\">secret</span></p>", "a"},
        HtmlCase{"opacityZero", "<p>a<span style=\"opacity:0\">x</span><span style=\"opacity: 0.0\">y</span></p>", "a"},
        HtmlCase{"fontSizeZero", "<p>a<span style=\"font-size:0px\">x</span><span style=\"font-size:.0rem\">y</span></p>",
                 "a"},
        HtmlCase{"hiddenAttribute", "<p>a<span hidden>x</span><span HIDDEN=\"false\">y</span></p>", "a"},
        HtmlCase{"leadingColonsSkipped", "<p>a<span style=\"::display:none\">x</span></p>", "a"},
        HtmlCase{"opacityHalf", "<p>a<span style=\"opacity:0.5\">b</span></p>", "ab"},
        HtmlCase{"opacityPercent", "<p>a<span style=\"opacity:0%\">b</span></p>", "ab"},
        HtmlCase{"opacityImportant", "<p>a<span style=\"opacity:0 !important\">b</span></p>", "ab"},
        HtmlCase{"fontSizeHalf", "<p>a<span style=\"font-size:0.5px\">b</span></p>", "ab"},
        HtmlCase{"fontSizeNegative", "<p>a<span style=\"font-size:-0px\">b</span></p>", "ab"},
        HtmlCase{"fontSizeTwoDots", "<p>a<span style=\"font-size:0.0.0px\">b</span></p>", "ab"},
        HtmlCase{"fontSizeLoneDot", "<p>a<span style=\"font-size:.px\">b</span></p>", "ab"},
        HtmlCase{"propertyWithoutValue", "<p>a<span style=\"display:\">b</span></p>", "ab"}));

INSTANTIATE_TEST_SUITE_P(
    Structure, VisibleHtmlText,
    ::testing::Values(
        HtmlCase{"droppedElements",
                 "<html><head><title>T</title><style>p{}</style></head><body><script>s()</script>a"
                 "<noscript>n</noscript><select><option>o</option></select><template>t</template>"
                 "<iframe>i</iframe><svg><text>v</text></svg><datalist><option>d</option></datalist>b</body></html>",
                 "ab"},
        HtmlCase{"lineBreak", "<p>one<br>two<br/>three</p>", "one\ntwo\nthree"},
        HtmlCase{"adjacentParagraphs", "<p>a</p><p>b</p>", "a\n\nb"},
        HtmlCase{"tableCells", "<table><tr><td>a</td><td>b</td></tr></table>", "a\n\nb"},
        HtmlCase{"listItems", "<ul><li>a</li><li>b</li></ul>", "a\n\nb"},
        HtmlCase{"inlineRunTogether", "<p><b>bold</b><i>italic</i></p>", "bolditalic"},
        HtmlCase{"hiddenInsideBlock", "<p>x</p><div><span hidden>h</span>kept<script>s</script></div><p>y</p>",
                 "x\n\nkept\n\ny"},
        HtmlCase{"spacesCollapsed", "<p>  a \t  b  </p>", "a b"},
        HtmlCase{"noBreakSpaceKept", "<p>a&nbsp;&nbsp;b</p>", "a\u00a0\u00a0b"},
        HtmlCase{"entitiesResolved", "<p>&lt;tag&gt; &amp; &#x41;&eacute;</p>", "<tag> & A\u00e9"},
        HtmlCase{"invisibleCharactersRemoved", "<p>a&#x200B;b\u200ec</p>", "abc"},
        HtmlCase{"commentsCarryNoText", "<p>a<!-- note -->b</p>", "ab"},
        HtmlCase{"malformedRepaired", "<div><p>a<b>b</div>c", "ab\n\nc"},
        HtmlCase{"utf8Text", "<p>Gr\u00fc\u00dfe \U0001F600</p>", "Gr\u00fc\u00dfe \U0001F600"},
        // The body is already decoded text: a declared charset must not re-decode it.
        HtmlCase{"metaCharsetIgnored",
                 "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
                 "<p>Gr\u00fc\u00dfe</p>",
                 "Gr\u00fc\u00dfe"}));

INSTANTIATE_TEST_SUITE_P(
    Fallback, VisibleHtmlText,
    ::testing::Values(HtmlCase{"empty", "", ""}, HtmlCase{"onlyComment", "<!-- a > b &amp;lt; -->", "b &lt; --"},
                      HtmlCase{"onlyWhitespace", "  \n  ", ""}));

TEST(VisibleEmailTextFallback, StripsTagsAndDecodesOnlyTheCommonEntities)
{
    struct Case
    {
        const char *html;
        const char *stripped;
    };
    const Case cases[] = {
        {"a > b", "a   b"},
        {"x<y>z", "x z"},
        {"keep <unclosed and the rest", "keep "},
        {"a&nbsp;&nbsp;b", "a  b"},
        {"&lt;&gt;&quot;&#39;&amp;", "<>\"'&"},
        {"&amp;lt; &eacute;", "&lt; &eacute;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VisibleEmailText::strippedTags(QString::fromUtf8(c.html)), QString::fromUtf8(c.stripped)) << c.html;
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(VisibleEmailText::strippedTags(QStringLiteral("a > b"))),
              QStringLiteral("a b"));
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(VisibleEmailText::strippedTags(QStringLiteral("a&nbsp;&nbsp;b"))),
              QStringLiteral("a b"));
}

TEST(VisibleEmailTextWhitespace, CollapsesBlankLinesAndInnerRuns)
{
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(QStringLiteral("\n\n\nfirst  \t second\n\n\n\nlast\n\n")),
              QStringLiteral("first second\n\nlast"));
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(QStringLiteral(" \t\n \n")), QString());
    // A carriage return and line feed pair does not end a line; the return stays.
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\r\n\r\nb"));
    EXPECT_EQ(VisibleEmailText::cleanedWhitespace(QStringLiteral("a\u00a0 b")), QStringLiteral("a\u00a0 b"));
}

TEST(VisibleEmailTextInvisible, RemovesFormatCharactersAndKeepsJoinedEmoji)
{
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(QStringLiteral("a\u200bb")), QStringLiteral("ab"));
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(QStringLiteral("a\u2028b\u2029c")),
              QStringLiteral("a\nb\nc"));
    const QString family = QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467 \u00a0");
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(family), family);
    const QString everyRemoved =
        QStringLiteral("\u00ad\u034f\u061c\u180e\u200b\u200c\u200e\u200f\u202a\u202e\u2060\u2064\u2066\u206f"
                       "\ufeff\ufff9\ufffb\U000E0000\U000E0041\U000E007F");
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(QStringLiteral("x") + everyRemoved + QStringLiteral("y")),
              QStringLiteral("xy"));
    // Neighbours of the removed ranges stay.
    const QString neighbours = QStringLiteral("\u200a\u200d\u2065\u2070\ufff8\ufffc\U000E0080");
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(neighbours), neighbours);
    // An unpaired surrogate is kept as it is.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("\u200b");
    EXPECT_EQ(VisibleEmailText::strippingInvisibleCharacters(lone), QString(QChar(0xD800)));
}

TEST(VisibleEmailTextHostile, EntitiesInADoctypeAreNeverLoadedOrExpanded)
{
    QFile hostname(QStringLiteral("/etc/hostname"));
    ASSERT_TRUE(hostname.open(QIODevice::ReadOnly));
    const QString secret = QString::fromUtf8(hostname.readAll()).trimmed();
    ASSERT_FALSE(secret.isEmpty());

    const QString html = QStringLiteral(
        "<!DOCTYPE html [<!ENTITY file SYSTEM \"file:///etc/hostname\">"
        "<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">"
        "<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<p>start &file; &remote; &d; end</p>");
    const QString visible = VisibleEmailText::visibleText(html);
    EXPECT_FALSE(visible.contains(secret));
    // The references stay as written; nothing is expanded.
    EXPECT_TRUE(visible.endsWith(QStringLiteral("start &file; &remote; &d; end"))) << visible.toStdString();
    EXPECT_FALSE(visible.contains(QStringLiteral("a").repeated(11)));
}

TEST(VisibleEmailTextHostile, DeepAndLargeBodiesFinishQuickly)
{
    QElapsedTimer timer;
    timer.start();

    // The parser keeps its nesting limit: text below it is kept, text
    // nested deeper than any real message is cut off instead of exhausting
    // the stack.
    const QString nested = QStringLiteral("<div><span>").repeated(60) + QStringLiteral("inside");
    EXPECT_EQ(VisibleEmailText::visibleText(nested), QStringLiteral("inside"));
    const int depth = 200000;
    const QString deep = QStringLiteral("<div>outer") + QStringLiteral("<div>").repeated(depth)
                         + QStringLiteral("deep") + QStringLiteral("</div>").repeated(depth);
    EXPECT_TRUE(VisibleEmailText::visibleText(deep).startsWith(QStringLiteral("outer")));
    const QString unclosed = QStringLiteral("<span><b><i>").repeated(100000) + QStringLiteral("tail");
    EXPECT_NO_THROW(VisibleEmailText::visibleText(unclosed));

    const QString large = QStringLiteral("<p>line of mail text &amp; more<br></p>").repeated(200000);
    const QString visible = VisibleEmailText::visibleText(large);
    EXPECT_TRUE(visible.startsWith(QStringLiteral("line of mail text & more\n\nline of mail text & more")));

    EXPECT_LT(timer.elapsed(), 20000);
}

} // namespace
