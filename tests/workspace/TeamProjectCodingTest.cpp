#include "workspace/CanonicalJson.h"
#include "workspace/TeamProjectCoding.h"
#include "workspace/TeamProjectFieldRules.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

using F = TeamProjectField;

// Canonical texts are compared as literal UTF-8 bytes: other clients compare
// them byte for byte.
QByteArray normalizedBytes(const char *input, F field)
{
    const std::optional<QString> value = teamNormalizedProjectFieldValue(QString::fromUtf8(input), field);
    return value ? value->toUtf8() : QByteArrayLiteral("<unacceptable>");
}

TEST(TeamProjectCodingTest, EachCollectionIsWrittenCanonically)
{
    // Inputs list members in a scrambled order with spacing and an unknown
    // member; outputs are sorted, compact, "/" unescaped, unknowns dropped.
    const struct
    {
        F field;
        const char *input;
        const char *expected;
    } cases[] = {
        {F::workPackages,
         R"([ {"status":"active", "position": 2.5, "name":"Design", "id":"wp-1", "extra":{"x":1},
               "startMonth":"2024-01", "endMonth":"2024-06"},
              {"id":"wp-2","name":"Build","startMonth":"2024-07","endMonth":"2024-07","status":"done","position":1.0} ])",
         R"([{"endMonth":"2024-06","id":"wp-1","name":"Design","position":2.5,"startMonth":"2024-01","status":"active"},)"
         R"({"endMonth":"2024-07","id":"wp-2","name":"Build","position":1,"startMonth":"2024-07","status":"done"}])"},
        {F::milestones, R"([{"label":"Kick-off","kind":"deadline","day":"2024-03-01","id":"m1","note":"x"}])",
         R"([{"day":"2024-03-01","id":"m1","kind":"deadline","label":"Kick-off"}])"},
        {F::publications,
         R"([{"title":"Über Flüsse","status":"in_prep","position":3,"year":2024,"journal":"Nature","doi":"10.1000/xyz","id":"p1"},
             {"id":"p2","title":"Short","status":"published","position":0.5,"journal":null}])",
         "[{\"doi\":\"10.1000/xyz\",\"id\":\"p1\",\"journal\":\"Nature\",\"position\":3,\"status\":\"in_prep\","
         "\"title\":\"\xC3\x9C" "ber Fl\xC3\xBC" "sse\",\"year\":2024},"
         "{\"id\":\"p2\",\"position\":0.5,\"status\":\"published\",\"title\":\"Short\"}]"},
        {F::documents, R"([{"urlString":"https:\/\/example.org\/a\/b?q=1","title":"Plan","kind":"Proposal","id":"d1"}])",
         R"([{"id":"d1","kind":"Proposal","title":"Plan","urlString":"https://example.org/a/b?q=1"}])"},
        {F::reports,
         R"([{"title":"Interim","taskID":"","owner":"Ada","kind":"interim","id":"r1","day":"2025-06-30"},
             {"ownerMemberID":"m-7","title":"Final","taskID":"t-1","owner":"Bo","kind":"final","id":"r2","day":"2026-01-31"}])",
         R"([{"day":"2025-06-30","id":"r1","kind":"interim","owner":"Ada","taskID":"","title":"Interim"},)"
         R"({"day":"2026-01-31","id":"r2","kind":"final","owner":"Bo","ownerMemberID":"m-7","taskID":"t-1","title":"Final"}])"},
        {F::extensions, R"([{"status":"approved","notes":"Line\nbreak \"quoted\"","kind":"no_cost","id":"e1","endDate":"2026-03-31"}])",
         R"([{"endDate":"2026-03-31","id":"e1","kind":"no_cost","notes":"Line\nbreak \"quoted\"","status":"approved"}])"},
        {F::customFields, R"([{"value":"B2","label":"Subproject","id":"c1"}])",
         R"([{"id":"c1","label":"Subproject","value":"B2"}])"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizedBytes(c.input, c.field), QByteArray(c.expected)) << toRaw(c.field).toStdString();
}

TEST(TeamProjectCodingTest, EmptyListsAndEncodeAgreeWithNormalisation)
{
    for (const F field : TeamProjectFields::all()) {
        if (TeamProjectFields::isCollection(field)) {
            EXPECT_EQ(normalizedBytes(" [ ] ", field), QByteArrayLiteral("[]")) << toRaw(field).toStdString();
        }
    }
    TeamProjectPublication publication;
    publication.id = QStringLiteral("p");
    publication.title = QStringLiteral("T");
    publication.status = PublicationStatus::submitted;
    publication.position = 7;
    EXPECT_EQ(TeamProjectCoding::encode(QList<TeamProjectPublication>{publication}),
              QStringLiteral(R"([{"id":"p","position":7,"status":"submitted","title":"T"}])"));

    const QList<TeamProjectPublication> decoded = TeamProjectCoding::decode<TeamProjectPublication>(
        QStringLiteral(R"([{"id":"p","position":7,"status":"submitted","title":"T"}])"));
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.first(), publication);
    EXPECT_FALSE(decoded.first().journal || decoded.first().year || decoded.first().doi);
}

TEST(TeamProjectCodingTest, DecodingFailsForMissingWrongOrUnknownValues)
{
    const struct
    {
        F field;
        const char *input;
    } cases[] = {
        {F::workPackages, R"([{"id":"w","name":"n","startMonth":"2024-01","endMonth":"2024-02","status":"started","position":1}])"},
        {F::workPackages, R"([{"id":"w","name":"n","startMonth":"2024-01","endMonth":"2024-02","status":"done"}])"},
        {F::workPackages, R"([{"id":"w","name":"n","startMonth":"2024-01","endMonth":"2024-02","status":"done","position":"1"}])"},
        {F::milestones, R"([{"id":"m","label":"l","day":"2024-01-01","kind":"Milestone"}])"},
        {F::milestones, R"([{"id":7,"label":"l","day":"2024-01-01","kind":"milestone"}])"},
        {F::publications, R"([{"id":"p","title":"t","status":"in_prep","position":1,"year":2024.5}])"},
        {F::publications, R"([{"id":"p","title":"t","status":"in_preparation","position":1}])"},
        {F::documents, R"([{"id":"d","title":"t","urlString":"https://a.example"}])"},
        {F::reports, R"([{"id":"r","title":"t","day":"2025-01-01","kind":"final","taskID":""}])"},
        {F::reports, R"([{"id":"r","title":"t","day":"2025-01-01","kind":"final","owner":"","taskID":"","ownerMemberID":5}])"},
        {F::extensions, R"([{"id":"e","endDate":"2026-01-01","kind":"extension","status":"approved","notes":""}])"},
        {F::extensions, R"([{"id":"e","endDate":"2026-01-01","kind":"other","status":"approved"}])"},
        {F::customFields, R"([{"id":"c","label":"l","value":null}])"},
        {F::customFields, R"({"id":"c","label":"l","value":""})"},
        {F::customFields, R"([["c","l",""]])"},
        {F::customFields, "not json"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizedBytes(c.input, c.field), QByteArrayLiteral("<unacceptable>")) << c.input;
}

TEST(CanonicalJsonTest, NumbersUseTheShortestRoundTripText)
{
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {
        {1.0, "1"},         {2.5, "2.5"},      {-3.0, "-3"},    {0.0, "0"},     {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},       {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"}, {123456789.25, "123456789.25"}, {9007199254740992.0, "9007199254740992"},
        {1e16, "1e+16"},    {1.5e300, "1.5e+300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanonicalJson::number(c.value), QByteArray(c.expected)) << c.expected;
    EXPECT_THROW(CanonicalJson::number(std::numeric_limits<double>::infinity()), CanonicalJson::EncodingError);
    EXPECT_THROW(CanonicalJson::number(std::numeric_limits<double>::quiet_NaN()), CanonicalJson::EncodingError);
}

TEST(CanonicalJsonTest, StringsEscapeOnlyWhatJsonRequires)
{
    const struct
    {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("a/b"), QByteArrayLiteral("\"a/b\"")},
        {QStringLiteral("q\"b\\"), QByteArrayLiteral("\"q\\\"b\\\\\"")},
        {QStringLiteral("\b\f\n\r\t"), QByteArrayLiteral("\"\\b\\f\\n\\r\\t\"")},
        {QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f), QByteArrayLiteral("\"\\u0001\\u001f\x7f\"")},
        {QString(QChar(0)), QByteArrayLiteral("\"\\u0000\"")},
        {QStringLiteral("é😀"), QByteArrayLiteral("\"\xC3\xA9\xF0\x9F\x98\x80\"")},
        {QString(QChar(0xD800)) + QLatin1Char('x'), QByteArrayLiteral("\"\xEF\xBF\xBDx\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanonicalJson::string(c.text), c.expected) << c.expected.toStdString();
}

TEST(CanonicalJsonTest, WriteSortsKeysAtEveryDepthAndKeepsIntegers)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        R"({"b":[{"z":1,"a":null}],"a":{"y":true,"x":12345678901},"é":1,"Z":2.0})");
    EXPECT_EQ(CanonicalJson::write(document.object()),
              QByteArray("{\"Z\":2,\"a\":{\"x\":12345678901,\"y\":true},\"b\":[{\"a\":null,\"z\":1}],\"\xC3\xA9\":1}"));
}

TEST(CanonicalJsonTest, EqualityIsDeepNumericAndCanonical)
{
    const auto parse = [](const char *text) { return QJsonDocument::fromJson(text).array(); };
    EXPECT_TRUE(CanonicalJson::equal(parse(R"([1,{"a":"x","b":[2]}])"), parse(R"([1.0,{"b":[2.0],"a":"x"}])")));
    // A precomposed and a decomposed accented letter are the same text.
    EXPECT_TRUE(CanonicalJson::equal(QJsonValue(QStringLiteral("\u00e9")), QJsonValue(QStringLiteral("e\u0301"))));
    EXPECT_FALSE(CanonicalJson::equal(parse(R"([{"a":1}])"), parse(R"([{"a":1,"b":null}])")));
    EXPECT_FALSE(CanonicalJson::equal(parse("[1]"), parse("[true]")));
    EXPECT_FALSE(CanonicalJson::equal(parse("[1,2]"), parse("[2,1]")));
    EXPECT_TRUE(CanonicalJson::equal(QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined)));
    EXPECT_FALSE(CanonicalJson::equal(QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)));
}

} // namespace
