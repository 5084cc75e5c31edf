#include "ews/EWSQuorvexMetadata.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The attributes of the first ExtendedFieldURI in `xml`.
QXmlStreamAttributes extendedFieldAttributes(const QString &xml)
{
    QXmlStreamReader reader(QStringLiteral("<r xmlns:t=\"urn:t\">") + xml + QStringLiteral("</r>"));
    while (reader.readNextStartElement()) {
        if (reader.name() == u"ExtendedFieldURI")
            return reader.attributes();
    }
    ADD_FAILURE() << "no ExtendedFieldURI in " << xml.toStdString();
    return {};
}

TEST(EWSQuorvexMetadata, OnlyTheExactStringPropertyInPublicStringsIsTheOperationId)
{
    EXPECT_EQ(QStringView(EWSQuorvexMetadata::operationIdFieldXML),
              u"<t:ExtendedFieldURI DistinguishedPropertySetId=\"PublicStrings\" "
              u"PropertyName=\"QuorvexOperationId\" PropertyType=\"String\"/>");
    EXPECT_TRUE(EWSQuorvexMetadata::isOperationIdField(
        extendedFieldAttributes(QString::fromUtf16(EWSQuorvexMetadata::operationIdFieldXML))));

    struct Row
    {
        const char *name;
        QString xml;
        bool matches;
    };
    const std::vector<Row> rows{
        {"extra attribute",
         QStringLiteral(R"(<t:ExtendedFieldURI PropertyType="String" Other="x" PropertyName="QuorvexOperationId" DistinguishedPropertySetId="PublicStrings"/>)"),
         true},
        {"name in other case",
         QStringLiteral(R"(<t:ExtendedFieldURI DistinguishedPropertySetId="PublicStrings" PropertyName="quorvexOperationId" PropertyType="String"/>)"),
         false},
        {"integer type",
         QStringLiteral(R"(<t:ExtendedFieldURI DistinguishedPropertySetId="PublicStrings" PropertyName="QuorvexOperationId" PropertyType="Integer"/>)"),
         false},
        {"no type",
         QStringLiteral(R"(<t:ExtendedFieldURI DistinguishedPropertySetId="PublicStrings" PropertyName="QuorvexOperationId"/>)"),
         false},
        {"by set GUID",
         QStringLiteral(R"(<t:ExtendedFieldURI PropertySetId="00020329-0000-0000-c000-000000000046" PropertyName="QuorvexOperationId" PropertyType="String"/>)"),
         false},
        {"by tag", QStringLiteral(R"(<t:ExtendedFieldURI PropertyTag="0x1000" PropertyType="String"/>)"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EWSQuorvexMetadata::isOperationIdField(extendedFieldAttributes(row.xml)), row.matches);
    }
}

} // namespace
