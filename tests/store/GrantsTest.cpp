#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"
#include "domain/TodoProjectLink.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class GrantsTest : public TaskStoreTest
{
protected:
    static Grant grant(const QString &id, const QString &title = QStringLiteral("Grant"))
    {
        Grant value;
        value.id = id;
        value.title = title;
        value.funder = QStringLiteral("Funder");
        value.program = QStringLiteral("Programme");
        value.startMonth = QStringLiteral("2025-01");
        value.endMonth = QStringLiteral("2027-12");
        value.amount = QStringLiteral("1.2 M");
        value.status = GrantStatus::onHold;
        value.additionalGrantIds = QStringList{"A-1", "A-2"};
        value.costCarrierIds = QStringList{"CC-9"};
        return value;
    }

    static GrantPersonAssignment assignment(const QString &id, const QString &personId,
                                            std::optional<int> effort = 50,
                                            std::optional<QString> startDay = QStringLiteral("2026-01-01"),
                                            std::optional<QString> endDay = std::nullopt)
    {
        return {id, QStringLiteral("ignored"), personId, PersonPosition::postdoc, QStringLiteral(" E13 "), effort,
                startDay, endDay};
    }

    static QString privateLink(const QString &grantId)
    {
        return TodoProjectLink{TodoProjectLink::Kind::privateGrant, grantId, QString(), QString()}.encoded();
    }

    // A project chat binding as the chat feature stores it.
    void addBinding(const QString &id, const AddonResourceSource &source, const QString &sourceKey = QString())
    {
        QJsonObject payload{{"id", id},           {"source", source.toJson()}, {"accountID", "acc"},
                            {"channelID", "ch"}, {"createdAt", 700000000.5},   {"status", "complete"}};
        EmailStoreTestAccess::run(
            *store,
            "INSERT INTO addon_project_chat_bindings (id, source_key, account_id, server_url, workspace_id, "
            "channel_id, payload) VALUES (?, ?, 'acc', 'https://lab', 'ws', 'ch', ?)",
            {id, sourceKey.isEmpty() ? source.identityKey() : sourceKey,
             QJsonDocument(payload).toJson(QJsonDocument::Compact)});
    }

    void createBindingTables() { store->deleteGrant(QStringLiteral("no-such-grant")); }

    static AddonResourceSource grantSource(const QString &grantId)
    {
        return {"projects", "grant", grantId, "Grant", AddonResourceScope::privateAccount()};
    }
};

TEST_F(GrantsTest, AGrantReadsBackAsSavedAndKeepsItsCreationTime)
{
    store->saveGrant(grant("G-1"));
    EXPECT_EQ(store->grants(), QList<Grant>{grant("G-1")});
    const QString created = secs(clock->now());
    clock->advance(std::chrono::hours(1));
    Grant edited = grant("G-1", "Renamed");
    edited.program.reset();
    store->saveGrant(edited);
    EXPECT_EQ(store->grants(), QList<Grant>{edited});
    EXPECT_EQ(value("SELECT printf('%.3f/%.3f', created_at, updated_at) FROM grants"),
              created + "/" + secs(clock->now()));
    EXPECT_EQ(value("SELECT additional_grant_ids FROM grants"), "A-1\nA-2");
}

TEST_F(GrantsTest, StoredValuesReadWithTheirRules)
{
    exec("INSERT INTO grants (id, title, status, person_ids, additional_grant_ids, cost_carrier_ids, updated_at) "
         "VALUES ('B', 'x', 'paused', ',p1,,p2 ,', ' A-1 ' || char(13, 10) || char(13, 10) || '  ' || char(13, 10) "
         "|| 'A-2' || char(13, 10) || 'A-1', 'C' || char(11) || 'D' || char(8233) || 'E', NULL), "
         "('A', 'y', 'active', '', '', '', NULL), ('Z', 'z', 'active', '', '', '', 5)");
    const QList<Grant> grants = store->grants();
    ASSERT_EQ(grants.size(), 3);
    EXPECT_EQ(grants.at(0).id, "Z"); // dated first, then by number
    EXPECT_EQ(grants.at(1).id, "A");
    const Grant &odd = grants.at(2);
    EXPECT_EQ(odd.status, GrantStatus::active);
    EXPECT_EQ(odd.personIds, (QStringList{"p1", "p2 "}));
    EXPECT_EQ(odd.additionalGrantIds, (QStringList{"A-1", "A-2", "A-1"}));
    EXPECT_EQ(odd.costCarrierIds, (QStringList{"C", "D", "E"}));
    EXPECT_EQ(odd.program, std::nullopt);

    exec("INSERT INTO grant_work_packages (id, grant_id, status, position) VALUES ('w', 'A', 'halted', 2)");
    exec("INSERT INTO grant_milestones (id, grant_id, kind) VALUES ('m', 'A', 'party')");
    exec("INSERT INTO grant_publications (id, grant_id, status, year) VALUES ('p', 'A', 'lost', 2024.8)");
    EXPECT_EQ(store->grantWorkPackages("A").first().status, WorkPackageStatus::planned);
    EXPECT_EQ(store->grantWorkPackages("A").first().position, 2.0);
    EXPECT_EQ(store->grantMilestones("A").first().kind, GrantMarkerKind::milestone);
    EXPECT_EQ(store->grantPublications("A").first().status, PublicationStatus::inPrep);
    EXPECT_EQ(store->grantPublications("A").first().year, 2024);
}

TEST_F(GrantsTest, AssignmentsAreTrimmedCheckedAndReplacedTogether)
{
    store->saveGrant(grant("G-1"), {assignment("later", "p1", 50, "2026-06-01"),
                                    assignment("open", "p2", std::nullopt, QStringLiteral("  ")),
                                    assignment("same-day", " p3 ", 100, "2026-02-01", "2026-02-01")});
    const QList<GrantPersonAssignment> stored = store->grantPersonAssignments("G-1");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0), (GrantPersonAssignment{"same-day", "G-1", "p3", PersonPosition::postdoc, "E13", 100,
                                                   "2026-02-01", "2026-02-01"}));
    EXPECT_EQ(stored.at(1).id, "later");
    EXPECT_EQ(stored.at(2), (GrantPersonAssignment{"open", "G-1", "p2", PersonPosition::postdoc, "E13", std::nullopt,
                                                   std::nullopt, std::nullopt}));
    EXPECT_EQ(value("SELECT typeof(effort_percent) || typeof(start_day) FROM grant_person_assignments "
                    "WHERE id = 'open'"),
              "nullnull");

    store->saveGrant(grant("G-1"), {});
    EXPECT_TRUE(store->grantPersonAssignments("G-1").isEmpty());
}

TEST_F(GrantsTest, ABadAssignmentSavesNothing)
{
    store->saveGrant(grant("G-1", "Before"), {assignment("kept", "p1")});
    struct Case
    {
        QString grantId;
        GrantPersonAssignment assignment;
        const char *error;
    };
    const Case cases[] = {
        {"G-1", assignment("a", "p1", 0), "grant assignment effort must be between 1 and 100 percent"},
        {"G-1", assignment("a", "p1", 101), "grant assignment effort must be between 1 and 100 percent"},
        {"G-1", assignment("a", "p1", 10, "2026-03-02", "2026-03-01"), "grant assignment end must not precede its start"},
        {"G-1", assignment("a", "  "), "grant personnel assignment needs a grant and person"},
        {"  ", assignment("a", "p1"), "grant personnel assignment needs a grant and person"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.error);
        EXPECT_EQ(storeErrorOf([&] {
                      store->saveGrant(grant(testCase.grantId, "After"), {assignment("ok", "p2"), testCase.assignment});
                  }),
                  testCase.error);
    }
    EXPECT_EQ(rows("SELECT id, title FROM grants"), "G-1|Before");
    EXPECT_EQ(rows("SELECT id FROM grant_person_assignments"), "kept");
}

TEST_F(GrantsTest, PartsAreSavedMovedAndDeletedOneByOne)
{
    store->saveWorkPackage({"w2", "G-1", "Second", "2026-01", "2026-06", WorkPackageStatus::active, 2});
    store->saveWorkPackage({"w1", "G-1", "First", "2025-01", "2025-12", WorkPackageStatus::done, 1});
    store->saveMilestone({"m2", "G-1", "Report", "2026-09-30", GrantMarkerKind::deadline});
    store->saveMilestone({"m1", "G-1", "Kick-off", "2025-01-15", GrantMarkerKind::milestone});
    store->savePublication({"p", "G-1", "Paper", std::nullopt, std::nullopt, std::nullopt, PublicationStatus::submitted, 1});
    store->saveDocument({"d2", "G-1", "Proposal", "https://x/proposal", "pdf"});
    store->saveDocument({"d1", "G-1", "Budget", "https://x/budget", "sheet"});

    EXPECT_EQ(store->grantWorkPackages("G-1").first().id, "w1");
    EXPECT_EQ(store->grantMilestones("G-1").first().id, "m1");
    EXPECT_EQ(store->grantDocuments("G-1").first(), (GrantDocument{"d1", "G-1", "Budget", "https://x/budget", "sheet"}));
    EXPECT_EQ(value("SELECT typeof(journal) || typeof(year) || typeof(doi) FROM grant_publications"), "nullnullnull");

    // Saving moves a part to the grant its grantId names.
    store->savePublication({"p", "G-2", "Paper", "Journal", 2026, "10.1/x", PublicationStatus::published, 3});
    EXPECT_TRUE(store->grantPublications("G-1").isEmpty());
    EXPECT_EQ(store->grantPublications("G-2").first(),
              (GrantPublication{"p", "G-2", "Paper", "Journal", 2026, "10.1/x", PublicationStatus::published, 3}));

    store->deleteWorkPackage("w1");
    store->deleteMilestone("m1");
    store->deletePublication("p");
    store->deleteDocument("d1");
    EXPECT_EQ(rows("SELECT (SELECT group_concat(id) FROM grant_work_packages) || (SELECT group_concat(id) FROM "
                   "grant_milestones) || (SELECT COUNT(*) FROM grant_publications) || (SELECT group_concat(id) FROM "
                   "grant_documents)"),
              "w2m20d2");
}

TEST_F(GrantsTest, RenamingMovesEverythingThatNamesTheGrant)
{
    createBindingTables();
    store->saveGrant(grant("OLD"), {assignment("a", "p1")});
    store->saveWorkPackage({"w", "OLD", "WP", "", "", WorkPackageStatus::planned, 1});
    store->saveMilestone({"m", "OLD", "M", "2026-01-01", GrantMarkerKind::milestone});
    store->savePublication({"p", "OLD", "P", std::nullopt, std::nullopt, std::nullopt, PublicationStatus::inPrep, 1});
    store->saveDocument({"d", "OLD", "D", "", ""});
    addTodo("filed", "", "project_link = '" + privateLink("OLD") + "'");
    addTodo("elsewhere", "", "project_link = '" + privateLink("OTHER") + "'");
    addTodo("broken", "", "project_link = 'not json'");
    exec("INSERT INTO team_project_links (team_project_id, local_grant_id) VALUES ('tp', 'OLD')");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) VALUES "
         "('both-old', 'event', 'e', 'grant', 'OLD'), ('both-new', 'event', 'e', 'grant', 'NEW'), "
         "('only-old', 'event', 'f', 'grant', 'OLD')");
    const NotepadSection section = store->createNotepadSection("Notes", "", grantSource("OLD"));
    exec("INSERT INTO team_projects (id) VALUES ('OLD')");
    const NotepadSection teamSection = store->createNotepadSection(
        "Team", "", AddonResourceSource{"projects", "teamProject", "OLD", "T", AddonResourceScope::lab("https://lab", "ws")});
    addBinding("live", grantSource("OLD"));
    addBinding("detached", grantSource("OLD"), "detached:detached");

    clock->advance(std::chrono::hours(1));
    store->renameGrant("OLD", "NEW");

    EXPECT_EQ(rows("SELECT id, printf('%.3f', updated_at) FROM grants"), "NEW|" + secs(clock->now()).toStdString());
    EXPECT_EQ(rows("SELECT (SELECT grant_id FROM grant_person_assignments) || (SELECT grant_id FROM "
                   "grant_work_packages) || (SELECT grant_id FROM grant_milestones) || (SELECT grant_id FROM "
                   "grant_publications) || (SELECT grant_id FROM grant_documents)"),
              "NEWNEWNEWNEWNEW");
    EXPECT_EQ(*TodoProjectLink::decode(value("SELECT project_link FROM todos WHERE id = 'filed'")),
              (TodoProjectLink{TodoProjectLink::Kind::privateGrant, "NEW", "", ""}));
    EXPECT_EQ(value("SELECT project_link FROM todos WHERE id = 'elsewhere'"), privateLink("OTHER"));
    EXPECT_EQ(value("SELECT project_link FROM todos WHERE id = 'broken'"), "not json");
    EXPECT_EQ(value("SELECT local_grant_id FROM team_project_links"), "NEW");
    EXPECT_EQ(rows("SELECT id || ':' || target_id FROM entity_references ORDER BY id"), "both-new:NEW / only-old:NEW");

    QHash<QString, NotepadSection> sections;
    for (const NotepadSection &candidate : store->notepadSections())
        sections.insert(candidate.id, candidate);
    EXPECT_EQ(sections.value(section.id).source, grantSource("NEW"));
    EXPECT_EQ(sections.value(teamSection.id).source, teamSection.source);

    EXPECT_EQ(value("SELECT source_key FROM addon_project_chat_bindings WHERE id = 'live'"),
              grantSource("NEW").identityKey());
    const QJsonObject payload =
        QJsonDocument::fromJson(value("SELECT payload FROM addon_project_chat_bindings WHERE id = 'live'").toUtf8())
            .object();
    EXPECT_EQ(AddonResourceSource::fromJson(payload.value("source").toObject()), grantSource("NEW"));
    EXPECT_EQ(payload.value("channelID").toString(), "ch");
    EXPECT_EQ(payload.value("createdAt").toDouble(), 700000000.5);
    EXPECT_EQ(value("SELECT source_key FROM addon_project_chat_bindings WHERE id = 'detached'"), "detached:detached");
    EXPECT_NE(value("SELECT payload FROM addon_project_chat_bindings WHERE id = 'detached'").indexOf("OLD"), -1);
}

TEST_F(GrantsTest, ARenameThatCannotCompleteChangesNothing)
{
    createBindingTables();
    store->saveGrant(grant("G-1"), {assignment("a", "p1")});
    store->saveGrant(grant("G-2"));
    const std::string before = rows("SELECT id, updated_at FROM grants ORDER BY id");

    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->renameGrant("G-1", "G-1");
    EXPECT_EQ(log.size(), 0);

    EXPECT_EQ(storeErrorOf([&] { store->renameGrant("G-1", "G-2"); }), "A grant with the number G-2 already exists");
    EXPECT_EQ(storeErrorOf([&] { store->renameGrant("G-9", "G-10"); }), "grant G-9 no longer exists");

    // A later step failing rolls back the earlier ones.
    exec("INSERT INTO team_project_links (team_project_id, local_grant_id) VALUES ('a', 'G-1'), ('b', 'G-3')");
    EXPECT_NE(storeErrorOf([&] { store->renameGrant("G-1", "G-3"); }), "(no error)");
    EXPECT_EQ(rows("SELECT id, updated_at FROM grants ORDER BY id"), before);
    EXPECT_EQ(value("SELECT grant_id FROM grant_person_assignments"), "G-1");
}

TEST_F(GrantsTest, ABindingThatDoesNotDecodeFailsRenameAndDelete)
{
    createBindingTables();
    store->saveGrant(grant("G-1"));
    EmailStoreTestAccess::run(*store,
                              "INSERT INTO addon_project_chat_bindings (id, source_key, account_id, server_url, "
                              "workspace_id, channel_id, payload) VALUES ('bad', 'k', 'a', 's', 'w', 'c', ?)",
                              {QByteArray("{not json")});
    EXPECT_THROW(store->renameGrant("G-1", "G-2"), std::exception);
    EXPECT_THROW(store->deleteGrant("G-1"), std::exception);
    EXPECT_EQ(rows("SELECT id FROM grants"), "G-1");

    // Payloads that are not blobs are passed over.
    exec("UPDATE addon_project_chat_bindings SET payload = 'text'");
    store->renameGrant("G-1", "G-2");
    EXPECT_EQ(rows("SELECT id FROM grants"), "G-2");
}

TEST_F(GrantsTest, DeletingRemovesTheGrantAndLeavesMarkersWhereItWasNamed)
{
    createBindingTables();
    store->saveGrant(grant("G-1"), {assignment("a", "p1")});
    store->saveGrant(grant("G-2"), {assignment("b", "p1")});
    store->saveWorkPackage({"w", "G-1", "WP", "", "", WorkPackageStatus::planned, 1});
    store->saveMilestone({"m", "G-1", "M", "", GrantMarkerKind::milestone});
    store->savePublication({"p", "G-1", "P", std::nullopt, std::nullopt, std::nullopt, PublicationStatus::inPrep, 1});
    store->saveDocument({"d", "G-1", "D", "", ""});
    addTodo("filed", "", "project_link = '" + privateLink("G-1") + "'");
    exec("INSERT INTO team_project_links (team_project_id, local_grant_id) VALUES ('tp', 'G-1'), ('tp2', 'G-2')");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) VALUES "
         "('r', 'event', 'e', 'grant', 'G-1'), ('keep', 'event', 'e', 'grant', 'G-2')");
    const NotepadSection section = store->createNotepadSection("Notes", "", grantSource("G-1"));
    exec("INSERT INTO notes (id, week_start, text, position) VALUES ('root', '2026-03-09', 't', 1)");
    store->setNotepadSection("root", section.id);
    addBinding("bound", grantSource("G-1"));

    store->deleteGrant("G-1");

    EXPECT_EQ(rows("SELECT id FROM grants"), "G-2");
    EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM grant_work_packages) + (SELECT COUNT(*) FROM grant_milestones) + "
                   "(SELECT COUNT(*) FROM grant_publications) + (SELECT COUNT(*) FROM grant_documents)"),
              "0");
    EXPECT_EQ(rows("SELECT id FROM grant_person_assignments"), "b");
    EXPECT_EQ(*TodoProjectLink::decode(value("SELECT project_link FROM todos")),
              (TodoProjectLink{TodoProjectLink::Kind::unavailable, "G-1", "", ""}));
    EXPECT_EQ(rows("SELECT team_project_id FROM team_project_links"), "tp2");
    EXPECT_EQ(rows("SELECT id FROM entity_references"), "keep");
    const NotepadSection plain = store->notepadSections().first();
    EXPECT_EQ(plain.title, "Notes");
    EXPECT_FALSE(plain.source);
    EXPECT_EQ(store->notepadSectionMembership().value("root"), section.id);
    EXPECT_EQ(value("SELECT source_key FROM addon_project_chat_bindings"), "detached:bound");
}

} // namespace
