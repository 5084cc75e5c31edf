#include "workspace/TeamProjectCoding.h"
#include "workspace/TeamProjectFieldRules.h"

#include <gtest/gtest.h>

namespace {

using F = TeamProjectField;
const std::optional<QString> kRefused = std::nullopt;

QString repeated(const QString &text, qsizetype times)
{
    return text.repeated(times);
}

TEST(TeamProjectFieldRulesTest, ScalarFieldsTrimCheckAndCanonicalise)
{
    // "é" written as e + combining accent is one character of two UTF-16 units.
    const QString decomposed = QStringLiteral("e\u0301");
    const struct
    {
        F field;
        QString value;
        std::optional<QString> expected;
    } cases[] = {
        {F::title, QStringLiteral("  Atlas \n"), QStringLiteral("Atlas")},
        {F::title, QStringLiteral("   "), kRefused},
        {F::title, repeated(decomposed, 1000), repeated(decomposed, 1000)},
        {F::title, repeated(QStringLiteral("a"), 1001), kRefused},
        {F::grantNumber, QString(), QString()},
        {F::grantNumber, repeated(QStringLiteral("g"), 200), repeated(QStringLiteral("g"), 200)},
        {F::grantNumber, repeated(QStringLiteral("g"), 201), kRefused},
        {F::funder, repeated(QStringLiteral("f"), 500), repeated(QStringLiteral("f"), 500)},
        {F::program, repeated(QStringLiteral("p"), 501), kRefused},
        {F::amount, QStringLiteral(" 1,000 EUR "), QStringLiteral("1,000 EUR")},
        {F::amount, QStringLiteral("1") + QChar(0) + QStringLiteral("2"), kRefused},
        {F::costObject, repeated(QStringLiteral("c"), 201), kRefused},
        {F::owner, QStringLiteral("Ada") + QChar(0) + QStringLiteral("B"), kRefused},
        {F::owner, repeated(QStringLiteral("o"), 500), repeated(QStringLiteral("o"), 500)},
        {F::summary, repeated(QStringLiteral("s"), 2000), repeated(QStringLiteral("s"), 2000)},
        {F::summary, repeated(QStringLiteral("s"), 2001), kRefused},
        {F::ownerMemberID, QStringLiteral(" member_1-a "), QStringLiteral("member_1-a")},
        {F::ownerMemberID, QString(), QString()},
        {F::ownerMemberID, QStringLiteral("member 1"), kRefused},
        {F::ownerMemberID, QStringLiteral("mémber"), kRefused},
        {F::preset, QStringLiteral(" dfg "), QStringLiteral("dfg")},
        {F::preset, QString(), QString()},
        {F::preset, QStringLiteral("DFG"), kRefused},
        {F::preset, QStringLiteral("custom"), kRefused},
        {F::status, QStringLiteral("on_hold"), QStringLiteral("on_hold")},
        {F::status, QStringLiteral(" in_preparation "), QStringLiteral("in_preparation")},
        {F::status, QStringLiteral("Active"), kRefused},
        {F::status, QStringLiteral("onHold"), kRefused},
        {F::startMonth, QStringLiteral(" 2024-01 "), QStringLiteral("2024-01")},
        {F::endMonth, QString(), QString()},
        {F::endMonth, QStringLiteral("2024-13"), kRefused},
        {F::removed, QStringLiteral("TRUE"), QStringLiteral("1")},
        {F::removed, QStringLiteral("tRuE"), QStringLiteral("1")},
        {F::removed, QStringLiteral(" 1 "), QStringLiteral("1")},
        {F::removed, QStringLiteral("False"), QStringLiteral("0")},
        {F::removed, QStringLiteral("0"), QStringLiteral("0")},
        {F::removed, QStringLiteral("yes"), kRefused},
        {F::removed, QStringLiteral("on"), kRefused},
        {F::removed, QString(), kRefused},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(teamNormalizedProjectFieldValue(c.value, c.field), c.expected)
            << toRaw(c.field).toStdString() << " " << c.value.left(20).toStdString();
    }
}

TEST(TeamProjectFieldRulesTest, MonthRule)
{
    const struct
    {
        QString text;
        bool valid;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("2024-01"), true},
        {QStringLiteral("2024-12"), true},
        {QStringLiteral("2024-00"), false},
        {QStringLiteral("2024-13"), false},
        {QStringLiteral("2024-1"), false},
        {QStringLiteral("24-001"), false},
        {QStringLiteral("2024/01"), false},
        {QStringLiteral("2024-01 "), false},
        {QStringLiteral("20a4-01"), false},
        // Any numeric character may form the year; the month must be ASCII.
        {QStringLiteral("\u0662\u0660\u0662\u0664-05"), true},
        {QStringLiteral("2024-\u0660\u0665"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(teamValidProjectMonth(c.text), c.valid) << c.text.toStdString();
}

TEST(TeamProjectFieldRulesTest, DayRule)
{
    const struct
    {
        QString text;
        bool valid;
    } cases[] = {
        {QStringLiteral("2024-02-29"), true},
        {QStringLiteral("2023-02-28"), true},
        {QStringLiteral("2023-02-29"), false},
        {QStringLiteral("2024-02-30"), false},
        {QStringLiteral("2024-13-01"), false},
        {QStringLiteral("2024-00-10"), false},
        {QStringLiteral("0000-01-01"), false},
        {QStringLiteral("2024-1-05"), false},
        {QStringLiteral("2024-01-5 "), false},
        {QStringLiteral("2024-01"), false},
        {QStringLiteral("2024-01-01-"), false},
        {QStringLiteral("2024--1-01"), false},
        {QString(), false},
        // Each piece is read as a signed decimal integer.
        {QStringLiteral("2024-+1-05"), true},
        {QStringLiteral("2024-0a-05"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(teamValidProjectDay(c.text), c.valid) << c.text.toStdString();
}

TEST(TeamProjectFieldRulesTest, IdentifierRuleTrimsOnlyForTheTest)
{
    EXPECT_TRUE(teamValidProjectIdentifier(QStringLiteral("a")));
    EXPECT_TRUE(teamValidProjectIdentifier(QStringLiteral("  ") + repeated(QStringLiteral("i"), 200) + QStringLiteral(" ")));
    EXPECT_FALSE(teamValidProjectIdentifier(repeated(QStringLiteral("i"), 201)));
    EXPECT_FALSE(teamValidProjectIdentifier(QStringLiteral(" \n\t")));
    EXPECT_FALSE(teamValidProjectIdentifier(QString()));

    // The identifier is stored as given, spaces included.
    EXPECT_EQ(teamNormalizedProjectFieldValue(
                  QStringLiteral(R"([{"id":" m1 ","label":"L","day":"2024-01-01","kind":"milestone"}])"), F::milestones),
              QStringLiteral(R"([{"day":"2024-01-01","id":" m1 ","kind":"milestone","label":"L"}])"));
}

struct CollectionCase
{
    const char *what;
    F field;
    QString json;
    bool acceptable;
};

QString workPackage(const QString &id, const QString &start, const QString &end, const QString &name = QStringLiteral("WP"))
{
    return QStringLiteral(R"({"id":"%1","name":"%2","startMonth":"%3","endMonth":"%4","status":"planned","position":1})")
        .arg(id, name, start, end);
}

QString milestone(const QString &id, const QString &day, const QString &label = QStringLiteral("M"))
{
    return QStringLiteral(R"({"id":"%1","label":"%2","day":"%3","kind":"milestone"})").arg(id, label, day);
}

QString publication(const QString &extra, const QString &title = QStringLiteral("P"))
{
    return QStringLiteral(R"({"id":"p","title":"%1","status":"published","position":1%2})").arg(title, extra);
}

QString document(const QString &url, const QString &title = QStringLiteral("Doc"), const QString &kind = QString())
{
    return QStringLiteral(R"({"id":"d","title":"%1","urlString":"%2","kind":"%3"})").arg(title, url, kind);
}

QString array(const QStringList &elements)
{
    return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

TEST(TeamProjectFieldRulesTest, CollectionValidators)
{
    const QString wp = workPackage(QStringLiteral("w"), QStringLiteral("2024-01"), QStringLiteral("2024-01"));
    QStringList manyPackages;
    for (int i = 0; i < 251; ++i)
        manyPackages.append(workPackage(QString::number(i), QStringLiteral("2024-01"), QStringLiteral("2024-02")));

    const CollectionCase cases[] = {
        {"equal start and end month", F::workPackages, array({wp}), true},
        {"ends a month before it starts", F::workPackages,
         array({workPackage(QStringLiteral("w"), QStringLiteral("2024-02"), QStringLiteral("2024-01"))}), false},
        {"empty end month", F::workPackages,
         array({workPackage(QStringLiteral("w"), QStringLiteral("2024-02"), QString())}), false},
        {"blank name", F::workPackages,
         array({workPackage(QStringLiteral("w"), QStringLiteral("2024-01"), QStringLiteral("2024-02"), QStringLiteral("  "))}),
         false},
        {"blank id", F::workPackages,
         array({workPackage(QStringLiteral(" "), QStringLiteral("2024-01"), QStringLiteral("2024-02"))}), false},
        {"250 packages", F::workPackages, array(manyPackages.mid(0, 250)), true},
        {"251 packages", F::workPackages, array(manyPackages), false},
        {"duplicate milestone ids", F::milestones,
         array({milestone(QStringLiteral("m"), QStringLiteral("2024-01-01")),
                milestone(QStringLiteral("m"), QStringLiteral("2024-02-01"))}),
         false},
        {"ids differing in case", F::milestones,
         array({milestone(QStringLiteral("m"), QStringLiteral("2024-01-01")),
                milestone(QStringLiteral("M"), QStringLiteral("2024-02-01"))}),
         true},
        {"impossible day", F::milestones, array({milestone(QStringLiteral("m"), QStringLiteral("2023-02-29"))}), false},
        {"label of 1001", F::milestones,
         array({milestone(QStringLiteral("m"), QStringLiteral("2024-01-01"), repeated(QStringLiteral("l"), 1001))}), false},
        {"year 999", F::publications, array({publication(QStringLiteral(R"(,"year":999)"))}), false},
        {"year 1000", F::publications, array({publication(QStringLiteral(R"(,"year":1000)"))}), true},
        {"year 10000", F::publications, array({publication(QStringLiteral(R"(,"year":10000)"))}), false},
        {"no year", F::publications, array({publication(QString())}), true},
        {"journal of 1001", F::publications,
         array({publication(QStringLiteral(R"(,"journal":"%1")").arg(repeated(QStringLiteral("j"), 1001)))}), false},
        {"DOI of 500", F::publications,
         array({publication(QStringLiteral(R"(,"doi":"%1")").arg(repeated(QStringLiteral("d"), 500)))}), true},
        {"title of 2001", F::publications, array({publication(QString(), repeated(QStringLiteral("t"), 2001))}), false},
        {"https link", F::documents, array({document(QStringLiteral("https://example.org/x"))}), true},
        {"scheme in capitals", F::documents, array({document(QStringLiteral("HTTPS://example.org/x"))}), true},
        {"ftp link", F::documents, array({document(QStringLiteral("ftp://example.org/x"))}), false},
        {"mailto link", F::documents, array({document(QStringLiteral("mailto:a@example.org"))}), false},
        {"no host", F::documents, array({document(QStringLiteral("https:///path"))}), false},
        {"relative reference", F::documents, array({document(QStringLiteral("/path/only"))}), false},
        {"user name", F::documents, array({document(QStringLiteral("https://ada@example.org/"))}), false},
        {"password", F::documents, array({document(QStringLiteral("https://ada:secret@example.org/"))}), false},
        {"empty user", F::documents, array({document(QStringLiteral("https://@example.org/"))}), false},
        {"at sign in the path", F::documents, array({document(QStringLiteral("https://example.org/@ada"))}), true},
        {"space in the link", F::documents, array({document(QStringLiteral("https://example.org/a b"))}), false},
        {"title trimmed to 1000", F::documents,
         array({document(QStringLiteral("https://e.org"), QStringLiteral("  ") + repeated(QStringLiteral("t"), 1000))}), true},
        {"kind of 101", F::documents,
         array({document(QStringLiteral("https://e.org"), QStringLiteral("T"), repeated(QStringLiteral("k"), 101))}), false},
    };
    for (const CollectionCase &c : cases)
        EXPECT_EQ(teamNormalizedProjectFieldValue(c.json, c.field).has_value(), c.acceptable) << c.what;
}

TEST(TeamProjectFieldRulesTest, CanonicalTextMayHoldAtMost60000Bytes)
{
    // 50 custom fields of up to 2000 characters each fit the list rule, so
    // only the size limit decides here. The last value is sized so that the
    // canonical text is exactly 60,000 bytes.
    QList<TeamProjectCustomField> fields;
    for (int i = 0; i < 30; ++i)
        fields.append({QStringLiteral("f%1").arg(i), QStringLiteral("Label"), repeated(QStringLiteral("v"), 2000)});
    const qsizetype size = TeamProjectCoding::encode(fields).toUtf8().size();
    ASSERT_GT(size, 60000);
    fields.last().value.chop(size - 60000);
    const QString exact = TeamProjectCoding::encode(fields);
    ASSERT_EQ(exact.toUtf8().size(), 60000);
    EXPECT_EQ(teamNormalizedProjectFieldValue(exact, F::customFields), exact);

    fields.last().value += QLatin1Char('v');
    EXPECT_EQ(teamNormalizedProjectFieldValue(TeamProjectCoding::encode(fields), F::customFields), std::nullopt);

    // The limit counts the canonical text, not the input: dropped unknown
    // members and white space do not count.
    fields.last().value.chop(1);
    QString padded = exact;
    padded.replace(QStringLiteral("\"label\""), QStringLiteral("\"unknown\": \"xxxxxxxx\", \"label\""));
    ASSERT_GT(padded.toUtf8().size(), 60000);
    EXPECT_EQ(teamNormalizedProjectFieldValue(padded, F::customFields), exact);
}

TEST(TeamProjectFieldRulesTest, GrantNumberKeyCollapsesWhiteSpaceAndFoldsCase)
{
    const struct
    {
        QString text;
        QString key;
    } cases[] = {
        {QStringLiteral("ERC-2024 AB"), QStringLiteral("erc-2024 ab")},
        {QStringLiteral("  erc-2024\t\n  Ab\t"), QStringLiteral("erc-2024 ab")},
        {QStringLiteral("a\u00a0b"), QStringLiteral("a b")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
        {QStringLiteral("STRASSE"), QStringLiteral("strasse")},
        {QStringLiteral("Straße"), QStringLiteral("strasse")},
        // Accents are kept.
        {QStringLiteral("É-1"), QStringLiteral("é-1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(teamProjectGrantNumberKey(c.text), c.key) << c.text.toStdString();
    EXPECT_NE(teamProjectGrantNumberKey(QStringLiteral("E-1")), teamProjectGrantNumberKey(QStringLiteral("É-1")));
}

} // namespace
