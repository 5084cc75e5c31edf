#include "ews/EWSResponseParserBase.h"

#include "domain/EWSError.h"

#include <QXmlStreamReader>

void EWSResponseParserBase::run(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(true);
    readTokens(reader);
    throwIfReaderFailed(reader);
}

void EWSResponseParserBase::readTokens(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Exchange never sends one; a declaration could define entities
            // that expand into huge or misleading text.
            throw EWSError::parseFailure(QStringLiteral("The response contains a document type declaration."));
        case QXmlStreamReader::StartElement: {
            m_text.clear();
            const QXmlStreamAttributes attributes = reader.attributes();
            m_inBackOffValue = reader.name() == u"Value"
                               && attributes.value(QStringLiteral("Name")) == u"BackOffMilliseconds";
            startElement(reader.name(), attributes);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (m_inBackOffValue && reader.name() == u"Value") {
                bool ok = false;
                const qint64 milliseconds = m_text.trimmed().toLongLong(&ok);
                if (ok && milliseconds >= 0)
                    m_backOff = std::chrono::milliseconds(milliseconds);
                m_inBackOffValue = false;
            }
            endElement(reader.name());
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                characterDataBlock(reader.text());
            else
                characters(reader.text());
            break;
        default:
            break;
        }
    }
}

void EWSResponseParserBase::throwIfReaderFailed(const QXmlStreamReader &reader)
{
    if (reader.hasError()) {
        const QString description = reader.errorString();
        throw EWSError::parseFailure(description.isEmpty() ? QStringLiteral("Invalid XML.") : description);
    }
}

void EWSResponseParserBase::startElement(QStringView, const QXmlStreamAttributes &)
{
}

void EWSResponseParserBase::endElement(QStringView name)
{
    captureResponseStatus(name);
}

void EWSResponseParserBase::characters(QStringView text)
{
    m_text.append(text);
}

void EWSResponseParserBase::captureResponseStatus(QStringView name)
{
    if (name == u"ResponseCode")
        m_responseCode = trimmedText();
    else if (name == u"MessageText")
        m_messageText = trimmedText();
}

void EWSResponseParserBase::throwIfResponseError() const
{
    if (!m_responseCode || *m_responseCode == u"NoError")
        return;
    throw EWSError::responseError(*m_responseCode, m_messageText, m_backOff);
}
