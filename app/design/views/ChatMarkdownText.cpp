#include "design/views/ChatMarkdownText.h"

#include "design/views/DesignWidget.h"
#include "design/views/Hairline.h"
#include "design/views/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString cssColour(const QColor &colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

// Escapes text for rich text; spaces are kept as written and line feeds
// become line breaks.
QString escaped(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

void setForeground(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

// The code block's rounded background.
class CodeBlock : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Color::fillTertiary()));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// The bar beside a quote, as tall as its text.
class QuoteBar : public QWidget
{
public:
    explicit QuoteBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Color::softBorder(0.2)));
        painter.drawRoundedRect(QRectF(rect()), 1, 1);
    }
};

} // namespace

ChatMarkdownText::ChatMarkdownText(const QString &text, const QSet<int> &allowedCitationNumbers, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_allowed(allowedCitationNumbers)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    DesignWidget::followTheme(this, [this] { rebuild(); });
}

void ChatMarkdownText::setText(const QString &text)
{
    m_text = text;
    rebuild();
}

QString ChatMarkdownText::runsToHtml(const ChatMarkdown::InlineText &formatted)
{
    const QString monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toHtmlEscaped();
    QString html;
    for (const ChatMarkdown::InlineRun &run : formatted.runs) {
        QString piece = escaped(run.text);
        if (run.code) {
            piece = QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; background-color:%3;\">%4</span>")
                        .arg(monospaced)
                        .arg(qRound(formatted.codePointSize))
                        .arg(cssColour(Theme::color(formatted.codeBackground)), piece);
        }
        if (run.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.citation) {
            // The address is built here from the number, never taken from the text.
            piece = QStringLiteral("<a href=\"%1\">%2</a>").arg(ChatMarkdown::citationUrl(*run.citation), piece);
        }
        html += piece;
    }
    return QStringLiteral("<span style=\"white-space:pre-wrap;\">") + html + QStringLiteral("</span>");
}

QWidget *ChatMarkdownText::inlineLabel(const QString &source, QWidget *parent, bool secondary, bool semibold)
{
    const int size = points(Typo::body);
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFont(Theme::font(size, semibold ? QFont::DemiBold : QFont::Normal));
    label->setText(runsToHtml(ChatMarkdown::inlineText(source, size, m_allowed)));
    if (secondary)
        setForeground(label, Theme::color(Color::textSecondary()));
    connect(label, &QLabel::linkActivated, this, [this](const QString &link) { emit linkActivated(QUrl(link)); });
    return label;
}

void ChatMarkdownText::rebuild()
{
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater(); // may hold the label whose link is being handled
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    for (const ChatMarkdown::Block &block : ChatMarkdown::blocks(m_text))
        column->addWidget(blockView(block));
    layout()->addWidget(m_content);
}

QWidget *ChatMarkdownText::blockView(const ChatMarkdown::Block &block)
{
    using Kind = ChatMarkdown::Block::Kind;
    switch (block.kind) {
    case Kind::paragraph: return inlineLabel(block.text, m_content);
    case Kind::heading: {
        auto *wrapper = new QWidget(m_content);
        auto *layout = new QVBoxLayout(wrapper);
        layout->setContentsMargins(0, 3, 0, 0);
        layout->addWidget(inlineLabel(block.text, wrapper, false, true));
        return wrapper;
    }
    case Kind::bullet:
    case Kind::numbered: {
        auto *list = new QWidget(m_content);
        auto *items = new QVBoxLayout(list);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(3);
        const bool bullets = block.kind == Kind::bullet;
        const qsizetype count = bullets ? block.items.size() : block.numberedItems.size();
        for (qsizetype i = 0; i < count; ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            auto *marker = new QLabel(list);
            marker->setTextFormat(Qt::PlainText);
            marker->setText(bullets ? QStringLiteral("\u2022") : block.numberedItems.at(i).marker);
            marker->setFont(Theme::font(Typo::body));
            setForeground(marker, Theme::color(Color::textSecondary()));
            row->addWidget(marker, 0, Qt::AlignTop);
            row->addWidget(inlineLabel(bullets ? block.items.at(i) : block.numberedItems.at(i).text, list), 1,
                           Qt::AlignTop);
            items->addLayout(row);
        }
        return list;
    }
    case Kind::code: {
        auto *frame = new CodeBlock(m_content);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(frame);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        auto *code = new QLabel(scroll);
        code->setTextFormat(Qt::PlainText); // taken literally
        code->setText(block.text);
        code->setFont(Theme::font(Typo::meta, QFont::Normal, Theme::FontDesign::monospaced));
        code->setContentsMargins(8, 8, 8, 8);
        scroll->setWidget(code);
        // Long lines scroll instead of wrapping; the block is as tall as its lines.
        scroll->setFixedHeight(code->sizeHint().height());
        layout->addWidget(scroll);
        return frame;
    }
    case Kind::quote: {
        auto *quote = new QWidget(m_content);
        auto *row = new QHBoxLayout(quote);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new QuoteBar(quote));
        row->addWidget(inlineLabel(block.text, quote, true), 1, Qt::AlignTop);
        return quote;
    }
    case Kind::rule: {
        auto *wrapper = new QWidget(m_content);
        auto *layout = new QVBoxLayout(wrapper);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(new Hairline(Hairline::Axis::horizontal, wrapper));
        return wrapper;
    }
    }
    return new QWidget(m_content);
}
