#include "workspace/TeamProjectEditMerge.h"

#include <gtest/gtest.h>

namespace {

using F = TeamProjectField;
using Fields = TeamProjectEditMerge::FieldMap;

// The field a merge conflicts on, or "" when it merges.
QString conflictField(const Fields &edited, const Fields &baseline, const Fields &current)
{
    try {
        TeamProjectEditMerge::fields(edited, baseline, current);
        return QString();
    } catch (const TeamProjectEditMerge::Conflict &conflict) {
        return conflict.field();
    }
}

const Fields kBaseline = {
    {F::title, QStringLiteral("Atlas")},
    {F::funder, QStringLiteral("ERC")},
    {F::startMonth, QStringLiteral("2024-01")},
    {F::owner, QStringLiteral("Ada")},
    {F::ownerMemberID, QStringLiteral("m-ada")},
    {F::removed, QStringLiteral("0")},
};

Fields with(Fields fields, F field, const QString &value)
{
    fields.insert(field, value);
    return fields;
}

Fields without(Fields fields, F field)
{
    fields.remove(field);
    return fields;
}

TEST(TeamProjectEditMergeTest, RemovalGuardComparesPresenceAndText)
{
    const struct
    {
        const char *what;
        Fields edited;
        Fields current;
        const char *conflict;
    } cases[] = {
        {"empty edit, nothing changed", {}, kBaseline, ""},
        {"empty edit, archived meanwhile", {}, with(kBaseline, F::removed, QStringLiteral("1")), "removed"},
        {"title edit, archived meanwhile", {{F::title, QStringLiteral("Atlas 2")}},
         with(kBaseline, F::removed, QStringLiteral("1")), "removed"},
        {"removed missing from current", {}, without(kBaseline, F::removed), "removed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conflictField(c.edited, kBaseline, c.current), QLatin1String(c.conflict)) << c.what;
    EXPECT_EQ(conflictField({}, without(kBaseline, F::removed), without(kBaseline, F::removed)), QString());
}

TEST(TeamProjectEditMergeTest, ScalarFieldsMergeByWhoChangedWhat)
{
    const Fields current = with(kBaseline, F::funder, QStringLiteral("DFG"));
    // The member changed the title while someone else changed the funder.
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::title, QStringLiteral("Atlas 2")}}, kBaseline, current),
              (Fields{{F::title, QStringLiteral("Atlas 2")}}));
    // Both made the same change.
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::funder, QStringLiteral("DFG")}}, kBaseline, current),
              (Fields{{F::funder, QStringLiteral("DFG")}}));
    // An unchanged value is dropped; the stored value stands.
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::funder, QStringLiteral("ERC")}}, kBaseline, current), Fields{});
    // Changed differently on both sides.
    EXPECT_EQ(conflictField({{F::funder, QStringLiteral("NSF")}}, kBaseline, current), QStringLiteral("funder"));
    // Start month: edited to March while someone set February; had they also
    // set March, the edit passes.
    EXPECT_EQ(conflictField({{F::startMonth, QStringLiteral("2024-03")}}, kBaseline,
                            with(kBaseline, F::startMonth, QStringLiteral("2024-02"))),
              QStringLiteral("startMonth"));
    EXPECT_EQ(conflictField({{F::startMonth, QStringLiteral("2024-03")}}, kBaseline,
                            with(kBaseline, F::startMonth, QStringLiteral("2024-03"))),
              QString());
    // An absent value counts as the empty text on both sides.
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::summary, QString()}}, kBaseline, kBaseline), Fields{});
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::summary, QStringLiteral("S")}}, kBaseline, kBaseline),
              (Fields{{F::summary, QStringLiteral("S")}}));
    // Canonically equivalent texts are equal.
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::title, QStringLiteral("Caf\u00e9")}},
                                           with(kBaseline, F::title, QStringLiteral("Cafe\u0301")), kBaseline),
              Fields{});
}

TEST(TeamProjectEditMergeTest, OwnerFieldsAreAlwaysKept)
{
    const Fields edit = {{F::owner, QStringLiteral("Ada")}, {F::ownerMemberID, QStringLiteral("m-bo")}};
    // Unchanged owner text stays in the result.
    EXPECT_EQ(TeamProjectEditMerge::fields(edit, kBaseline, kBaseline), edit);
    // Someone else changed the owner text meanwhile: refused on "owner".
    EXPECT_EQ(conflictField(edit, kBaseline, with(kBaseline, F::owner, QStringLiteral("Cy"))), QStringLiteral("owner"));
    // Someone else made exactly the same change: both written.
    EXPECT_EQ(TeamProjectEditMerge::fields(edit, kBaseline, with(kBaseline, F::ownerMemberID, QStringLiteral("m-bo"))),
              edit);
}

TEST(TeamProjectEditMergeTest, CollectionFieldsMergeElementByElement)
{
    const QString base = QStringLiteral(
        R"([{"id":"w1","name":"Design","endMonth":"2024-06"},{"id":"w2","name":"Build","endMonth":"2024-12"}])");
    const QString edited = QStringLiteral(
        R"([{"id":"w1","name":"Design phase","endMonth":"2024-06"},{"id":"w2","name":"Build","endMonth":"2024-12"}])");
    const QString current = QStringLiteral(
        R"([{"id":"w1","name":"Design","endMonth":"2024-08"},{"id":"w2","name":"Build","endMonth":"2024-12"}])");
    const Fields merged = TeamProjectEditMerge::fields({{F::workPackages, edited}},
                                                       with(kBaseline, F::workPackages, base),
                                                       with(kBaseline, F::workPackages, current));
    EXPECT_EQ(merged.value(F::workPackages),
              QStringLiteral(R"([{"endMonth":"2024-08","id":"w1","name":"Design phase"},)"
                             R"({"endMonth":"2024-12","id":"w2","name":"Build"}])"));

    // A collection missing from baseline and current counts as "[]".
    EXPECT_EQ(TeamProjectEditMerge::fields({{F::milestones, QStringLiteral("[]")}}, kBaseline, kBaseline), Fields{});
    // Unmergeable: conflict named after the collection.
    EXPECT_EQ(conflictField({{F::documents, QStringLiteral(R"([{"id":"d","t":"b"}])")}},
                            with(kBaseline, F::documents, QStringLiteral(R"([{"id":"d","t":"a"}])")),
                            with(kBaseline, F::documents, QStringLiteral(R"([{"id":"d","t":"c"}])"))),
              QStringLiteral("documents"));
}

struct MergeCase
{
    const char *what;
    const char *base;
    const char *edited;
    const char *current;
    std::optional<const char *> merged; // none: cannot be merged
};

TEST(TeamProjectEditMergeTest, MergeCollectionRules)
{
    const MergeCase cases[] = {
        {"member deleted an untouched element", R"([{"id":"a"},{"id":"b"}])", R"([{"id":"b"}])",
         R"([{"id":"a"},{"id":"b"}])", R"([{"id":"b"}])"},
        {"member deleted an element someone edited", R"([{"id":"a","x":1}])", R"([])", R"([{"id":"a","x":2}])",
         std::nullopt},
        {"someone deleted an element the member left", R"([{"id":"a","x":1}])", R"([{"id":"a","x":1}])", R"([])",
         R"([])"},
        {"someone deleted an element the member edited", R"([{"id":"a","x":1}])", R"([{"id":"a","x":2}])", R"([])",
         std::nullopt},
        {"both deleted", R"([{"id":"a"}])", R"([])", R"([])", R"([])"},
        {"both appended different elements", R"([{"id":"a"}])", R"([{"id":"a"},{"id":"m"}])",
         R"([{"id":"t"},{"id":"a"}])", R"([{"id":"t"},{"id":"a"},{"id":"m"}])"},
        {"both added the same element in another key order", R"([])", R"([{"id":"n","a":1,"b":"x"}])",
         R"([{"b":"x","a":1.0,"id":"n"}])", R"([{"a":1,"b":"x","id":"n"}])"},
        {"both added one id with different contents", R"([])", R"([{"id":"n","a":1}])", R"([{"id":"n","a":2}])",
         std::nullopt},
        {"member reordering is not carried over", R"([{"id":"a"},{"id":"b"}])", R"([{"id":"b"},{"id":"a"}])",
         R"([{"id":"a"},{"id":"b"}])", R"([{"id":"a"},{"id":"b"}])"},
        {"one key changed on each side", R"([{"id":"a","x":1,"y":1}])", R"([{"id":"a","x":2,"y":1}])",
         R"([{"id":"a","x":1,"y":3}])", R"([{"id":"a","x":2,"y":3}])"},
        {"a key removed by the member", R"([{"id":"a","x":1,"y":1}])", R"([{"id":"a","y":1}])",
         R"([{"id":"a","x":1,"y":2}])", R"([{"id":"a","y":2}])"},
        {"a key added by someone else", R"([{"id":"a"}])", R"([{"id":"a"}])", R"([{"id":"a","z":"/"}])",
         R"([{"id":"a","z":"/"}])"},
        {"same key changed differently", R"([{"id":"a","x":1}])", R"([{"id":"a","x":2}])", R"([{"id":"a","x":3}])",
         std::nullopt},
        {"same key changed the same way", R"([{"id":"a","x":1}])", R"([{"id":"a","x":2}])", R"([{"id":"a","x":2}])",
         R"([{"id":"a","x":2}])"},
        {"owner and owner member reassigned differently",
         R"([{"id":"r","owner":"Ada","ownerMemberID":"m-a"}])", R"([{"id":"r","owner":"Bo","ownerMemberID":"m-a"}])",
         R"([{"id":"r","owner":"Ada","ownerMemberID":"m-c"}])", std::nullopt},
        {"both reassigned to the same owner pair",
         R"([{"id":"r","owner":"Ada","title":"T","day":"1"}])", R"([{"id":"r","owner":"Bo","title":"T2","day":"1"}])",
         R"([{"id":"r","owner":"Bo","title":"T","day":"2"}])", R"([{"day":"2","id":"r","owner":"Bo","title":"T2"}])"},
        {"duplicate id", R"([])", R"([{"id":"a"},{"id":"a"}])", R"([])", std::nullopt},
        {"element without id", R"([])", R"([{"name":"x"}])", R"([])", std::nullopt},
        {"numeric id", R"([])", R"([{"id":1}])", R"([])", std::nullopt},
        {"empty object", R"([])", R"([{}])", R"([])", std::nullopt},
        {"not an array", R"([])", R"({"id":"a"})", R"([])", std::nullopt},
        {"element that is not an object", R"([])", R"(["a"])", R"([])", std::nullopt},
        {"not JSON", R"([])", "[", R"([])", std::nullopt},
    };
    for (const MergeCase &c : cases) {
        const std::optional<QString> merged = TeamProjectEditMerge::mergeCollection(
            QString::fromUtf8(c.base), QString::fromUtf8(c.edited), QString::fromUtf8(c.current));
        if (c.merged)
            EXPECT_EQ(merged, QString::fromUtf8(*c.merged)) << c.what;
        else
            EXPECT_EQ(merged, std::nullopt) << c.what;
    }
}

TEST(TeamProjectEditMergeTest, ConflictCarriesItsFieldAndSentence)
{
    const TeamProjectEditMerge::Conflict conflict(QStringLiteral("payload"));
    EXPECT_EQ(conflict.field(), QStringLiteral("payload"));
    EXPECT_EQ(conflict.localizedDescription(),
              QStringLiteral("This project changed while you were editing. Reopen it to review the latest changes. "
                             "Your changes have not been saved."));
    EXPECT_STREQ(conflict.what(), conflict.localizedDescription().toUtf8().constData());
    EXPECT_EQ(TeamProjectEditMerge::collections().size(), 7);
}

} // namespace
