#pragma once

#include "accounts/MailAttachmentDownloadPolicy.h"
#include "ews/EWSResponseParserBase.h"

#include <QByteArray>
#include <QXmlStreamReader>

class QIODevice;

// Reads the file content of a GetAttachment answer piece by piece: the XML
// arrives in pieces of any size, and the base64 text of t:Content is decoded
// in whole groups of four characters as it arrives, so that memory holds the
// decoded attachment and small buffers, never the encoded answer. One object
// reads one answer.
//
// The XML reader hands over a text only whole, at the next markup, which for
// an attachment would be the entire encoded file. So the reader is given the
// answer up to each '>', and right after the start tag of t:Content the
// plain base64 and white space bytes that follow go to the decoder directly;
// the reader takes over again at the first other byte (the end tag, or a
// character reference or CDATA section, which it then reads as usual).
class AttachmentContentParser final : public EWSResponseParserBase
{
public:
    // The largest decoded content accepted.
    static constexpr qint64 maximumBytes = MailAttachmentDownloadPolicy::maximumBytes;
    // The pieces in which parse() reads an answer file.
    static constexpr qint64 readBlockBytes = 65536;

    AttachmentContentParser();

    // The next piece of the answer. Throws as soon as a piece shows the
    // answer unusable: EWSError::parseFailure for XML that cannot be read, a
    // document type, or characters outside the base64 alphabet (line breaks
    // and other white space inside the content are skipped);
    // MailAttachmentDownloadError::tooLarge when the decoded content would
    // pass maximumBytes (nothing past the limit is kept).
    void addData(const QByteArray &piece);
    // After the last piece: the decoded bytes of the last t:Content element
    // (empty for one that holds only white space), whatever the response
    // code. Without content, throws EWSError::responseError for an error
    // code, else parseFailure "GetAttachment response contained no file
    // content."; a truncated answer is a parseFailure.
    QByteArray finish();

    // Reads `response` to its end in readBlockBytes pieces; throws as
    // addData() and finish().
    static QByteArray parse(QIODevice &response);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;
    void characters(QStringView text) override;
    // Base64 in a CDATA section is content like any other text.
    void characterDataBlock(QStringView text) override;

private:
    // Hands `bytes` to the XML reader and its tokens to the handlers.
    void readXml(QByteArrayView bytes);
    void consumeBase64(QStringView chunk);
    // Plain base64 and white space bytes of the content, past the reader.
    void consumeBase64Bytes(QByteArrayView bytes);
    void decodeWholeGroups();
    void finishBase64();
    void appendDecoded(QByteArrayView groups);

    QXmlStreamReader m_reader;
    bool m_insideContent = false;
    // The reader stopped right after the start tag of t:Content: the bytes
    // that follow are the content's, until the first one that is neither
    // base64 nor white space.
    bool m_contentStartedInPiece = false;
    bool m_readingContentBytes = false;
    // Base64 characters received but not yet decoded: fewer than four after
    // each piece.
    QByteArray m_encodedRemainder;
    std::optional<QByteArray> m_content;
    // A padded group ends the content: any base64 after it is invalid, so
    // that the result never depends on where the pieces were cut.
    bool m_sawPadding = false;
};
