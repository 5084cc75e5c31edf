#include "ews/AttachmentContentParser.h"

#include "domain/EWSError.h"

#include <QIODevice>

#include <array>
#include <utility>

namespace {

[[noreturn]] void throwInvalidAttachmentBase64()
{
    throw EWSError::parseFailure(QStringLiteral("GetAttachment response contained invalid base64 content."));
}

// Each byte's meaning in the content: its six-bit value in the standard
// base64 alphabet (RFC 4648 §4), or one of the marks below.
constexpr qint8 kAttachmentBase64Padding = -2;
constexpr qint8 kAttachmentXmlSpace = -3; // XML 1.0 §2.3: space, tab, line feed, carriage return
constexpr qint8 kAttachmentOtherByte = -1;

constexpr std::array<qint8, 256> kAttachmentBase64Table = [] {
    std::array<qint8, 256> table{};
    table.fill(kAttachmentOtherByte);
    for (int letter = 0; letter < 26; ++letter) {
        table['A' + letter] = qint8(letter);
        table['a' + letter] = qint8(26 + letter);
    }
    for (int digit = 0; digit < 10; ++digit)
        table['0' + digit] = qint8(52 + digit);
    table['+'] = 62;
    table['/'] = 63;
    table['='] = kAttachmentBase64Padding;
    for (const char space : {' ', '\t', '\n', '\r'})
        table[uchar(space)] = kAttachmentXmlSpace;
    return table;
}();

qint8 attachmentByteClass(char byte)
{
    return kAttachmentBase64Table[uchar(byte)];
}

bool isAttachmentBase64Character(char16_t character)
{
    return character < 0x80
           && (attachmentByteClass(char(character)) >= 0
               || attachmentByteClass(char(character)) == kAttachmentBase64Padding);
}

} // namespace

AttachmentContentParser::AttachmentContentParser()
{
    m_reader.setNamespaceProcessing(true);
}

QByteArray AttachmentContentParser::parse(QIODevice &response)
{
    AttachmentContentParser parser;
    for (;;) {
        const QByteArray block = response.read(readBlockBytes);
        if (block.isEmpty()) {
            if (!response.atEnd())
                throw EWSError::parseFailure(QStringLiteral("GetAttachment response could not be opened."));
            break;
        }
        parser.addData(block);
    }
    return parser.finish();
}

void AttachmentContentParser::addData(const QByteArray &piece)
{
    QByteArrayView rest(piece);
    while (!rest.isEmpty()) {
        if (m_readingContentBytes) {
            const char *const begin = rest.data();
            const char *const end = begin + rest.size();
            const char *stop = begin;
            while (stop != end && kAttachmentBase64Table[uchar(*stop)] != kAttachmentOtherByte)
                ++stop;
            const qsizetype plain = stop - begin;
            consumeBase64Bytes(rest.first(plain));
            rest = rest.sliced(plain);
            if (rest.isEmpty())
                break;
            m_readingContentBytes = false;
        }
        // Up to and including the next '>': a start tag of t:Content that
        // the reader reports now ended exactly there.
        const qsizetype close = rest.indexOf('>');
        const qsizetype take = close < 0 ? rest.size() : close + 1;
        m_contentStartedInPiece = false;
        readXml(rest.first(take));
        rest = rest.sliced(take);
        m_readingContentBytes = close >= 0 && m_contentStartedInPiece && m_insideContent;
    }
}

void AttachmentContentParser::readXml(QByteArrayView bytes)
{
    m_reader.addData(bytes.toByteArray());
    readTokens(m_reader);
    // A premature end only means the rest has not been handed over yet.
    if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throwIfReaderFailed(m_reader);
}

QByteArray AttachmentContentParser::finish()
{
    throwIfReaderFailed(m_reader);
    if (m_reader.tokenType() != QXmlStreamReader::EndDocument)
        throw EWSError::parseFailure(QStringLiteral("Invalid XML."));
    if (m_content)
        return *std::exchange(m_content, std::nullopt);
    throwIfResponseError();
    throw EWSError::parseFailure(QStringLiteral("GetAttachment response contained no file content."));
}

void AttachmentContentParser::startElement(QStringView name, const QXmlStreamAttributes &)
{
    if (name != u"Content")
        return;
    // A later Content element starts over and replaces an earlier one.
    m_insideContent = true;
    m_encodedRemainder.clear();
    m_content = QByteArray();
    m_sawPadding = false;
    m_contentStartedInPiece = true;
}

void AttachmentContentParser::endElement(QStringView name)
{
    if (name == u"Content" && m_insideContent) {
        m_insideContent = false;
        finishBase64();
        return;
    }
    EWSResponseParserBase::endElement(name);
}

void AttachmentContentParser::characters(QStringView text)
{
    if (m_insideContent)
        consumeBase64(text);
    else
        EWSResponseParserBase::characters(text);
}

void AttachmentContentParser::characterDataBlock(QStringView text)
{
    if (m_insideContent)
        consumeBase64(text);
    else
        EWSResponseParserBase::characterDataBlock(text);
}

void AttachmentContentParser::consumeBase64(QStringView chunk)
{
    for (const QChar character : chunk) {
        if (character.isSpace())
            continue;
        if (!isAttachmentBase64Character(character.unicode()))
            throwInvalidAttachmentBase64();
        m_encodedRemainder.append(char(character.unicode()));
    }
    decodeWholeGroups();
}

void AttachmentContentParser::consumeBase64Bytes(QByteArrayView bytes)
{
    const qsizetype kept = m_encodedRemainder.size();
    m_encodedRemainder.resize(kept + bytes.size());
    char *out = m_encodedRemainder.data() + kept;
    for (const char *in = bytes.data(), *end = in + bytes.size(); in != end; ++in) {
        if (kAttachmentBase64Table[uchar(*in)] != kAttachmentXmlSpace)
            *out++ = *in;
    }
    m_encodedRemainder.truncate(out - m_encodedRemainder.constData());
    decodeWholeGroups();
}

void AttachmentContentParser::decodeWholeGroups()
{
    const qsizetype whole = m_encodedRemainder.size() - m_encodedRemainder.size() % 4;
    if (whole == 0)
        return;
    appendDecoded(QByteArrayView(m_encodedRemainder).first(whole));
    m_encodedRemainder.remove(0, whole);
}

void AttachmentContentParser::finishBase64()
{
    if (m_encodedRemainder.isEmpty())
        return;
    appendDecoded(m_encodedRemainder);
    m_encodedRemainder.clear();
}

void AttachmentContentParser::appendDecoded(QByteArrayView groups)
{
    // Padding may close only the last group: "QQ==" or "QUI=".
    if (groups.size() % 4 != 0 || m_sawPadding)
        throwInvalidAttachmentBase64();
    if (groups.isEmpty())
        return;
    qsizetype padding = 0;
    if (groups.endsWith('='))
        padding = groups.endsWith("==") ? 2 : 1;
    const qint64 decodedSize = groups.size() / 4 * 3 - padding;
    const qint64 total = m_content->size() + decodedSize;
    if (total > maximumBytes)
        throw MailAttachmentDownloadError::tooLarge(total, maximumBytes);

    const qsizetype start = m_content->size();
    m_content->resize(start + decodedSize);
    char *out = m_content->data() + start;
    const qint8 *const table = kAttachmentBase64Table.data();
    const uchar *in = reinterpret_cast<const uchar *>(groups.data());
    const uchar *const lastGroup = in + groups.size() - 4;
    for (; in <= lastGroup; in += 4) {
        const bool last = in == lastGroup;
        const int a = table[in[0]];
        const int b = table[in[1]];
        const int c = last && padding == 2 ? 0 : table[in[2]];
        const int d = last && padding >= 1 ? 0 : table[in[3]];
        if ((a | b | c | d) < 0)
            throwInvalidAttachmentBase64(); // "=" inside the text
        const quint32 bits = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *out++ = char(bits >> 16);
        if (last && padding == 2)
            break;
        *out++ = char(bits >> 8 & 0xff);
        if (last && padding == 1)
            break;
        *out++ = char(bits & 0xff);
    }
    m_sawPadding = padding > 0;
}
