#include "DesignViewTest.h"

#include "design/views/ChatMarkdownText.h"
#include "design/views/Hairline.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

namespace {

class MarkdownView : public DesignViewTest
{
};

QStringList richTexts(const ChatMarkdownText &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::RichText)
            texts.append(label->text());
    }
    return texts;
}

TEST_F(MarkdownView, HostileTextStaysText)
{
    const struct
    {
        const char *name;
        QString source;
    } cases[] = {
        {"script tag", QStringLiteral("<script>alert(1)</script>")},
        {"image tag", QStringLiteral("hi <img src=\"https://tracker.example/p.png\">")},
        {"markdown image", QStringLiteral("![x](https://tracker.example/p.png)")},
        {"javascript link", QStringLiteral("[click](javascript:alert(document.cookie))")},
        {"data link", QStringLiteral("[open](data:text/html;base64,PHNjcmlwdD4=)")},
        {"file link", QStringLiteral("<file:///etc/passwd>")},
        {"attribute breakout", QStringLiteral("[1](ask-source://1\" onclick=\"x)")},
        {"entity smuggling", QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &#60;i&#62;")},
        {"deep quotes", QString(QStringLiteral(">")).repeated(5000) + QStringLiteral(" deep")},
        {"deep brackets", QString(QStringLiteral("[")).repeated(5000) + QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        ChatMarkdownText view(c.source, {1});
        for (const QString &html : richTexts(view)) {
            EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << c.name;
            EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive)) << c.name;
            EXPECT_FALSE(html.contains(QStringLiteral("<i>"))) << c.name;
            EXPECT_FALSE(html.contains(QStringLiteral("onclick=\""))) << c.name;
            // The only address that can appear is a citation built here.
            const qsizetype links = html.count(QStringLiteral("href="));
            EXPECT_EQ(links, html.count(QStringLiteral("href=\"ask-source://1\""))) << c.name;
        }
    }
}

TEST_F(MarkdownView, CitationsAreLinksAndReportTheirAddress)
{
    ChatMarkdownText view(QStringLiteral("see [1](ask-source://1) and [2](ask-source://2)"), {1});
    const QStringList texts = richTexts(view);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first().count(QStringLiteral("<a href=")), 1);
    QSignalSpy activated(&view, &ChatMarkdownText::linkActivated);
    QLabel *label = view.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    emit label->linkActivated(QStringLiteral("ask-source://1"));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toUrl(), QUrl(QStringLiteral("ask-source://1")));
}

TEST_F(MarkdownView, BlocksBecomeTheirViews)
{
    ChatMarkdownText view(QStringLiteral("# Head\npara *one*\n- a\n- b\n3. c\n> q\n---\n```\n<b>raw</b>  x\n```"), {});
    view.show();
    const QStringList texts = richTexts(view);
    // Heading, paragraph, two bullets, one numbered item and the quote.
    EXPECT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("<i>one</i>")));
    QStringList plain;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::PlainText)
            plain.append(label->text());
    }
    // The markers, and the code taken literally.
    EXPECT_TRUE(plain.contains(QStringLiteral("\u2022")));
    EXPECT_TRUE(plain.contains(QStringLiteral("3.")));
    EXPECT_TRUE(plain.contains(QStringLiteral("<b>raw</b>  x")));
    EXPECT_EQ(view.findChildren<Hairline *>().size(), 1);
    const QScrollArea *code = view.findChild<QScrollArea *>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MarkdownView, RunsAreEscapedAndStyled)
{
    ChatMarkdown::InlineText formatted;
    formatted.codePointSize = 11;
    formatted.codeBackground = DynamicColor::fixedHex(0xDFE2E7);
    ChatMarkdown::InlineRun plain;
    plain.text = QStringLiteral("a < b & \"c\"\nnext");
    ChatMarkdown::InlineRun code;
    code.text = QStringLiteral("x<y");
    code.code = true;
    code.strong = true;
    formatted.runs = {plain, code};
    const QString html = ChatMarkdownText::runsToHtml(formatted);
    EXPECT_TRUE(html.contains(QStringLiteral("a &lt; b &amp; &quot;c&quot;<br>next")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:11px")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b><span")));
    EXPECT_TRUE(html.contains(QStringLiteral("x&lt;y")));
}

} // namespace
