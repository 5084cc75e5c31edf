#include "workspace/TeamProjectField.h"
#include "workspace/TeamProjectMutation.h"

#include <gtest/gtest.h>

namespace {

using F = TeamProjectField;
using Fields = QMap<TeamProjectField, QString>;

TEST(TeamProjectFieldTest, WireNamesColumnsAndCollectionsInDeclaredOrder)
{
    const struct
    {
        F field;
        const char *wire;
        const char *column;
        bool collection;
    } expected[] = {
        {F::grantNumber, "grantNumber", "grant_number", false},
        {F::title, "title", "title", false},
        {F::funder, "funder", "funder", false},
        {F::program, "program", "program", false},
        {F::startMonth, "startMonth", "start_month", false},
        {F::endMonth, "endMonth", "end_month", false},
        {F::amount, "amount", "amount", false},
        {F::costObject, "costObject", "cost_object", false},
        {F::preset, "preset", "preset", false},
        {F::owner, "owner", "owner", false},
        {F::ownerMemberID, "ownerMemberID", "owner_member_id", false},
        {F::summary, "summary", "summary", false},
        {F::reports, "reports", "reports_json", true},
        {F::extensions, "extensions", "extensions_json", true},
        {F::customFields, "customFields", "custom_fields_json", true},
        {F::status, "status", "status", false},
        {F::workPackages, "workPackages", "work_packages_json", true},
        {F::milestones, "milestones", "milestones_json", true},
        {F::publications, "publications", "publications_json", true},
        {F::documents, "documents", "documents_json", true},
        {F::removed, "removed", "removed", false},
    };
    const QList<F> &all = TeamProjectFields::all();
    ASSERT_EQ(all.size(), 21);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto &row = expected[i];
        EXPECT_EQ(all.at(i), row.field) << i;
        EXPECT_EQ(toRaw(row.field), QLatin1String(row.wire));
        EXPECT_EQ(fromRaw<F>(QLatin1String(row.wire)), row.field);
        EXPECT_EQ(TeamProjectFields::column(row.field), QLatin1String(row.column));
        EXPECT_EQ(TeamProjectFields::isCollection(row.field), row.collection) << row.wire;
    }
}

TEST(TeamProjectFieldTest, OtherTextsAreNoField)
{
    for (const char *text : {"grantnumber", "GrantNumber", "ownerMemberId", "grant_number", "", " title"})
        EXPECT_EQ(fromRaw<F>(QLatin1String(text)), std::nullopt) << text;
}

TEST(TeamProjectMutationTest, KindsRoundTripTheirWireTexts)
{
    using Kind = TeamProjectMutation::Kind;
    for (const Kind kind : {Kind::create, Kind::set, Kind::archive, Kind::restore})
        EXPECT_EQ(fromRaw<Kind>(toRaw(kind)), kind);
    EXPECT_EQ(toRaw(Kind::archive), QStringLiteral("archive"));
    EXPECT_EQ(fromRaw<Kind>(QStringLiteral("delete")), std::nullopt);
    EXPECT_EQ(fromRaw<Kind>(QStringLiteral("Create")), std::nullopt);
}

TEST(TeamProjectMutationTest, OnlyArchiveAndRestoreChangeTheRemovedFlag)
{
    using Kind = TeamProjectMutation::Kind;
    const Fields carried = {{F::title, QStringLiteral("Atlas")}, {F::removed, QStringLiteral("1")}};
    const struct
    {
        Kind kind;
        Fields expected;
    } cases[] = {
        {Kind::create, {{F::title, QStringLiteral("Atlas")}}},
        {Kind::set, {{F::title, QStringLiteral("Atlas")}}},
        {Kind::archive, {{F::removed, QStringLiteral("1")}}},
        {Kind::restore, {{F::removed, QStringLiteral("0")}}},
    };
    for (const auto &c : cases) {
        TeamProjectMutation mutation;
        mutation.kind = c.kind;
        mutation.fields = carried;
        EXPECT_EQ(mutation.effectiveFields(), c.expected) << toRaw(c.kind).toStdString();
    }
}

} // namespace
