#pragma once

#include "ews/EWSResponseParserBase.h"

// Reads the fault of an HTTP 500 answer: the first non-empty SOAP 1.1
// faultstring or SOAP 1.2 reason Text, and from the fault's detail the
// Exchange ResponseCode and the back-off a busy server asks for.
class SOAPFaultParser final : public EWSResponseParserBase
{
public:
    // Never throws: an unreadable body simply has no fault text.
    static SOAPFaultParser parse(const QByteArray &data);

    const std::optional<QString> &faultString() const { return m_faultString; }

protected:
    void endElement(QStringView name) override;

private:
    std::optional<QString> m_faultString;
};
