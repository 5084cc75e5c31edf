#include "SchemaInspection.h"
#include "TempDir.h"
#include "QtPrinters.h"

#include "store/StoreSchema.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace SchemaTesting;

namespace {

// Runs the schema texts on a fresh database file over a bare connection, so
// these tests see exactly what the SQL does, independent of the opening.
class StoreSchemaTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        db = std::make_unique<RawDatabase>(path(QStringLiteral("mail.sqlite")));
        ASSERT_EQ(db->openError(), QString());
        // The script commits each statement on its own; without flushing to
        // disk a new schema takes milliseconds instead of a second. Nothing
        // here depends on durability.
        ASSERT_EQ(db->exec("PRAGMA synchronous=OFF"), QString());
    }

    // What the opening runs after its column additions, in its order. On a
    // new database only `emails.ingested_at` is missing by then.
    void runLaterTexts()
    {
        ASSERT_EQ(db->exec(StoreSchema::columnDependentIndexes()), QString());
        ASSERT_EQ(db->exec("ALTER TABLE emails ADD COLUMN ingested_at REAL"), QString());
        ASSERT_EQ(db->exec(StoreSchema::todaySchema()), QString());
        ASSERT_EQ(db->exec(StoreSchema::cleanupTodoNoteLinksTrigger()), QString());
    }

    void runWholeSchema()
    {
        ASSERT_EQ(db->exec(StoreSchema::script()), QString());
        runLaterTexts();
    }

    QString count(const QByteArray &sql) { return db->value(sql); }

    std::unique_ptr<RawDatabase> db;
};

QList<QStringList> schemaSnapshot(RawDatabase &db)
{
    return db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
}

const QRegularExpression randomIdentifier(QStringLiteral("^[0-9a-f]{32}$"));

// Test names from the cases' descriptions.
template<typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    QString name = QString::fromUtf8(info.param.name);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return name.toStdString();
}

// ---------------------------------------------------------------- shape

TEST_F(StoreSchemaTest, ScriptCreatesExactlyItsTablesIndexesAndTriggers)
{
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    expectSchemaShape(*db, {Source::script});
}

TEST_F(StoreSchemaTest, LaterTextsCompleteTheSchemaOfANewDatabase)
{
    runWholeSchema();
    expectSchemaShape(*db, {Source::script, Source::afterColumnAdditions});
}

TEST_F(StoreSchemaTest, ScriptSwitchesToTheWriteAheadLog)
{
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    EXPECT_EQ(db->value("PRAGMA journal_mode"), QStringLiteral("wal"));
}

// An older database holds its tables without the columns added since. The
// script runs before the column additions, so nothing in it may need one of
// them; the texts that do run after the additions.
TEST_F(StoreSchemaTest, ScriptAndLaterTextsRunOnADatabaseOfTheOldestShape)
{
    for (const TableShape &shape : tableShapes()) {
        if (shape.source != Source::script)
            continue;
        QStringList original;
        for (const char *column : shape.columns) {
            if (!isAddedColumn(column))
                original << withoutMark(column);
        }
        if (*shape.compositeKey)
            original << QStringLiteral("PRIMARY KEY (%1)").arg(QString::fromUtf8(shape.compositeKey));
        const QString create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf8(shape.name), original.join(QStringLiteral(", ")));
        ASSERT_EQ(db->exec(create.toUtf8()), QString()) << shape.name;
    }

    ASSERT_EQ(db->exec(StoreSchema::script()), QString());

    for (const TableShape &shape : tableShapes()) {
        for (const char *column : shape.columns) {
            if (!isAddedColumn(column))
                continue;
            const QString add = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                    .arg(QString::fromUtf8(shape.name), withoutMark(column));
            ASSERT_EQ(db->exec(add.toUtf8()), QString()) << add.toStdString();
        }
    }
    runLaterTexts();

    // Same objects as a new database; columns differ only in their order.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    RawDatabase fresh(path(QStringLiteral("fresh.sqlite")));
    ASSERT_EQ(fresh.exec("PRAGMA synchronous=OFF"), QString());
    ASSERT_EQ(fresh.exec(StoreSchema::script()), QString());
    ASSERT_EQ(fresh.exec("ALTER TABLE emails ADD COLUMN ingested_at REAL"), QString());
    ASSERT_EQ(fresh.exec(StoreSchema::columnDependentIndexes() + StoreSchema::todaySchema()
                         + StoreSchema::cleanupTodoNoteLinksTrigger()),
              QString());
    for (const char *type : {"table", "index", "trigger"})
        EXPECT_EQ(objectNames(*db, type), objectNames(fresh, type)) << type;
    for (const TableShape &shape : tableShapes()) {
        const QString table = QString::fromUtf8(shape.name);
        EXPECT_EQ(sorted(columnsOf(*db, table)), sorted(columnsOf(fresh, table))) << shape.name;
    }
}

TEST_F(StoreSchemaTest, RunningEverythingAgainChangesNothing)
{
    runWholeSchema();
    const auto before = schemaSnapshot(*db);
    const auto revisions = db->rows("SELECT kind, revision FROM classifier_training_state ORDER BY kind");

    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    ASSERT_EQ(db->exec(StoreSchema::columnDependentIndexes() + StoreSchema::todaySchema()
                       + StoreSchema::cleanupTodoNoteLinksTrigger()),
              QString());

    EXPECT_EQ(schemaSnapshot(*db), before);
    EXPECT_EQ(db->rows("SELECT kind, revision FROM classifier_training_state ORDER BY kind"), revisions);
}

TEST_F(StoreSchemaTest, ScriptSeedsOneFreshRevisionPerClassifier)
{
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    const auto rows = db->rows("SELECT kind, revision FROM classifier_training_state ORDER BY kind");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("action"));
    EXPECT_EQ(rows[1].value(0), QStringLiteral("spam"));
    EXPECT_TRUE(randomIdentifier.match(rows[0].value(1)).hasMatch()) << rows[0].value(1).toStdString();
    EXPECT_TRUE(randomIdentifier.match(rows[1].value(1)).hasMatch()) << rows[1].value(1).toStdString();
    EXPECT_NE(rows[0].value(1), rows[1].value(1));
}

// ---------------------------------------------------------------- constraints

struct ConstraintCase
{
    const char *name;
    const char *setup;     // statements run first; must succeed
    const char *statement; // the statement under test
    bool refused;
};

const ConstraintCase constraintCases[] = {
    {"every outgoing status is accepted", "",
     "INSERT INTO outgoing_messages (operation_id, reference_item_id, status, created_at, updated_at) "
     "VALUES ('a', 'r', 'draft', 0, 0), ('b', 'r', 'savedDraft', 0, 0), ('c', 'r', 'queued', 0, 0), "
     "('d', 'r', 'sending', 0, 0), ('e', 'r', 'deliveryUnknown', 0, 0), ('f', 'r', 'failed', 0, 0), "
     "('g', 'r', 'sent', 0, 0)",
     false},
    {"an unknown outgoing status is refused", "",
     "INSERT INTO outgoing_messages (operation_id, reference_item_id, status, created_at, updated_at) "
     "VALUES ('a', 'r', 'Sent', 0, 0)",
     true},
    {"a status update to an unknown value is refused",
     "INSERT INTO outgoing_messages (operation_id, reference_item_id, created_at, updated_at) "
     "VALUES ('a', 'r', 0, 0)",
     "UPDATE outgoing_messages SET status = 'archived'", true},
    {"an embedding space of dimension 1 is accepted", "",
     "INSERT INTO embedding_spaces (space_id, dims, created_at, updated_at) VALUES ('s', 1, 0, 0)",
     false},
    {"an embedding space of dimension 0 is refused", "",
     "INSERT INTO embedding_spaces (space_id, dims, created_at, updated_at) VALUES ('s', 0, 0, 0)",
     true},
    {"an add-on enabled flag of 0 or 1 is accepted", "",
     "INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES ('a', 0, 0), ('b', 1, 0)",
     false},
    {"an add-on enabled flag of 2 is refused", "",
     "INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES ('a', 2, 0)", true},
    {"an add-on document of format version 0 is refused", "",
     "INSERT INTO addon_documents (addon_id, document_id, schema_version, payload, updated_at) "
     "VALUES ('a', 'd', 0, '{}', 0)",
     true},
    {"an add-on document of format version 1 is accepted", "",
     "INSERT INTO addon_documents (addon_id, document_id, schema_version, payload, updated_at) "
     "VALUES ('a', 'd', 1, '{}', 0)",
     false},
    {"a second section with the same source key is refused",
     "INSERT INTO notepad_sections (id, title, source_key, created_at, updated_at) "
     "VALUES ('s1', 'A', 'project:1', 0, 0)",
     "INSERT INTO notepad_sections (id, title, source_key, created_at, updated_at) "
     "VALUES ('s2', 'B', 'project:1', 0, 0)",
     true},
    {"several sections the user made carry no source key",
     "INSERT INTO notepad_sections (id, title, created_at, updated_at) VALUES ('s1', 'A', 0, 0)",
     "INSERT INTO notepad_sections (id, title, created_at, updated_at) VALUES ('s2', 'B', 0, 0)",
     false},
    {"one private person linked to a second shared person is refused",
     "INSERT INTO team_person_links VALUES ('shared-1', 'local-1')",
     "INSERT INTO team_person_links VALUES ('shared-2', 'local-1')", true},
    {"one shared person linked to a second private person is refused",
     "INSERT INTO team_person_links VALUES ('shared-1', 'local-1')",
     "INSERT INTO team_person_links VALUES ('shared-1', 'local-2')", true},
    {"one private grant linked to a second shared project is refused",
     "INSERT INTO team_project_links VALUES ('project-1', 'grant-1')",
     "INSERT INTO team_project_links VALUES ('project-2', 'grant-1')", true},
    {"the same owner and target referenced twice is refused",
     "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
     "VALUES ('r1', 'note', 'n1', 'person', 'p1')",
     "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
     "VALUES ('r2', 'note', 'n1', 'person', 'p1')",
     true},
    {"the same target from another owner is accepted",
     "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
     "VALUES ('r1', 'note', 'n1', 'person', 'p1')",
     "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) "
     "VALUES ('r2', 'todo', 'n1', 'person', 'p1')",
     false},
    {"a message without its required columns is refused", "",
     "INSERT INTO outgoing_messages (operation_id, created_at, updated_at) VALUES ('a', 0, 0)", true},
    {"a tag row takes its defaults", "",
     "INSERT INTO email_tags (email_id, tag) VALUES ('m1', 'Invoices')", false},
    {"a second row for the same message and tag is refused",
     "INSERT INTO email_tags (email_id, tag) VALUES ('m1', 'Invoices')",
     "INSERT INTO email_tags (email_id, tag, source) VALUES ('m1', 'Invoices', 'user')", true},
};

void PrintTo(const ConstraintCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoreSchemaConstraintTest : public StoreSchemaTest,
                                  public ::testing::WithParamInterface<ConstraintCase>
{};

TEST_P(StoreSchemaConstraintTest, AcceptsOrRefuses)
{
    const ConstraintCase &c = GetParam();
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    ASSERT_EQ(db->exec(c.setup), QString());
    const QString error = db->exec(c.statement);
    if (c.refused)
        EXPECT_TRUE(error.contains(QStringLiteral("constraint failed"))) << error.toStdString();
    else
        EXPECT_EQ(error, QString());
}

INSTANTIATE_TEST_SUITE_P(Schema, StoreSchemaConstraintTest, ::testing::ValuesIn(constraintCases),
                         caseName<ConstraintCase>);

TEST_F(StoreSchemaTest, DeclaresTheDocumentedReferencesWithoutEnforcingThem)
{
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    const QByteArray references =
        "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?) ORDER BY \"from\"";
    EXPECT_EQ(db->rows(references, {QStringLiteral("todo_feedback_reversals")}),
              (QList<QStringList>{{"feedback_id", "todo_feedback", "id", "CASCADE"},
                                  {"reversed_by", "todo_feedback", "id", "CASCADE"}}));
    EXPECT_EQ(db->rows(references, {QStringLiteral("notepad_section_threads")}),
              (QList<QStringList>{{"root_id", "notes", "id", "CASCADE"},
                                  {"section_id", "notepad_sections", "id", "CASCADE"}}));
    // With enforcement off (SQLite's default, kept by the store) a row may
    // point at nothing; the store's own operations keep them consistent.
    EXPECT_EQ(db->exec("INSERT INTO notepad_section_threads VALUES ('missing-note', 'missing-section')"),
              QString());
}

// AUTOINCREMENT never hands out the number of a deleted last row again, which
// keeps the order of events and log entries unambiguous.
TEST_F(StoreSchemaTest, EventAndLogTablesNeverReuseAnIdentifier)
{
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    const struct
    {
        const char *table;
        const char *insert;
    } tables[] = {
        {"tag_feedback", "INSERT INTO tag_feedback (email_id, tag, event) VALUES ('m', 't', 'added')"},
        {"mail_filing_log",
         "INSERT INTO mail_filing_log (from_folder, to_folder, moved_at) VALUES ('inbox', 'folder:x', 0)"},
        {"todo_feedback", "INSERT INTO todo_feedback (email_id, event) VALUES ('m', 'confirmed')"},
        {"comments", "INSERT INTO comments (email_id, text) VALUES ('m', 'note')"},
        {"team_field_overrides",
         "INSERT INTO team_field_overrides (entity_kind, entity_id, field, created_at) "
         "VALUES ('person', 'p', 'name', 0)"},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        ASSERT_EQ(db->exec(QByteArray(t.insert) + ";" + t.insert), QString());
        ASSERT_EQ(db->exec(QByteArray("DELETE FROM ") + t.table + " WHERE id = 2"), QString());
        ASSERT_EQ(db->exec(t.insert), QString());
        EXPECT_EQ(db->value(QByteArray("SELECT max(id) FROM ") + t.table), QStringLiteral("3"));
    }
}

// ---------------------------------------------------------------- clean-up triggers

// Two of everything, so each case can show that the deletion removes the rows
// of the deleted record and only those.
const char cleanupFixture[] = R"sql(
INSERT INTO emails (item_id) VALUES ('m1'), ('m2');
INSERT INTO email_identity_aliases VALUES ('old-m1', 'm1', 0), ('old-m2', 'm2', 0);
INSERT INTO event_email_links (event_id, email_id, created_at, updated_at)
    VALUES ('ev', 'm1', 0, 0), ('ev', 'm2', 0, 0);
INSERT INTO todo_analysis_sources VALUES ('m1', 'hash1'), ('m2', 'hash2');
INSERT INTO todos (id, email_id, note_id) VALUES ('t1', 'm1', 'n1'), ('t2', 'm2', 'n1'), ('t3', 'm2', 'n2');
INSERT INTO todo_emails (todo_id, email_id) VALUES ('t1', 'm2'), ('t2', 'm1'), ('t3', 'm2');
INSERT INTO todo_feedback (todo_id, email_id, event) VALUES ('t1', 'm1', 'confirmed');
INSERT INTO notes (id, week_start, text, position) VALUES ('n1', '2024-01-01', 'a', 0), ('n2', '2024-01-01', 'b', 1);
INSERT INTO people (id) VALUES ('p1'), ('p2');
INSERT INTO grants (id, title) VALUES ('g1', 'One'), ('g2', 'Two');
INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id) VALUES
    ('note-p1', 'note', 'n1', 'person', 'p1'),
    ('todo-p1', 'todo', 't2', 'person', 'p1'),
    ('event-p1', 'event', 'ev', 'person', 'p1'),
    ('note-p2', 'note', 'n2', 'person', 'p2'),
    ('note-m1', 'note', 'n2', 'email', 'm1'),
    ('note-m2', 'note', 'n2', 'email', 'm2'),
    ('todo1-g1', 'todo', 't1', 'grant', 'g1'),
    ('note-t1', 'note', 'n2', 'todo', 't1'),
    ('event-g2', 'event', 'ev', 'grant', 'g2');
)sql";

struct CleanupCase
{
    const char *name;
    const char *deletion;
    const char *survivors; // a query whose rows, joined, must equal `expected`
    const char *expected;
};

const CleanupCase cleanupCases[] = {
    {"message: its identity aliases", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT obsolete_item_id FROM email_identity_aliases ORDER BY 1", "old-m2"},
    {"message: its event links", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT email_id FROM event_email_links ORDER BY 1", "m2"},
    {"message: its task links", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT todo_id || '/' || email_id FROM todo_emails ORDER BY 1", "t1/m2,t3/m2"},
    {"message: its analysed content", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT email_id FROM todo_analysis_sources ORDER BY 1", "m2"},
    {"message: references that target it", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT id FROM entity_references WHERE target_kind = 'email' ORDER BY 1", "note-m2"},
    {"message: its tasks stay", "DELETE FROM emails WHERE item_id = 'm1'",
     "SELECT id FROM todos ORDER BY 1", "t1,t2,t3"},
    {"task: its additional messages", "DELETE FROM todos WHERE id = 't1'",
     "SELECT todo_id || '/' || email_id FROM todo_emails ORDER BY 1", "t2/m1,t3/m2"},
    {"task: references it owns or that target it", "DELETE FROM todos WHERE id = 't1'",
     "SELECT id FROM entity_references WHERE 't1' IN (owner_id, target_id) ORDER BY 1", ""},
    {"task: other references stay", "DELETE FROM todos WHERE id = 't1'",
     "SELECT count(*) FROM entity_references", "7"},
    {"task: its feedback stays", "DELETE FROM todos WHERE id = 't1'",
     "SELECT todo_id FROM todo_feedback", "t1"},
    {"note: references it owns", "DELETE FROM notes WHERE id = 'n2'",
     "SELECT id FROM entity_references WHERE owner_kind = 'note' ORDER BY 1", "note-p1"},
    {"note: tasks pointing at it lose the link", "DELETE FROM notes WHERE id = 'n1'",
     "SELECT id || '=' || ifnull(note_id, 'none') FROM todos ORDER BY 1", "t1=none,t2=none,t3=n2"},
    {"person: references from every kind of owner", "DELETE FROM people WHERE id = 'p1'",
     "SELECT id FROM entity_references WHERE target_kind = 'person' ORDER BY 1", "note-p2"},
    {"grant: references that target it", "DELETE FROM grants WHERE id = 'g1'",
     "SELECT id FROM entity_references WHERE target_kind = 'grant' ORDER BY 1", "event-g2"},
};

void PrintTo(const CleanupCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoreSchemaCleanupTest : public StoreSchemaTest,
                               public ::testing::WithParamInterface<CleanupCase>
{};

TEST_P(StoreSchemaCleanupTest, DeletionRemovesDependentRows)
{
    const CleanupCase &c = GetParam();
    runWholeSchema();
    ASSERT_EQ(db->exec(cleanupFixture), QString());
    ASSERT_EQ(db->exec(c.deletion), QString());
    QStringList values;
    for (const QStringList &row : db->rows(c.survivors))
        values << row.join(QLatin1Char('|'));
    EXPECT_EQ(values.join(QLatin1Char(',')), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Schema, StoreSchemaCleanupTest, ::testing::ValuesIn(cleanupCases),
                         caseName<CleanupCase>);

// ---------------------------------------------------------------- ingestion time

TEST_F(StoreSchemaTest, NewMessagesGetTheirIngestionTimeUnlessGivenOne)
{
    runWholeSchema();
    const double before = double(std::time(nullptr));
    ASSERT_EQ(db->exec("INSERT INTO emails (item_id, date_received) VALUES ('new', 100);"
                       "INSERT INTO emails (item_id, ingested_at) VALUES ('given', 12.5)"),
              QString());
    const double after = double(std::time(nullptr)) + 1;

    const double stamped = db->value("SELECT ingested_at FROM emails WHERE item_id = 'new'").toDouble();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    EXPECT_EQ(db->value("SELECT ingested_at FROM emails WHERE item_id = 'given'"), QStringLiteral("12.5"));

    // Only inserts are stamped.
    ASSERT_EQ(db->exec("UPDATE emails SET ingested_at = NULL WHERE item_id = 'given'"), QString());
    EXPECT_EQ(db->value("SELECT ingested_at FROM emails WHERE item_id = 'given'"), QStringLiteral("NULL"));
}

// ---------------------------------------------------------------- chat attention

class StoreSchemaAttentionTest : public StoreSchemaTest
{
protected:
    void SetUp() override
    {
        StoreSchemaTest::SetUp();
        ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    }

    QList<QStringList> records()
    {
        return db->rows("SELECT kind, target_id, value, hlc, pending, blocked FROM team_chat_attention "
                        "ORDER BY kind, target_id");
    }
};

TEST_F(StoreSchemaAttentionTest, ReadingAMessageWritesOneLowestStampedReadRecord)
{
    ASSERT_EQ(db->exec("INSERT INTO team_chat_reads VALUES ('msg', 1);"
                       "INSERT OR REPLACE INTO team_chat_reads VALUES ('msg', 2)"),
              QString());
    EXPECT_EQ(records(), (QList<QStringList>{{"read", "msg", "1", "0000000000000-0000-read", "1", "0"}}));
    EXPECT_TRUE(randomIdentifier.match(db->value("SELECT op_id FROM team_chat_attention")).hasMatch());
}

TEST_F(StoreSchemaAttentionTest, AReadReceiptNeverOverwritesAnExistingReadRecord)
{
    ASSERT_EQ(db->exec("INSERT INTO team_chat_attention VALUES "
                       "('read', 'msg', 0, '1700000000000-0001-device', 'op', 0, 0)"),
              QString());
    // OR REPLACE on the receipt must not carry over to the record it implies.
    ASSERT_EQ(db->exec("INSERT OR REPLACE INTO team_chat_reads VALUES ('msg', 1)"), QString());
    EXPECT_EQ(records(), (QList<QStringList>{{"read", "msg", "0", "1700000000000-0001-device", "0", "0"}}));
}

TEST_F(StoreSchemaAttentionTest, StarringWritesAPendingSavedRecordStampedNow)
{
    const qint64 before = qint64(std::time(nullptr)) * 1000;
    ASSERT_EQ(db->exec("INSERT INTO team_chat_stars VALUES ('msg', 1)"), QString());
    const qint64 after = (qint64(std::time(nullptr)) + 1) * 1000;

    const auto rows = records();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"saved", "msg", "1"}));
    EXPECT_EQ(rows[0].mid(4), (QStringList{"1", "0"}));
    const QString stamp = rows[0].value(3);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{13}-0000-native$")).match(stamp).hasMatch())
        << stamp.toStdString();
    const qint64 physical = stamp.left(13).toLongLong();
    EXPECT_GE(physical, before);
    EXPECT_LE(physical, after);
    EXPECT_TRUE(randomIdentifier.match(db->value("SELECT op_id FROM team_chat_attention")).hasMatch());
}

TEST_F(StoreSchemaAttentionTest, StarringAfterTheClockWentBackStillWins)
{
    // A record from the future (a device with a clock far ahead) among older ones.
    ASSERT_EQ(db->exec("INSERT INTO team_chat_attention VALUES "
                       "('read', 'old', 1, '1600000000000-0000-other', 'op1', 0, 0),"
                       "('mute', 'channel', 1, '4102444800000-0007-other', 'op2', 0, 0),"
                       "('follow', 'thread', 1, '1700000000000-0003-other', 'op3', 0, 0);"
                       "INSERT INTO team_chat_stars VALUES ('msg', 1)"),
              QString());
    EXPECT_EQ(db->value("SELECT hlc FROM team_chat_attention WHERE kind = 'saved'"),
              QStringLiteral("4102444800001-0000-native"));
}

TEST_F(StoreSchemaAttentionTest, UnstarringLeavesOneSavedRecordSwitchedOffAndPending)
{
    ASSERT_EQ(db->exec("INSERT INTO team_chat_stars VALUES ('msg', 1);"
                       // as if sending had failed and held the record back
                       "UPDATE team_chat_attention SET pending = 0, blocked = 1;"
                       "DELETE FROM team_chat_stars WHERE message_id = 'msg'"),
              QString());
    const auto rows = records();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"saved", "msg", "0"}));
    EXPECT_EQ(rows[0].mid(4), (QStringList{"1", "0"}));
}

TEST_F(StoreSchemaAttentionTest, StarringTwiceStampsTheSecondRecordLater)
{
    ASSERT_EQ(db->exec("INSERT INTO team_chat_stars VALUES ('msg', 1)"), QString());
    const QString first = db->value("SELECT hlc FROM team_chat_attention");
    ASSERT_EQ(db->exec("DELETE FROM team_chat_stars; INSERT INTO team_chat_stars VALUES ('msg', 2)"),
              QString());
    const QString second = db->value("SELECT hlc FROM team_chat_attention");
    EXPECT_GT(second, first);
}

TEST_F(StoreSchemaAttentionTest, AppliedPulledRecordsWriteNothingBack)
{
    ASSERT_EQ(db->exec("INSERT INTO team_sync_meta VALUES ('attention-applying', '1');"
                       "INSERT INTO team_chat_stars VALUES ('starred', 1);"
                       "INSERT INTO team_chat_reads VALUES ('read', 1);"
                       "DELETE FROM team_chat_stars"),
              QString());
    EXPECT_EQ(records(), QList<QStringList>{});
}

// ---------------------------------------------------------------- classifier revisions

struct StoreSchemaRevisionCase
{
    const char *name;
    const char *change;
    bool spamChanges;
    bool actionChanges;
};

const StoreSchemaRevisionCase revisionCases[] = {
    {"spam example added", "INSERT INTO spam_training (item_id, label, text) VALUES ('x', 'ham', 'hi')",
     true, false},
    {"action example added",
     "INSERT INTO action_training (item_id, label, text) VALUES ('x', 'none', 'hi')", false, true},
    {"spam example removed", "DELETE FROM spam_training WHERE item_id = 'a'", true, false},
    {"action example removed", "DELETE FROM action_training WHERE item_id = 'a'", false, true},
    {"spam label changed", "UPDATE spam_training SET label = 'ham'", true, false},
    {"spam text changed", "UPDATE spam_training SET text = 'other'", true, false},
    {"action label changed", "UPDATE action_training SET label = 'none'", false, true},
    {"action text changed", "UPDATE action_training SET text = 'other'", false, true},
    {"spam label set to the same value", "UPDATE spam_training SET label = 'spam'", false, false},
    {"action label and text set to the same values",
     "UPDATE action_training SET label = 'action_required', text = 'body'", false, false},
    {"only the creation time changed", "UPDATE spam_training SET created_at = 99", false, false},
    {"only the embedding snapshot changed",
     "UPDATE action_training SET space_id = 's', dims = 1, vector = x'00000000'", false, false},
    {"a change that matches no example", "DELETE FROM spam_training WHERE item_id = 'absent'", false,
     false},
};

void PrintTo(const StoreSchemaRevisionCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoreSchemaRevisionTest : public StoreSchemaTest,
                                public ::testing::WithParamInterface<StoreSchemaRevisionCase>
{};

TEST_P(StoreSchemaRevisionTest, BumpsOnlyTheClassifierWhoseExamplesDiffer)
{
    const StoreSchemaRevisionCase &c = GetParam();
    ASSERT_EQ(db->exec(StoreSchema::script()), QString());
    ASSERT_EQ(db->exec("INSERT INTO spam_training (item_id, label, text) VALUES ('a', 'spam', 'body');"
                       "INSERT INTO action_training (item_id, label, text) "
                       "VALUES ('a', 'action_required', 'body')"),
              QString());
    const QByteArray revision = "SELECT revision FROM classifier_training_state WHERE kind = ?";
    const QString spam = db->value(revision, {QStringLiteral("spam")});
    const QString action = db->value(revision, {QStringLiteral("action")});

    ASSERT_EQ(db->exec(c.change), QString());

    const QString newSpam = db->value(revision, {QStringLiteral("spam")});
    const QString newAction = db->value(revision, {QStringLiteral("action")});
    EXPECT_EQ(newSpam != spam, c.spamChanges);
    EXPECT_EQ(newAction != action, c.actionChanges);
    EXPECT_TRUE(randomIdentifier.match(newSpam).hasMatch());
    EXPECT_TRUE(randomIdentifier.match(newAction).hasMatch());
}

INSTANTIATE_TEST_SUITE_P(Schema, StoreSchemaRevisionTest, ::testing::ValuesIn(revisionCases),
                         caseName<StoreSchemaRevisionCase>);

} // namespace
