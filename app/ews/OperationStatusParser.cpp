#include "ews/OperationStatusParser.h"

#include "domain/EWSError.h"

void OperationStatusParser::verify(const QByteArray &data)
{
    OperationStatusParser parser;
    parser.run(data);
    parser.throwIfNotSuccessful();
}

void OperationStatusParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (name != u"ResponseCode" || !responseCode())
        return;
    if (*responseCode() == u"NoError") {
        m_sawNoError = true;
    } else if (!m_firstErrorCode) {
        m_firstErrorCode = responseCode();
        m_firstErrorMessage = messageText();
    }
}

void OperationStatusParser::throwIfNotSuccessful() const
{
    if (m_firstErrorCode) {
        throw EWSError::responseError(*m_firstErrorCode, m_firstErrorMessage, backOff());
    }
    if (!m_sawNoError)
        throw EWSError::parseFailure(QStringLiteral("The response contained no successful EWS response code."));
}
