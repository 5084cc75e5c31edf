#include "ews/SOAPFaultParser.h"

#include "domain/EWSError.h"

SOAPFaultParser SOAPFaultParser::parse(const QByteArray &data)
{
    SOAPFaultParser parser;
    try {
        parser.run(data);
    } catch (const EWSError &) {
        // What was read before the failure still counts.
    }
    return parser;
}

void SOAPFaultParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (m_faultString || (name != u"faultstring" && name != u"Text"))
        return;
    const QString fault = trimmedText();
    if (!fault.isEmpty())
        m_faultString = fault;
}
