#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

class QXmlStreamReader;

#include <chrono>
#include <optional>

// The common base of every Exchange Web Services response parser: one fresh
// object reads one answer, element by element, with namespaces resolved so
// that elements are matched by their local names whatever prefixes the server
// chose. It gathers the text since the most recent element start and the last
// ResponseCode and MessageText of the document, and turns an error code into
// EWSError::responseError.
//
// A response that declares a document type is refused before any of it is
// used: no entity of a server's DTD is ever expanded.
class EWSResponseParserBase
{
public:
    virtual ~EWSResponseParserBase() = default;

    // The text gathered since the most recent element start, trimmed.
    QString trimmedText() const { return m_text.trimmed(); }

    // Throws EWSError::responseError when the last ResponseCode seen is not
    // "NoError", with the last MessageText or "No details provided.", and the
    // server's back-off when it asked for one (ErrorServerBusy).
    void throwIfResponseError() const;

    const std::optional<QString> &responseCode() const { return m_responseCode; }
    const std::optional<QString> &messageText() const { return m_messageText; }
    // The BackOffMilliseconds value of a response message's MessageXml.
    const std::optional<std::chrono::milliseconds> &backOff() const { return m_backOff; }

protected:
    // Reads the whole answer, calling the handlers below. Throws
    // EWSError::parseFailure with the XML reader's description (or "Invalid
    // XML.") for unreadable or truncated XML and for a document type
    // declaration.
    void run(const QByteArray &data);
    // Hands the reader's tokens to the handlers until its input runs out or
    // it fails, with run()'s refusal of a document type. A reader fed
    // piecewise with addData() then stops at a premature end and goes on
    // after the next piece.
    void readTokens(QXmlStreamReader &reader);
    // Throws run()'s parseFailure when `reader` has failed.
    static void throwIfReaderFailed(const QXmlStreamReader &reader);

    // The text gathered so far has already been emptied when this runs.
    virtual void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    // Passes the ended element to captureResponseStatus(); a parser that
    // overrides it calls the base first (ResponseCode and MessageText are
    // never a parser's own elements).
    virtual void endElement(QStringView name);
    virtual void characters(QStringView text);
    // A CDATA section. Exchange escapes its text, so element text is read
    // from ordinary characters only and a section is ignored; a parser that
    // takes one (a message body, say) overrides this.
    virtual void characterDataBlock(QStringView) {}

    // Records ResponseCode and MessageText; other names change nothing.
    void captureResponseStatus(QStringView name);

    QString &text() { return m_text; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    std::optional<QString> m_responseCode;
    std::optional<QString> m_messageText;
    std::optional<std::chrono::milliseconds> m_backOff;
    bool m_inBackOffValue = false;
};
