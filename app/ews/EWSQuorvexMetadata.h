#pragma once

#include <QString>
#include <QXmlStreamAttributes>

// The extended property in which an outgoing message keeps its operation
// identifier, so that after a send with an unknown outcome the sent copy can
// be found instead of sending twice: the string property "QuorvexOperationId"
// of the public-strings property set (the Graph client names the same one).
namespace EWSQuorvexMetadata {

// The t:ExtendedFieldURI element naming the property, inserted unchanged
// where a request reads, writes or searches it.
inline constexpr char16_t operationIdFieldXML[]
    = u"<t:ExtendedFieldURI DistinguishedPropertySetId=\"PublicStrings\" PropertyName=\"QuorvexOperationId\" "
      u"PropertyType=\"String\"/>";

// Whether an ExtendedFieldURI element of an answer names the property: the
// three attributes exactly (case-sensitive); further attributes are ignored.
bool isOperationIdField(const QXmlStreamAttributes &attributes);

} // namespace EWSQuorvexMetadata
