#include "ews/ItemIdResponseParser.h"

std::optional<MailItemIdentity> ItemIdResponseParser::parseOptionalFirstItemId(const QByteArray &data)
{
    ItemIdResponseParser parser;
    parser.run(data);
    parser.throwIfNotSuccessful();
    return parser.m_firstId;
}

void ItemIdResponseParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (name != u"ItemId" || m_firstId || !attributes.hasAttribute(QStringLiteral("Id")))
        return;
    m_firstId = MailItemIdentity{attributes.value(QStringLiteral("Id")).toString(),
                                 attributes.value(QStringLiteral("ChangeKey")).toString()};
}
