#include "domain/JsonDecoding.h"
#include "domain/Localized.h"

#include <gtest/gtest.h>

TEST(StringTable, FallsBackToTheEnglishKeyAndFillsPlaceholdersInOrder)
{
    StringTable::install({{QStringLiteral("Deadline unclear"), QStringLiteral("Frist unklar")}});
    EXPECT_EQ(localized(QStringLiteral("Deadline unclear")), QStringLiteral("Frist unklar"));
    EXPECT_EQ(localized(QStringLiteral("Unknown Sender")), QStringLiteral("Unknown Sender"));
    StringTable::install({});

    EXPECT_EQ(localizedFormat(QStringLiteral("Possibly: %@"), {QStringLiteral("friday")}),
              QStringLiteral("Possibly: friday"));
    // An argument that itself contains the marker is not expanded again.
    EXPECT_EQ(localizedFormat(QStringLiteral("%@ and %@"), {QStringLiteral("%@"), QStringLiteral("b")}),
              QStringLiteral("%@ and b"));
    EXPECT_EQ(localizedFormat(QStringLiteral("%@ and %@"), {QStringLiteral("a")}), QStringLiteral("a and %@"));
}

TEST(JsonDecoding, RequiredKeysMustBePresentWithTheirType)
{
    const QJsonObject object = Json::parseObject(R"({"name":"x","count":2,"ratio":2.5,"flag":true,
        "nothing":null,"list":["a","b"],"bad":["a",1],"extra":{}})");

    EXPECT_EQ(Json::requireString(object, QStringLiteral("name")), QStringLiteral("x"));
    EXPECT_EQ(Json::requireInt(object, QStringLiteral("count")), 2);
    EXPECT_EQ(Json::requireStringList(object, QStringLiteral("list")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Json::optionalString(object, QStringLiteral("nothing")), std::nullopt);
    EXPECT_EQ(Json::optionalString(object, QStringLiteral("absent")), std::nullopt);

    EXPECT_THROW(Json::requireString(object, QStringLiteral("absent")), DecodingError);
    EXPECT_THROW(Json::requireString(object, QStringLiteral("nothing")), DecodingError);
    EXPECT_THROW(Json::requireString(object, QStringLiteral("count")), DecodingError);
    EXPECT_THROW(Json::requireInt(object, QStringLiteral("ratio")), DecodingError);
    EXPECT_THROW(Json::requireBool(object, QStringLiteral("count")), DecodingError);
    EXPECT_THROW(Json::requireStringList(object, QStringLiteral("bad")), DecodingError);
    EXPECT_THROW(Json::optionalDouble(object, QStringLiteral("name")), DecodingError);
    EXPECT_THROW(Json::parseObject("[1]"), DecodingError);
    EXPECT_THROW(Json::parseObject("{"), DecodingError);
}

TEST(JsonDecoding, EpochsConvertBothWays)
{
    const QDateTime millennium(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Json::secondsSince2001(millennium), 0.0);
    EXPECT_EQ(Json::secondsSince1970(millennium), 978307200.0);
    EXPECT_EQ(Json::fromSecondsSince2001(1.5), millennium.addMSecs(1500));
    EXPECT_EQ(Json::fromSecondsSince1970(978307200.25), millennium.addMSecs(250));
}
