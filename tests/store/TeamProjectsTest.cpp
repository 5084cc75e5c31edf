// Writing the shared projects mirror: the per-field merge of local and pulled
// operations, the local enqueue (baseline merge, duplicate grant numbers,
// outbox row), the bridges to private projects and pulled pages.
#include "TeamProjectFixture.h"

#include <algorithm>
#include <vector>

namespace {

class TeamProjectsTest : public TeamProjectTest
{
protected:
    static std::string projectState()
    {
        return rows(QStringLiteral("SELECT grant_number, title, funder, amount, removed FROM team_projects")) + " # "
            + rows(QStringLiteral("SELECT field, hlc, op_id, author_member_id FROM team_project_field_versions "
                                  "ORDER BY field"));
    }
};

TEST_F(TeamProjectsTest, ConcurrentEditsEndInOneStateWhateverTheOrder)
{
    // Different fields from different members all survive; of the writes of
    // one field the greatest (stamp, op id) wins, so "d1" beats "b1" at the
    // same stamp.
    const std::vector<TeamProjectMutation> operations = {
        op(QStringLiteral("c0"), Kind::create, 1000,
           {{Field::title, QStringLiteral("Alpha")},
            {Field::grantNumber, QStringLiteral("G-1")},
            {Field::funder, QStringLiteral("DFG")}},
           QStringLiteral("ann")),
        op(QStringLiteral("b1"), Kind::set, 2000,
           {{Field::title, QStringLiteral("Beta")}, {Field::amount, QStringLiteral("10 k")}}, QStringLiteral("bob")),
        op(QStringLiteral("d1"), Kind::set, 2000, {{Field::title, QStringLiteral("Delta")}}, QStringLiteral("dan")),
        op(QStringLiteral("c1"), Kind::set, 3000, {{Field::funder, QStringLiteral("ERC")}}, QStringLiteral("cy")),
        op(QStringLiteral("e1"), Kind::set, 1500, {{Field::title, QStringLiteral("Old")}}, QStringLiteral("ed")),
    };
    const std::string expected =
        "G-1|Delta|ERC|10 k|0 # "
        "amount|" + hlc(2000).toStdString() + "|b1|bob / funder|" + hlc(3000).toStdString() + "|c1|cy / "
        "grantNumber|" + hlc(1000).toStdString() + "|c0|ann / title|" + hlc(2000).toStdString() + "|d1|dan";

    std::vector<size_t> order(operations.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    do {
        store().teamResetLocalData();
        for (const size_t index : order)
            pull(operations[index]);
        ASSERT_EQ(projectState(), expected) << "order starting with " << order.front();
        // Applying everything again changes nothing.
        for (const size_t index : order)
            EXPECT_FALSE(pull(operations[index]));
        ASSERT_EQ(projectState(), expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(TeamProjectsTest, OnlyArchiveAndRestoreMoveTheRemovedFlag)
{
    pullProject(QStringLiteral("p1"), QStringLiteral("G-1"));
    EXPECT_TRUE(pull(op(QStringLiteral("a"), Kind::archive, 2000, {{Field::title, QStringLiteral("Renamed")}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT title, removed FROM team_projects")), "Project p1|1");
    // A set carrying "removed" writes its other fields only.
    EXPECT_FALSE(pull(op(QStringLiteral("s1"), Kind::set, 3000, {{Field::removed, QStringLiteral("0")}})));
    EXPECT_TRUE(pull(op(QStringLiteral("s2"), Kind::set, 3000,
                        {{Field::removed, QStringLiteral("0")}, {Field::funder, QStringLiteral("ERC")}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT funder, removed FROM team_projects")), "ERC|1");
    EXPECT_TRUE(pull(op(QStringLiteral("r"), Kind::restore, 4000, {})));
    EXPECT_EQ(column("removed"), QStringLiteral("0"));
    // The same (stamp, op id) pair again is not applied again.
    EXPECT_FALSE(pull(op(QStringLiteral("r"), Kind::restore, 4000, {})));
    // A value that does not normalise leaves its field alone.
    EXPECT_FALSE(pull(op(QStringLiteral("s3"), Kind::set, 5000, {{Field::status, QStringLiteral("Active")}})));
    EXPECT_EQ(column("status"), QStringLiteral("active"));
}

TEST_F(TeamProjectsTest, AuthoredGrantNumbersMayNotClaimAnotherProjectsNumber)
{
    const std::string duplicate = "That grant number is already used by another project in Lab Projects.";
    pullProject(QStringLiteral("a"), QStringLiteral("ABC 1"));
    ASSERT_TRUE(pull(op(QStringLiteral("a-archive"), Kind::archive, 2000, {}, QStringLiteral("ann"),
                        QStringLiteral("a"))));

    // A removed project still claims its number, in any case and spacing.
    EXPECT_EQ(storeErrorOf([&] {
                  enqueue(op(QStringLiteral("c"), Kind::create, 3000,
                             {{Field::title, QStringLiteral("New")}, {Field::grantNumber, QStringLiteral(" abc \t 1 ")}}));
              }),
              duplicate);
    EXPECT_EQ(count(QStringLiteral("team_projects"), QStringLiteral("id = 'p1'")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
    ASSERT_TRUE(enqueue(op(QStringLiteral("c"), Kind::create, 3000,
                           {{Field::title, QStringLiteral("New")}, {Field::grantNumber, QStringLiteral("ABC 2")}})));

    // Pulled operations are never refused: "b" and "d" share a number now.
    pullProject(QStringLiteral("b"), QStringLiteral("XYZ 9"));
    pullProject(QStringLiteral("d"), QStringLiteral("xyz 9"));
    // Changing only the case or spacing of its own number is not checked.
    EXPECT_TRUE(enqueue(op(QStringLiteral("d1"), Kind::set, 4000, {{Field::grantNumber, QStringLiteral("XYZ  9")}},
                           kSelf, QStringLiteral("d"))));
    EXPECT_EQ(storeErrorOf([&] {
                  enqueue(op(QStringLiteral("d2"), Kind::set, 4100, {{Field::grantNumber, QStringLiteral("abc 2")}},
                             kSelf, QStringLiteral("d")));
              }),
              duplicate);

    // A stale number that will lose to the stored one is not held against
    // other projects; the operation's other fields still apply.
    ASSERT_TRUE(pull(op(QStringLiteral("d-new"), Kind::set, 9000, {{Field::grantNumber, QStringLiteral("Q-1")}},
                        QStringLiteral("bob"), QStringLiteral("d"))));
    EXPECT_TRUE(enqueue(op(QStringLiteral("d3"), Kind::set, 5000,
                           {{Field::grantNumber, QStringLiteral("ABC 2")}, {Field::funder, QStringLiteral("ERC")}},
                           kSelf, QStringLiteral("d"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT grant_number, funder FROM team_projects WHERE id = 'd'")), "Q-1|ERC");

    // Restoring checks the stored number again: a pulled project took it.
    pullProject(QStringLiteral("e"), QStringLiteral("abc 1"));
    EXPECT_EQ(storeErrorOf([&] {
                  enqueue(op(QStringLiteral("a-restore"), Kind::restore, 6000, {}, kSelf, QStringLiteral("a")));
              }),
              duplicate);
    EXPECT_EQ(column("removed", QStringLiteral("a")), QStringLiteral("1"));
}

TEST_F(TeamProjectsTest, AnIncompleteProjectCanBeArchivedButNotRestored)
{
    // A set that arrived before its create leaves a placeholder without
    // grant number and title.
    ASSERT_TRUE(pull(op(QStringLiteral("early"), Kind::set, 2000, {{Field::funder, QStringLiteral("ERC")}},
                        QStringLiteral("ann"))));
    EXPECT_EQ(storeErrorOf([&] { enqueue(op(QStringLiteral("r"), Kind::restore, 3000, {})); }),
              "the incomplete shared project cannot be restored");
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
    EXPECT_TRUE(enqueue(op(QStringLiteral("a"), Kind::archive, 3000, {})));
    EXPECT_EQ(column("removed"), QStringLiteral("1"));
}

TEST_F(TeamProjectsTest, IncompleteOperationsAreRefusedWithoutWriting)
{
    const TeamProjectMutation valid =
        op(QStringLiteral("c"), Kind::create, 1000, {{Field::title, QStringLiteral("T")}});
    const struct
    {
        const char *name;
        TeamProjectMutation mutation;
        QByteArray payload;
    } cases[] = {
        {"empty op id", op(QString(), Kind::create, 1000, valid.fields), payloadOf(valid)},
        {"empty author", op(QStringLiteral("c"), Kind::create, 1000, valid.fields, QString()), payloadOf(valid)},
        {"empty project", op(QStringLiteral("c"), Kind::create, 1000, valid.fields, kSelf, QString()),
         payloadOf(valid)},
        {"create without fields", op(QStringLiteral("c"), Kind::create, 1000, {}), payloadOf(valid)},
        {"empty payload", valid, QByteArray()},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(store().teamEnqueueProjectMutation(c.mutation, std::nullopt, false, c.payload, std::nullopt))
            << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("team_projects")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
}

TEST_F(TeamProjectsTest, PayloadsUpTo64KiBAreQueued)
{
    const TeamProjectMutation create =
        op(QStringLiteral("c"), Kind::create, 1000, {{Field::title, QStringLiteral("T")}});
    const QByteArray empty = envelope(QStringLiteral("directoryProject"), QStringLiteral("p1"),
                                      QStringLiteral("create"), QJsonObject{{QStringLiteral("title"), QString()}});
    const auto padded = [&](qsizetype size) {
        return envelope(QStringLiteral("directoryProject"), QStringLiteral("p1"), QStringLiteral("create"),
                        QJsonObject{{QStringLiteral("title"), QString(size - empty.size(), QLatin1Char('x'))}});
    };
    ASSERT_EQ(padded(65537).size(), 65537);
    EXPECT_EQ(storeErrorOf([&] { store().teamEnqueueProjectMutation(create, std::nullopt, false, padded(65537), {}); }),
              "This collaboration change exceeds the 64 KiB limit. Shorten it and try again.");
    EXPECT_EQ(count(QStringLiteral("team_projects")), 0);
    EXPECT_TRUE(store().teamEnqueueProjectMutation(create, std::nullopt, false, padded(65536), {}));
    EXPECT_EQ(value(QStringLiteral("SELECT length(payload) FROM team_outbox")), QStringLiteral("65536"));
}

TEST_F(TeamProjectsTest, AQueuedEditIsCommittedWithItsEffectAndItsBridge)
{
    addGrant(QStringLiteral("G-1"));
    const TeamProjectMutation create = op(QStringLiteral("c"), Kind::create, 1000,
                                          {{Field::title, QStringLiteral(" Cell atlas ")},
                                           {Field::grantNumber, QStringLiteral("ERC-7")}});
    ASSERT_TRUE(store().teamEnqueueProjectMutation(create, QStringLiteral("G-1"), true, payloadOf(create), {}));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, feature, dependency_entity_id, is_entity_create, "
                                  "pushed_seq, CAST(payload AS TEXT) = ? FROM team_outbox"),
                   {QString::fromUtf8(payloadOf(create))}),
              "c|p1|projects||1|NULL|1");
    EXPECT_EQ(rows(QStringLiteral("SELECT title, grant_number FROM team_projects")), "Cell atlas|ERC-7");
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM team_project_links")), "p1|G-1");
    // A local edit never records a notice about itself.
    EXPECT_EQ(count(QStringLiteral("team_field_overrides")), 0);

    // A failing bridge rolls back the project and its outbox row.
    const TeamProjectMutation other = op(QStringLiteral("c2"), Kind::create, 2000,
                                         {{Field::title, QStringLiteral("Other")}}, kSelf, QStringLiteral("p2"));
    EXPECT_EQ(storeErrorOf([&] {
                  store().teamEnqueueProjectMutation(other, QStringLiteral("G-9"), true, payloadOf(other), {});
              }),
              "the private project no longer exists");
    EXPECT_EQ(count(QStringLiteral("team_projects"), QStringLiteral("id = 'p2'")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);

    // An edit that changes nothing and is not queued yet writes nothing,
    // not even the requested bridge removal.
    EXPECT_FALSE(store().teamEnqueueProjectMutation(op(QStringLiteral("s"), Kind::set, 500,
                                                       {{Field::title, QStringLiteral("Stale")}}),
                                                    std::nullopt, true, payloadOf(create), {}));
    EXPECT_EQ(count(QStringLiteral("team_project_links")), 1);
}

TEST_F(TeamProjectsTest, RequeuingAnOpIdRefreshesItsRowInPlace)
{
    const TeamProjectMutation create =
        op(QStringLiteral("c"), Kind::create, 1000, {{Field::title, QStringLiteral("T")}});
    ASSERT_TRUE(enqueue(create));
    ASSERT_TRUE(enqueue(op(QStringLiteral("s"), Kind::set, 2000, {{Field::funder, QStringLiteral("F")}})));
    store().teamMarkPushed({{QStringLiteral("c"), 7}});
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("s"), 422, QStringLiteral("rejected")));
    const std::string before =
        rows(QStringLiteral("SELECT op_id, created_at, enqueue_order, pushed_seq, failed_status FROM team_outbox "
                            "ORDER BY enqueue_order"));

    clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC));
    // The reducer changes nothing (same stamps), yet the rows take the new
    // envelopes and keep their place, creation time and push or failure state.
    const QByteArray newCreate = envelope(QStringLiteral("directoryProject"), QStringLiteral("p1"),
                                          QStringLiteral("create"), {{QStringLiteral("title"), QStringLiteral("T2")}});
    EXPECT_TRUE(store().teamEnqueueProjectMutation(create, std::nullopt, false, newCreate, {}));
    EXPECT_TRUE(enqueue(op(QStringLiteral("s"), Kind::set, 2000, {{Field::funder, QStringLiteral("F")}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, created_at, enqueue_order, pushed_seq, failed_status FROM team_outbox "
                                  "ORDER BY enqueue_order")),
              before);
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_outbox WHERE op_id = 'c'")), QString::fromUtf8(newCreate));
    EXPECT_EQ(column("title"), QStringLiteral("T"));
}

class TeamProjectBaselineTest : public TeamProjectsTest
{
protected:
    void SetUp() override
    {
        TeamProjectsTest::SetUp();
        pullProject(QStringLiteral("p1"), QStringLiteral("G-1"), 1000,
                    {{Field::startMonth, QStringLiteral("2024-01")}, {Field::endMonth, QStringLiteral("2025-03")}});
    }

    static Fields baseline()
    {
        return {{Field::title, QStringLiteral("Project p1")},
                {Field::grantNumber, QStringLiteral("G-1")},
                {Field::startMonth, QStringLiteral("2024-01")},
                {Field::endMonth, QStringLiteral("2025-03")},
                {Field::removed, QStringLiteral("0")}};
    }

    static std::string edit(const QString &opID, Fields fields, qint64 millis = 5000,
                            const QString &projectID = QStringLiteral("p1"))
    {
        return conflictOf([&] { enqueue(op(opID, Kind::set, millis, fields, kSelf, projectID), baseline()); });
    }
};

TEST_F(TeamProjectBaselineTest, AFieldChangedDifferentlyMeanwhileIsAConflict)
{
    ASSERT_TRUE(pull(op(QStringLiteral("bob"), Kind::set, 2000, {{Field::startMonth, QStringLiteral("2024-02")}},
                        QStringLiteral("bob"))));
    EXPECT_EQ(edit(QStringLiteral("e1"), {{Field::startMonth, QStringLiteral("2024-03")}}), "startMonth");
    EXPECT_EQ(column("start_month"), QStringLiteral("2024-02"));
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);

    // Had the teammate set the same month, the edit passes.
    ASSERT_TRUE(pull(op(QStringLiteral("bob2"), Kind::set, 3000, {{Field::startMonth, QStringLiteral("2024-03")}},
                        QStringLiteral("bob"))));
    EXPECT_EQ(edit(QStringLiteral("e2"), {{Field::startMonth, QStringLiteral("2024-03")}}), "(no conflict)");
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);
}

TEST_F(TeamProjectBaselineTest, MergedValuesMustFormAValidProject)
{
    const struct
    {
        const char *name;
        Fields fields;
        const char *conflict;
    } cases[] = {
        {"end before start", {{Field::endMonth, QStringLiteral("2023-12")}}, "endMonth"},
        {"start after end", {{Field::startMonth, QStringLiteral("2025-04")}}, "endMonth"},
        {"unacceptable value", {{Field::status, QStringLiteral("Active")}}, "status"},
        {"blank title", {{Field::title, QStringLiteral("  ")}}, "title"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(edit(QStringLiteral("e"), c.fields), c.conflict) << c.name;
    EXPECT_EQ(edit(QStringLiteral("e"), {{Field::funder, QStringLiteral("ERC")}}, 5000, QStringLiteral("nope")),
              "title");
    EXPECT_EQ(count(QStringLiteral("team_projects"), QStringLiteral("id = 'nope'")), 0);

    ASSERT_TRUE(pull(op(QStringLiteral("arch"), Kind::archive, 2000, {}, QStringLiteral("bob"))));
    EXPECT_EQ(edit(QStringLiteral("e"), {{Field::funder, QStringLiteral("ERC")}}), "removed");
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
}

TEST_F(TeamProjectBaselineTest, ExtensionsMustEndAfterTheEndMonth)
{
    const auto extension = [](const char *endDate) {
        return QStringLiteral(R"([{"endDate":"%1","id":"x1","kind":"no_cost","notes":"","status":"approved"}])")
            .arg(QLatin1String(endDate));
    };
    ASSERT_TRUE(pull(op(QStringLiteral("x"), Kind::set, 2000, {{Field::extensions, extension("2025-06-30")}},
                        QStringLiteral("bob"))));
    EXPECT_EQ(edit(QStringLiteral("e1"), {{Field::endMonth, QStringLiteral("2025-06")}}), "extensions");
    ASSERT_TRUE(pull(op(QStringLiteral("x2"), Kind::set, 3000, {{Field::extensions, extension("2025-07-01")}},
                        QStringLiteral("bob"))));
    EXPECT_EQ(edit(QStringLiteral("e2"), {{Field::endMonth, QStringLiteral("2025-06")}}), "(no conflict)");
    EXPECT_EQ(column("end_month"), QStringLiteral("2025-06"));
}

TEST_F(TeamProjectBaselineTest, OnlyChangedFieldsAreWrittenAndSent)
{
    // Fields equal to the baseline are dropped; the envelope is rewritten
    // with the merged fields and sorted keys.
    const TeamProjectMutation mutation = op(QStringLiteral("e1"), Kind::set, 5000,
                                            {{Field::title, QStringLiteral("Project p1")},
                                             {Field::summary, QStringLiteral("Maps/atlas")}});
    ASSERT_TRUE(enqueue(mutation, baseline()));
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_outbox")),
              QStringLiteral(R"({"deviceId":"dev-a","entity":"directoryProject","entityId":"p1",)"
                             R"("fields":{"summary":"Maps/atlas"},"hlc":"%1","kind":"set","v":1})")
                  .arg(hlc(5000)));
    EXPECT_EQ(value(QStringLiteral("SELECT op_id FROM team_project_field_versions WHERE field = 'title'")),
              QStringLiteral("create-p1"));

    // Nothing left to write: nothing is queued.
    EXPECT_FALSE(enqueue(op(QStringLiteral("e2"), Kind::set, 6000, {{Field::grantNumber, QStringLiteral("G-1")}}),
                         baseline()));
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);
    // The owner is always kept, even when unchanged.
    EXPECT_TRUE(enqueue(op(QStringLiteral("e3"), Kind::set, 7000, {{Field::owner, QString()}}), baseline()));
    EXPECT_EQ(count(QStringLiteral("team_project_field_versions"), QStringLiteral("field = 'owner'")), 1);
}

TEST_F(TeamProjectsTest, ATeammateReplacingMyValueLeavesANotice)
{
    ASSERT_TRUE(enqueue(op(QStringLiteral("c"), Kind::create, 1000,
                           {{Field::title, QStringLiteral("Mine")}, {Field::funder, QStringLiteral("DFG")}})));
    clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    // Another device of mine: no notice. A teammate: one per replaced value,
    // none where the value stays the same.
    ASSERT_TRUE(pull(op(QStringLiteral("o"), Kind::set, 1500, {{Field::amount, QStringLiteral("5")}})));
    ASSERT_TRUE(pull(op(QStringLiteral("t"), Kind::set, 2000,
                        {{Field::title, QStringLiteral("Theirs")},
                         {Field::funder, QStringLiteral("DFG")},
                         {Field::amount, QStringLiteral("6")}},
                        QStringLiteral("bob"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT entity_kind, entity_id, field, previous_value, new_value, by_member_id "
                                  "FROM team_field_overrides ORDER BY id")),
              "project|p1|amount|5|6|bob / project|p1|title|Mine|Theirs|bob");
}

TEST_F(TeamProjectsTest, APulledPageAppliesItsProjectOperations)
{
    ASSERT_TRUE(enqueue(op(QStringLiteral("c"), Kind::create, 1000, {{Field::title, QStringLiteral("Atlas")}})));
    TeamRemotePage page;
    page.selfMemberID = kSelf;
    page.projectMutations = {
        op(QStringLiteral("s1"), Kind::set, 2000, {{Field::title, QStringLiteral("Atlas II")}}, QStringLiteral("bob")),
        op(QStringLiteral("s2"), Kind::set, 3000, {{Field::status, QStringLiteral("bogus")}}, QStringLiteral("bob")),
    };
    page.cursor = TeamPageCursor{0, 4};
    EXPECT_EQ(store().teamApplyRemote(page).appliedStamps, QStringList{hlc(2000)});
    EXPECT_EQ(column("title"), QStringLiteral("Atlas II"));
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("4"));
    // The page merges for this member: the replaced title leaves a notice.
    EXPECT_EQ(rows(QStringLiteral("SELECT field, previous_value, by_member_id FROM team_field_overrides")),
              "title|Atlas|bob");

    page.cursor = TeamPageCursor{4, 4};
    EXPECT_TRUE(store().teamApplyRemote(page).appliedStamps.isEmpty());
    EXPECT_EQ(count(QStringLiteral("team_field_overrides")), 1);
}

TEST_F(TeamProjectsTest, BridgesFollowTheirRules)
{
    addGrant(QStringLiteral("G-1"));
    addGrant(QStringLiteral("G-2"));
    pullProject(QStringLiteral("a"), QStringLiteral("A-1"));
    pullProject(QStringLiteral("b"), QStringLiteral("B-1"));

    EXPECT_EQ(storeErrorOf([&] { store().teamLinkProject(QStringLiteral("nope"), QStringLiteral("G-1")); }),
              "the shared project no longer exists");
    EXPECT_EQ(storeErrorOf([&] { store().teamLinkProject(QStringLiteral("a"), QStringLiteral("G-9")); }),
              "the private project no longer exists");
    store().teamLinkProject(QStringLiteral("a"), QStringLiteral("G-1"));
    EXPECT_EQ(storeErrorOf([&] { store().teamLinkProject(QStringLiteral("b"), QStringLiteral("G-1")); }),
              "that private project is already linked to another shared project");
    store().teamLinkProject(QStringLiteral("a"), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("team_project_links")), 0);

    // A bridge whose shared project vanished (a rebuild emptied the mirror)
    // is taken over only when nothing can bring that project back.
    const std::string rebuilding = "the shared projects are still rebuilding; try again after sync";
    setMeta(QStringLiteral("cursor"), QStringLiteral("10"));
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        std::string outcome;
    } cases[] = {
        {"unpushed operation", [] { queue(QStringLiteral("g1"), QStringLiteral("gone"), QStringLiteral("projects"), "{}"); },
         rebuilding},
        {"pushed beyond the cursor",
         [] {
             queue(QStringLiteral("g1"), QStringLiteral("gone"), QStringLiteral("projects"), "{}");
             store().teamMarkPushed({{QStringLiteral("g1"), 12}});
         },
         rebuilding},
        {"rebuild under way",
         [] { setMeta(QStringLiteral("team-projects-rebuild-target"), QStringLiteral("20")); }, rebuilding},
        {"pushed and pulled",
         [] {
             queue(QStringLiteral("g1"), QStringLiteral("gone"), QStringLiteral("projects"), "{}");
             store().teamMarkPushed({{QStringLiteral("g1"), 5}});
         },
         "(no error)"},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM team_outbox"));
        exec(QStringLiteral("DELETE FROM team_sync_meta WHERE key != 'cursor'"));
        exec(QStringLiteral("DELETE FROM team_project_links"));
        exec(QStringLiteral("INSERT INTO team_project_links VALUES ('gone', 'G-2')"));
        c.arrange();
        EXPECT_EQ(storeErrorOf([&] { store().teamLinkProject(QStringLiteral("b"), QStringLiteral("G-2")); }),
                  c.outcome)
            << c.name;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM team_project_links")), "b|G-2");
}

TEST_F(TeamProjectsTest, LinkingIfUnlinkedKeepsAnExistingBridge)
{
    addGrant(QStringLiteral("G-1"));
    addGrant(QStringLiteral("G-2"));
    pullProject(QStringLiteral("a"), QStringLiteral("A-1"));
    EXPECT_TRUE(store().teamLinkProjectIfUnlinked(QStringLiteral("a"), QStringLiteral("G-1")));
    EXPECT_FALSE(store().teamLinkProjectIfUnlinked(QStringLiteral("a"), QStringLiteral("G-2")));
    EXPECT_TRUE(store().teamLinkProjectIfUnlinked(QStringLiteral("a"), QStringLiteral("G-1")));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM team_project_links")), "a|G-1");
    EXPECT_EQ(storeErrorOf([&] { store().teamLinkProjectIfUnlinked(QStringLiteral("x"), QStringLiteral("G-1")); }),
              "the shared project no longer exists");
    EXPECT_EQ(storeErrorOf([&] { store().teamLinkProjectIfUnlinked(QStringLiteral("a"), QStringLiteral("G-9")); }),
              "the private project no longer exists");
}

} // namespace
