#include "design/ChatMarkdown.h"

namespace ChatMarkdown {

namespace {

bool isSpaceOrTab(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

// Trims spaces and tabs only: line breaks and other white space stay.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

const QString kFence = QStringLiteral("```");

std::optional<QString> headingText(const QString &line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line.at(hashes) == QLatin1Char('#'))
        ++hashes;
    if (hashes < 1 || hashes > 4 || hashes >= line.size() || line.at(hashes) != QLatin1Char(' '))
        return std::nullopt;
    return trimSpacesAndTabs(line.mid(hashes));
}

bool isRule(const QString &line)
{
    if (line.size() < 3)
        return false;
    const QChar first = line.at(0);
    if (first != QLatin1Char('-') && first != QLatin1Char('*') && first != QLatin1Char('_'))
        return false;
    return std::all_of(line.cbegin(), line.cend(), [first](QChar c) { return c == first; });
}

std::optional<QString> bulletText(const QString &line)
{
    static const QString markers[] = {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("\u2022 ")};
    for (const QString &marker : markers) {
        if (line.startsWith(marker))
            return trimSpacesAndTabs(line.mid(marker.size()));
    }
    return std::nullopt;
}

bool isNumberCharacter(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

std::optional<NumberedItem> numberedItem(const QString &line)
{
    // One to three characters with the number property (digits of any
    // script, vulgar fractions, Roman numeral signs…), then ". " or ") ".
    qsizetype position = 0;
    int characters = 0;
    while (position < line.size() && characters <= 3) {
        char32_t codePoint = line.at(position).unicode();
        qsizetype width = 1;
        if (line.at(position).isHighSurrogate() && position + 1 < line.size()
            && line.at(position + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(line.at(position), line.at(position + 1));
            width = 2;
        }
        if (!isNumberCharacter(codePoint))
            break;
        position += width;
        ++characters;
    }
    if (characters < 1 || characters > 3 || position + 1 >= line.size())
        return std::nullopt;
    const QChar separator = line.at(position);
    if ((separator != QLatin1Char('.') && separator != QLatin1Char(')')) || line.at(position + 1) != QLatin1Char(' '))
        return std::nullopt;
    return NumberedItem{line.left(position) + QLatin1Char('.'), trimSpacesAndTabs(line.mid(position + 2))};
}

// The line scan's buffers; at most one of the four text buffers is non-empty.
class Scanner
{
public:
    void feed(const QString &line);
    QList<Block> finish();

private:
    void flushParagraph();
    void flushBullets();
    void flushNumbered();
    void flushQuote();
    void flushAll();

    QList<Block> m_blocks;
    QStringList m_paragraph;
    QStringList m_bullets;
    QList<NumberedItem> m_numbered;
    QStringList m_quote;
    QStringList m_code;
    bool m_inCode = false;
};

void Scanner::flushParagraph()
{
    if (!m_paragraph.isEmpty())
        m_blocks.append(Block::paragraph(m_paragraph.join(QLatin1Char('\n'))));
    m_paragraph.clear();
}

void Scanner::flushBullets()
{
    if (!m_bullets.isEmpty())
        m_blocks.append(Block::bullet(m_bullets));
    m_bullets.clear();
}

void Scanner::flushNumbered()
{
    if (!m_numbered.isEmpty())
        m_blocks.append(Block::numbered(m_numbered));
    m_numbered.clear();
}

void Scanner::flushQuote()
{
    if (!m_quote.isEmpty())
        m_blocks.append(Block::quote(m_quote.join(QLatin1Char('\n'))));
    m_quote.clear();
}

void Scanner::flushAll()
{
    flushParagraph();
    flushBullets();
    flushNumbered();
    flushQuote();
}

void Scanner::feed(const QString &line)
{
    const QString trimmed = trimSpacesAndTabs(line);
    if (m_inCode) {
        if (trimmed.startsWith(kFence)) {
            m_blocks.append(Block::code(m_code.join(QLatin1Char('\n'))));
            m_code.clear();
            m_inCode = false;
        } else {
            m_code.append(line); // code keeps its indentation
        }
        return;
    }

    if (trimmed.startsWith(kFence)) {
        flushAll();
        m_inCode = true; // a language name after the fence is dropped
    } else if (trimmed.isEmpty()) {
        flushAll();
    } else if (const auto heading = headingText(trimmed)) {
        flushAll();
        m_blocks.append(Block::heading(*heading));
    } else if (isRule(trimmed)) {
        flushAll();
        m_blocks.append(Block::rule());
    } else if (const auto bullet = bulletText(trimmed)) {
        flushParagraph();
        flushNumbered();
        flushQuote();
        m_bullets.append(*bullet);
    } else if (const auto item = numberedItem(trimmed)) {
        flushParagraph();
        flushBullets();
        flushQuote();
        m_numbered.append(*item);
    } else if (trimmed.startsWith(QLatin1Char('>'))) {
        flushParagraph();
        flushBullets();
        flushNumbered();
        m_quote.append(trimSpacesAndTabs(trimmed.mid(1)));
    } else {
        flushBullets();
        flushNumbered();
        flushQuote();
        m_paragraph.append(trimmed);
    }
}

QList<Block> Scanner::finish()
{
    // A text that ends inside an open fence keeps the lines after it.
    if (m_inCode && !m_code.isEmpty())
        m_blocks.append(Block::code(m_code.join(QLatin1Char('\n'))));
    m_code.clear();
    m_inCode = false;
    flushAll();
    return std::move(m_blocks);
}

} // namespace

QList<Block> blocks(const QString &source)
{
    Scanner scanner;
    for (const QString &line : source.split(QLatin1Char('\n')))
        scanner.feed(line);
    return scanner.finish();
}

QString plainText(const QString &source)
{
    const auto flatten = [](const QString &text) {
        // Neither the size nor the appearance shows in the characters.
        return inlineText(text, 12, {}, DesignContext{}, 1.0).plainText();
    };
    const QString itemSeparator = QStringLiteral(" \u00B7 ");

    QStringList parts;
    for (const Block &block : blocks(source)) {
        QString part;
        switch (block.kind) {
        case Block::Kind::paragraph:
        case Block::Kind::heading:
        case Block::Kind::quote: part = flatten(block.text); break;
        case Block::Kind::bullet: {
            QStringList items;
            for (const QString &item : block.items)
                items.append(flatten(item));
            part = items.join(itemSeparator);
            break;
        }
        case Block::Kind::numbered: {
            QStringList items;
            for (const NumberedItem &item : block.numberedItems)
                items.append(flatten(item.text));
            part = items.join(itemSeparator);
            break;
        }
        case Block::Kind::code: part = block.text; break;
        case Block::Kind::rule: break;
        }
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace ChatMarkdown
