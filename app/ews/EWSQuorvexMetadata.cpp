#include "ews/EWSQuorvexMetadata.h"

bool EWSQuorvexMetadata::isOperationIdField(const QXmlStreamAttributes &attributes)
{
    // hasAttribute() first: a missing attribute reads as an empty value.
    const auto is = [&](const QString &name, QStringView value) {
        return attributes.hasAttribute(name) && attributes.value(name) == value;
    };
    return is(QStringLiteral("DistinguishedPropertySetId"), u"PublicStrings")
           && is(QStringLiteral("PropertyName"), u"QuorvexOperationId") && is(QStringLiteral("PropertyType"), u"String");
}
