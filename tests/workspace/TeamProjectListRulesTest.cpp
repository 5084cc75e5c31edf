#include "workspace/TeamProject.h"
#include "workspace/TeamProjectPreset.h"

#include <gtest/gtest.h>

namespace {

using Ext = TeamProjectExtension;

Ext extension(const QString &id, const QString &endDate, Ext::Status status = Ext::Status::approved,
              const QString &notes = QString())
{
    return Ext{id, endDate, Ext::Kind::noCost, status, notes};
}

QList<Ext> numberedExtensions(int count)
{
    QList<Ext> list;
    for (int i = 0; i < count; ++i)
        list.append(extension(QStringLiteral("e%1").arg(i), QStringLiteral("2026-01-01")));
    return list;
}

TEST(TeamProjectExtensionTest, ListValidity)
{
    const struct
    {
        const char *what;
        QList<Ext> list;
        bool valid;
    } cases[] = {
        {"empty", {}, true},
        {"50", numberedExtensions(50), true},
        {"51", numberedExtensions(51), false},
        {"same id", {extension(QStringLiteral("e"), QStringLiteral("2026-01-01")),
                     Ext{QStringLiteral("e"), QStringLiteral("2027-05-05"), Ext::Kind::other, Ext::Status::declined,
                         QStringLiteral("n")}},
         false},
        {"id of spaces", {extension(QStringLiteral("   "), QStringLiteral("2026-01-01"))}, false},
        {"id with leading spaces", {extension(QStringLiteral("  e1"), QStringLiteral("2026-01-01"))}, true},
        {"id of 200", {extension(QString(200, u'i'), QStringLiteral("2026-01-01"))}, true},
        {"id of 201", {extension(QString(201, u'i'), QStringLiteral("2026-01-01"))}, false},
        {"notes of 2000", {extension(QStringLiteral("e"), QStringLiteral("2026-01-01"), Ext::Status::requested,
                                     QString(2000, u'n'))},
         true},
        {"notes of 2001", {extension(QStringLiteral("e"), QStringLiteral("2026-01-01"), Ext::Status::requested,
                                     QString(2001, u'n'))},
         false},
        {"NUL in notes", {extension(QStringLiteral("e"), QStringLiteral("2026-01-01"), Ext::Status::requested,
                                    QStringLiteral("a") + QChar(0))},
         false},
        {"leap day", {extension(QStringLiteral("e"), QStringLiteral("2024-02-29"))}, true},
        {"no leap day", {extension(QStringLiteral("e"), QStringLiteral("2023-02-29"))}, false},
        {"month 13", {extension(QStringLiteral("e"), QStringLiteral("2024-13-01"))}, false},
        {"short month", {extension(QStringLiteral("e"), QStringLiteral("2024-1-05"))}, false},
        {"trailing space", {extension(QStringLiteral("e"), QStringLiteral("2024-01-05 "))}, false},
        {"signed piece", {extension(QStringLiteral("e"), QStringLiteral("2024-+1-05"))}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ext::areValid(c.list), c.valid) << c.what;
}

TEST(TeamProjectExtensionTest, EffectiveEndMonthCountsApprovedExtensionsOnly)
{
    TeamProject project;
    project.endMonth = QStringLiteral("2025-12");
    project.extensions = {extension(QStringLiteral("e"), QStringLiteral("2026-03-31"))};
    EXPECT_EQ(project.effectiveEndMonth(), QStringLiteral("2026-03"));
    project.extensions.first().status = Ext::Status::declined;
    EXPECT_EQ(project.effectiveEndMonth(), QStringLiteral("2025-12"));
    project.extensions = {extension(QStringLiteral("e"), QStringLiteral("2025-06-30"))};
    EXPECT_EQ(project.effectiveEndMonth(), QStringLiteral("2025-12")); // never shortens
    project.endMonth.clear();
    EXPECT_EQ(project.effectiveEndMonth(), QStringLiteral("2025-06"));
}

TeamProjectReport report(const QString &id = QStringLiteral("r"))
{
    return TeamProjectReport{id,          QStringLiteral("Interim"), QStringLiteral("2025-06-30"),
                             QStringLiteral("interim"), QString(), QString(), std::nullopt};
}

template<typename Change>
QList<TeamProjectReport> oneReport(Change change)
{
    TeamProjectReport r = report();
    change(r);
    return {r};
}

TEST(TeamProjectReportTest, ListValidity)
{
    QList<TeamProjectReport> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(report(QString::number(i)));
    QList<TeamProjectReport> hundredAndOne = hundred;
    hundredAndOne.append(report(QStringLiteral("x")));

    const struct
    {
        const char *what;
        QList<TeamProjectReport> list;
        bool valid;
    } cases[] = {
        {"empty", {}, true},
        {"100", hundred, true},
        {"101", hundredAndOne, false},
        {"same id", {report(), report()}, false},
        {"kind in capitals", oneReport([](auto &r) { r.kind = QStringLiteral("Interim"); }), false},
        {"other kind", oneReport([](auto &r) { r.kind = QStringLiteral("other"); }), true},
        {"short day", oneReport([](auto &r) { r.day = QStringLiteral("2025-2-3"); }), false},
        {"impossible day", oneReport([](auto &r) { r.day = QStringLiteral("2025-02-30"); }), false},
        {"empty day", oneReport([](auto &r) { r.day.clear(); }), false},
        {"empty owner member", oneReport([](auto &r) { r.ownerMemberID = QString(); }), true},
        {"owner member", oneReport([](auto &r) { r.ownerMemberID = QStringLiteral("m_1"); }), true},
        {"bad owner member", oneReport([](auto &r) { r.ownerMemberID = QStringLiteral("m 1"); }), false},
        {"title of 500", oneReport([](auto &r) { r.title = QString(500, u't'); }), true},
        {"title of 501", oneReport([](auto &r) { r.title = QString(501, u't'); }), false},
        {"id of spaces", oneReport([](auto &r) { r.id = QStringLiteral("   "); }), false},
        {"NUL in title", oneReport([](auto &r) { r.title += QChar(0); }), false},
        {"owner of 501", oneReport([](auto &r) { r.owner = QString(501, u'o'); }), false},
        {"task id of 201", oneReport([](auto &r) { r.taskID = QString(201, u't'); }), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TeamProjectReport::areValid(c.list), c.valid) << c.what;
}

TEST(TeamProjectCustomFieldTest, ListValidity)
{
    const auto field = [](const QString &id, const QString &label, const QString &value) {
        return TeamProjectCustomField{id, label, value};
    };
    QList<TeamProjectCustomField> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(field(QString::number(i), QStringLiteral("L"), QString()));
    QList<TeamProjectCustomField> fiftyOne = fifty;
    fiftyOne.append(field(QStringLiteral("x"), QStringLiteral("L"), QString()));

    const struct
    {
        const char *what;
        QList<TeamProjectCustomField> list;
        bool valid;
    } cases[] = {
        {"50", fifty, true},
        {"51", fiftyOne, false},
        {"ids differing in case", {field(QStringLiteral("a"), QStringLiteral("L"), {}),
                                   field(QStringLiteral("A"), QStringLiteral("L"), {})},
         true},
        {"label of spaces", {field(QStringLiteral("a"), QStringLiteral("   "), {})}, false},
        {"label of 101", {field(QStringLiteral("a"), QString(101, u'l'), {})}, false},
        {"value of 2000", {field(QStringLiteral("a"), QStringLiteral("L"), QString(2000, u'v'))}, true},
        {"value of 2001", {field(QStringLiteral("a"), QStringLiteral("L"), QString(2001, u'v'))}, false},
        {"id of 200", {field(QString(200, u'i'), QStringLiteral("L"), {})}, true},
        {"id of 200 with spaces around", {field(QStringLiteral(" ") + QString(200, u'i') + QStringLiteral(" "),
                                                QStringLiteral("L"), {})},
         false},
        {"NUL in value", {field(QStringLiteral("a"), QStringLiteral("L"), QString(QChar(0)))}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TeamProjectCustomField::areValid(c.list), c.valid) << c.what;
}

TEST(TeamProjectPresetTest, ValidIdsAreTheTableThenEmpty)
{
    EXPECT_EQ(TeamProjectPreset::validIDs(), (QStringList{QStringLiteral("general"), QStringLiteral("dfg"),
                                                          QStringLiteral("federal"), QStringLiteral("other"),
                                                          QString()}));
    EXPECT_EQ(TeamProjectPreset::all().at(2).fields.size(), 5);
}

TEST(TeamProjectTest, ProjectsDifferingInOneFieldVersionAreNotEqual)
{
    TeamProject a;
    a.id = QStringLiteral("p");
    a.fieldVersions.insert(TeamProjectField::title, {QStringLiteral("h1"), QStringLiteral("m")});
    TeamProject b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.fieldVersions[TeamProjectField::title].hlc = QStringLiteral("h2");
    EXPECT_NE(a, b);
}

} // namespace
