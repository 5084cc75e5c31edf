#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

using Owner = EntityReferenceOwnerKind;
using Target = EntityReferenceTargetKind;

class ReplyTemplatesTest : public TaskStoreTest
{
protected:
    QStringList templateNames()
    {
        QStringList names;
        for (const ReplyTemplate &replyTemplate : store->replyTemplates())
            names << replyTemplate.name;
        return names;
    }
};

TEST_F(ReplyTemplatesTest, SortByPositionThenNameIgnoringCase)
{
    store->saveReplyTemplate({"b", "Banana", "", "", "", 1});
    store->saveReplyTemplate({"a", "apple", "Lab", "Hello", "Body", 1});
    store->saveReplyTemplate({"z", "Zulu", "", "", "", 0});
    EXPECT_EQ(templateNames(), (QStringList{"Zulu", "apple", "Banana"}));

    const QList<ReplyTemplate> templates = store->replyTemplates();
    EXPECT_EQ(templates.at(1), (ReplyTemplate{"a", "apple", "Lab", "Hello", "Body", 1}));
}

TEST_F(ReplyTemplatesTest, OddStoredCellsReadAsDefaults)
{
    // Blobs keep their storage class in TEXT columns; a text position sorts last.
    exec("INSERT INTO reply_templates (id, name, category, subject, body, position) "
         "VALUES ('r', 'Real', X'00', X'01', 'b', 2.9), ('t', 'Text', '', '', '', 'high')");
    const QList<ReplyTemplate> templates = store->replyTemplates();
    ASSERT_EQ(templates.size(), 2);
    EXPECT_EQ(templates.at(0), (ReplyTemplate{"r", "Real", "", "", "b", 2}));
    EXPECT_EQ(templates.at(1), (ReplyTemplate{"t", "Text", "", "", "", 0}));
}

TEST_F(ReplyTemplatesTest, SavingAgainKeepsTheFirstCreationTime)
{
    store->saveReplyTemplate({"t", "Thanks", "", "", "Thank you", 0});
    const QString created = secs(clock->now());
    clock->advance(std::chrono::hours(2));
    store->saveReplyTemplate({"t", "Thanks!", "Polite", "Re", "Many thanks", 3});

    EXPECT_EQ(rows("SELECT name, category, subject, body, position FROM reply_templates"),
              "Thanks!|Polite|Re|Many thanks|3");
    EXPECT_EQ(value("SELECT printf('%.3f/%.3f', created_at, updated_at) FROM reply_templates"),
              created + "/" + secs(clock->now()));

    store->deleteReplyTemplate("t");
    store->deleteReplyTemplate("never-there");
    EXPECT_EQ(count("reply_templates"), 0);
}

class EntityReferencesTest : public TaskStoreTest
{
protected:
    static EntityReference link(const QString &id, Owner ownerKind, const QString &ownerId, Target targetKind,
                                const QString &targetId, const QString &label = QStringLiteral("label"))
    {
        return {id, ownerKind, ownerId, targetKind, targetId, label};
    }

    void addNote(const QString &id)
    {
        exec(QStringLiteral("INSERT INTO notes (id, week_start, text, position) VALUES ('%1', '2026-03-09', 'n', 1)")
                 .arg(id));
    }
    void addPerson(const QString &id) { exec(QStringLiteral("INSERT INTO people (id, name) VALUES ('%1', 'P')").arg(id)); }
    void addGrant(const QString &id) { exec(QStringLiteral("INSERT INTO grants (id, title) VALUES ('%1', 'G')").arg(id)); }

    QStringList referenceIds(Owner kind, const QStringList &owners)
    {
        QStringList ids;
        for (const EntityReference &reference : store->entityReferences(kind, owners))
            ids << reference.id;
        return ids;
    }
};

TEST_F(EntityReferencesTest, ReadsOwnersTogetherInCreationOrderAndSkipsUnknownKinds)
{
    addNote("n1");
    addNote("n2");
    addPerson("p");
    addGrant("G-1");
    store->saveEntityReference(link("r1", Owner::note, "n1", Target::person, "p"));
    clock->advance(std::chrono::seconds(1));
    store->saveEntityReference(link("r2", Owner::note, "n2", Target::grant, "G-1"));
    clock->advance(std::chrono::seconds(1));
    store->saveEntityReference(link("r3", Owner::note, "n1", Target::grant, "G-1"));
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id, created_at) "
         "VALUES ('old-kind', 'note', 'n1', 'project', 'x', 0)");

    EXPECT_TRUE(store->entityReferences(Owner::note, {}).isEmpty());
    EXPECT_EQ(referenceIds(Owner::note, {"n1", "n2"}), (QStringList{"r1", "r2", "r3"}));
    EXPECT_EQ(referenceIds(Owner::note, {"n2"}), QStringList{"r2"});
    EXPECT_TRUE(referenceIds(Owner::todo, {"n1"}).isEmpty());
    EXPECT_EQ(store->entityReferences(Owner::note, {"n2"}).first(),
              link("r2", Owner::note, "n2", Target::grant, "G-1"));
}

TEST_F(EntityReferencesTest, OwnersBeyondOneStatementStillComeBackInCreationOrder)
{
    // Links of owners that land in different statements interleave in time.
    addPerson("p");
    exec("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id, created_at) VALUES "
         "('late', 'event', 'e0', 'person', 'p', 30), ('early', 'event', 'e599', 'person', 'p', 10), "
         "('middle', 'event', 'e0', 'grant', 'g', 20), ('undated', 'event', 'e599', 'todo', 't', NULL)");
    QStringList owners;
    for (int i = 0; i < 600; ++i)
        owners << QStringLiteral("e%1").arg(i);
    owners << "e0"; // a repeated owner is read once
    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_EQ(referenceIds(Owner::event, owners), (QStringList{"undated", "early", "middle", "late"}));
    EXPECT_EQ(log.countContaining("FROM entity_references"), 2);
}

TEST_F(EntityReferencesTest, ChecksEachEndBeforeWriting)
{
    addTodo("t", "");
    addNote("n");
    addPerson("p");
    struct Case
    {
        EntityReference reference;
        const char *error;
    };
    const Case cases[] = {
        {link("a", Owner::todo, "gone", Target::person, "p"), "The referenced task no longer exists"},
        {link("b", Owner::event, "e", Target::todo, "gone"), "The referenced task no longer exists"},
        {link("c", Owner::note, "gone", Target::person, "p"), "The referencing note no longer exists"},
        {link("d", Owner::todo, "t", Target::email, "gone"), "The referenced email no longer exists"},
        {link("e", Owner::todo, "t", Target::grant, "gone"), "The referenced project no longer exists"},
        {link("f", Owner::event, "e", Target::person, "gone"), "The referenced person no longer exists"},
        {link("g", Owner::event, "e", Target::todo, "t"), "(no error)"},
        {link("h", Owner::note, "n", Target::todo, "t"), "(no error)"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.reference.id.toStdString());
        EXPECT_EQ(storeErrorOf([&] { store->saveEntityReference(testCase.reference); }), testCase.error);
    }
    EXPECT_EQ(rows("SELECT group_concat(id) FROM (SELECT id FROM entity_references ORDER BY id)"), "g,h");
}

TEST_F(EntityReferencesTest, ALinkFromATaskToItselfChecksTheTaskOnce)
{
    addTodo("t", "");
    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->saveEntityReference(link("self", Owner::todo, "t", Target::todo, "t"));
    EXPECT_EQ(log.countContaining("FROM todos WHERE id"), 1);
    EXPECT_EQ(count("entity_references"), 1);
}

TEST_F(EntityReferencesTest, AMessageUnderAnObsoleteIdIsStoredUnderItsCurrentId)
{
    addEmail("new-id");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) "
         "VALUES ('old-id', 'new-id', 0)");
    addNote("n");
    const EntityReference saved = store->saveEntityReference(link("r", Owner::note, "n", Target::email, "old-id"));
    EXPECT_EQ(saved.targetId, "new-id");
    EXPECT_EQ(value("SELECT target_id FROM entity_references WHERE id = 'r'"), "new-id");
}

TEST_F(EntityReferencesTest, LinkingTheSameTargetAgainKeepsItsPlaceWithTheNewIdAndLabel)
{
    addNote("n");
    addPerson("p");
    addPerson("q");
    store->saveEntityReference(link("first", Owner::note, "n", Target::person, "p", "Old name"));
    clock->advance(std::chrono::seconds(5));
    store->saveEntityReference(link("second", Owner::note, "n", Target::person, "q"));
    clock->advance(std::chrono::seconds(5));
    store->saveEntityReference(link("again", Owner::note, "n", Target::person, "p", "New name"));

    const QList<EntityReference> references = store->entityReferences(Owner::note, {"n"});
    ASSERT_EQ(references.size(), 2);
    EXPECT_EQ(references.at(0), link("again", Owner::note, "n", Target::person, "p", "New name"));
    EXPECT_EQ(references.at(1).id, "second");
}

TEST_F(EntityReferencesTest, AFailedReplacementLeavesThePreviousLinks)
{
    addNote("n");
    addPerson("p");
    addGrant("G-1");
    store->replaceEntityReferences(Owner::note, "n", {link("old", Owner::note, "n", Target::person, "p")});

    const QString error = QString::fromStdString(storeErrorOf([&] {
        store->replaceEntityReferences(Owner::note, "n",
                                       {link("a", Owner::note, "n", Target::grant, "G-1"),
                                        link("b", Owner::note, "n", Target::person, "p"),
                                        link("c", Owner::note, "n", Target::grant, "G-404")});
    }));
    EXPECT_EQ(error, "The referenced project no longer exists");
    EXPECT_EQ(referenceIds(Owner::note, {"n"}), QStringList{"old"});

    const QList<EntityReference> replaced = store->replaceEntityReferences(
        Owner::note, "n",
        {link("a", Owner::note, "n", Target::grant, "G-1"), link("b", Owner::note, "n", Target::person, "p")});
    EXPECT_EQ(replaced.size(), 2);
    EXPECT_EQ(referenceIds(Owner::note, {"n"}), (QStringList{"a", "b"}));
}

TEST_F(EntityReferencesTest, AFailedCheckLeavesTheOwnersOtherLinks)
{
    addNote("n");
    addPerson("p");
    addPerson("q");
    store->saveEntityReference(link("keep", Owner::note, "n", Target::person, "p"));
    exec("DELETE FROM people WHERE id = 'q'");
    EXPECT_EQ(storeErrorOf([&] { store->saveEntityReference(link("x", Owner::note, "n", Target::person, "q")); }),
              "The referenced person no longer exists");
    EXPECT_EQ(referenceIds(Owner::note, {"n"}), QStringList{"keep"});
}

TEST_F(EntityReferencesTest, DeletingOwnersAndTargetsRemovesTheirLinks)
{
    addTodo("t", "");
    addTodo("other", "");
    addPerson("p");
    store->saveEntityReference(link("owned", Owner::todo, "t", Target::person, "p"));
    store->saveEntityReference(link("pointing", Owner::todo, "other", Target::todo, "t"));
    store->saveEntityReference(link("unrelated", Owner::todo, "other", Target::person, "p"));
    store->saveEntityReference(link("event", Owner::event, "ev", Target::person, "p"));

    exec("DELETE FROM todos WHERE id = 't'");
    EXPECT_EQ(rows("SELECT group_concat(id) FROM (SELECT id FROM entity_references ORDER BY id)"), "event,unrelated");

    // Events live elsewhere: only the explicit delete removes their links.
    store->deleteEntityReferences(Owner::event, "ev");
    EXPECT_EQ(rows("SELECT group_concat(id) FROM entity_references"), "unrelated");
}

} // namespace
