#include "ews/BatchOperationStatusParser.h"

QList<BatchOperationStatusParser::ItemStatus> BatchOperationStatusParser::parse(const QByteArray &data)
{
    BatchOperationStatusParser parser;
    parser.run(data);
    return parser.m_statuses;
}

void BatchOperationStatusParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    // EWS answers each item of a batch with one <…ResponseMessage> element.
    if (!name.endsWith(u"ResponseMessage"))
        return;
    m_insideResponseMessage = true;
    m_currentClass = attributes.value(QStringLiteral("ResponseClass")).toString();
    m_currentCode.reset();
    m_currentMessage.reset();
}

void BatchOperationStatusParser::endElement(QStringView name)
{
    if (!m_insideResponseMessage)
        return;
    if (name == u"ResponseCode" && !m_currentCode) {
        m_currentCode = trimmedText();
    } else if (name == u"MessageText" && !m_currentMessage) {
        m_currentMessage = trimmedText();
    } else if (name.endsWith(u"ResponseMessage")) {
        const bool success = m_currentClass == u"Success" && m_currentCode && *m_currentCode == u"NoError";
        m_statuses.append(ItemStatus{success, m_currentCode.value_or(QString()), m_currentMessage.value_or(QString())});
        m_insideResponseMessage = false;
    }
}
