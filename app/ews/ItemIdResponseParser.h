#pragma once

#include "accounts/MailTransport.h"
#include "ews/OperationStatusParser.h"

// The status and the first item identifier and change key of an answer that
// creates or changes an item (CreateItem, UpdateItem, GetItem IdOnly, …).
class ItemIdResponseParser final : public OperationStatusParser
{
public:
    // As OperationStatusParser::verify, then the first ItemId (its change key
    // empty when the attribute is missing), or none when there was no ItemId.
    static std::optional<MailItemIdentity> parseOptionalFirstItemId(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;

private:
    std::optional<MailItemIdentity> m_firstId;
};
