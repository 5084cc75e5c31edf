#include "store/StoreSchema.h"

#include "store/StoreSchemaGroups.h"

namespace StoreSchema {

QByteArray script()
{
    QByteArray text("PRAGMA journal_mode=WAL;\n");
    for (const char *group : {Groups::mailTables, Groups::taskTables, Groups::collaborationTables,
                              Groups::recordTables, Groups::workspaceTables,
                              Groups::learningTables}) {
        text += group;
    }
    return text;
}

QByteArray cleanupTodoNoteLinksTrigger()
{
    return QByteArrayLiteral(R"sql(
CREATE TRIGGER IF NOT EXISTS cleanup_todo_note_links
AFTER DELETE ON notes
BEGIN
    UPDATE todos SET note_id = NULL WHERE note_id = OLD.id;
END;
)sql");
}

QByteArray columnDependentIndexes()
{
    // `arrival_order` came to team_note_pending_mutations after the table did.
    return QByteArrayLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_team_note_pending_arrival
    ON team_note_pending_mutations(note_id, arrival_order, op_id);
)sql");
}

QByteArray todaySchema()
{
    // The ingestion time comes from SQLite's own clock so that every writer,
    // whatever it binds, stamps a new row the same way. julianday keeps the
    // fractions of a second.
    return QByteArrayLiteral(R"sql(
CREATE TABLE IF NOT EXISTS today_dismissed_todos (
    day TEXT NOT NULL,
    todo_id TEXT NOT NULL,
    PRIMARY KEY (day, todo_id)
);
CREATE TABLE IF NOT EXISTS today_pending_task_schedules (
    todo_id TEXT PRIMARY KEY,
    event_id TEXT NOT NULL,
    payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_emails_ingested ON emails(ingested_at);
CREATE TRIGGER IF NOT EXISTS email_ingestion_timestamp
AFTER INSERT ON emails
WHEN NEW.ingested_at IS NULL
BEGIN
    UPDATE emails SET ingested_at = (julianday('now') - 2440587.5) * 86400.0
    WHERE rowid = NEW.rowid;
END;
)sql");
}

} // namespace StoreSchema
