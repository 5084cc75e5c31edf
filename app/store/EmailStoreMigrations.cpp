#include "store/EmailStore.h"

#include "store/StoreColumnAdditions.h"
#include "store/StoreLogging.h"
#include "store/StoreSchema.h"

#include <cmath>
#include <stdexcept>

namespace {

bool columnExists(sqlite3 *db, const StoreColumnAddition &addition)
{
    // Compiling the probe is enough; it is never stepped.
    const QByteArray probe = QByteArray("SELECT ") + addition.column + " FROM " + addition.table
                             + " LIMIT 0";
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, probe.constData(), -1, &statement, nullptr);
    sqlite3_finalize(statement);
    return rc == SQLITE_OK;
}

bool migrationRecorded(sqlite3 *db, const QString &id)
{
    return !EmailStore::query(db, "SELECT 1 FROM app_metadata WHERE key = ? LIMIT 1", {id}).isEmpty();
}

// Numbers the rows of `table` whose `column` is 0 in rowid order, continuing
// after the largest positive value (or from 1).
QByteArray numberingStatement(const char *table, const char *column)
{
    const QByteArray t(table);
    const QByteArray c(column);
    return "UPDATE " + t + " SET " + c + " = numbered.base + numbered.n FROM (SELECT rowid AS rid, "
           "ROW_NUMBER() OVER (ORDER BY rowid) AS n, (SELECT COALESCE(MAX(" + c + "), 0) FROM " + t
           + " WHERE " + c + " > 0) AS base FROM " + t + " WHERE " + c + " = 0) AS numbered "
           "WHERE " + t + ".rowid = numbered.rid;\n";
}

const char teamOutboxFailureIndexes[] = R"sql(
CREATE INDEX IF NOT EXISTS idx_team_outbox_sendable_order
    ON team_outbox(pushed_seq, failed_at, feature, enqueue_order);
CREATE INDEX IF NOT EXISTS idx_team_outbox_entity_failure
    ON team_outbox(feature, entity_id, failed_at, pushed_seq, enqueue_order);
)sql";

// Which record an outbox operation waits for, read from its JSON envelope.
const char teamOutboxDependencies[] = R"sql(
UPDATE team_outbox SET
    is_entity_create = CASE WHEN json_extract(CAST(payload AS TEXT), '$.kind') = 'create' THEN 1 ELSE 0 END,
    dependency_entity_id = CASE
        WHEN json_extract(CAST(payload AS TEXT), '$.entity') = 'chatMessage'
             AND json_extract(CAST(payload AS TEXT), '$.kind') = 'create'
        THEN COALESCE(NULLIF(json_extract(CAST(payload AS TEXT), '$.fields.rootId'), ''),
                      NULLIF(json_extract(CAST(payload AS TEXT), '$.fields.channelId'), ''), '')
        WHEN json_extract(CAST(payload AS TEXT), '$.entity') = 'chatReaction'
        THEN COALESCE(json_extract(CAST(payload AS TEXT), '$.fields.messageId'), '')
        WHEN json_extract(CAST(payload AS TEXT), '$.entity') = 'notepadItem'
             AND json_extract(CAST(payload AS TEXT), '$.kind') = 'create'
        THEN COALESCE(json_extract(CAST(payload AS TEXT), '$.fields.parentId'), '')
        ELSE ''
    END
WHERE json_valid(CAST(payload AS TEXT));
CREATE INDEX IF NOT EXISTS idx_team_outbox_dependency
    ON team_outbox(feature, dependency_entity_id, pushed_seq, enqueue_order);
)sql";

// A baseline revision for every shared note written before revisions existed.
const char teamNoteBaselineRevisions[] = R"sql(
INSERT INTO team_note_revisions
    (op_id, note_id, root_id, author_member_id, kind, hlc, recorded_at,
     previous_text, previous_body, text, body, archived, deleted, is_current)
SELECT 'baseline:' || n.id, n.id,
       CASE WHEN COALESCE(n.parent_id, '') = '' THEN n.id ELSE n.parent_id END,
       COALESCE(n.author_member_id, ''), 'create',
       COALESCE((SELECT MAX(v.hlc) FROM team_note_field_versions v WHERE v.note_id = n.id), ''),
       COALESCE(n.updated_at, 0), NULL, NULL, n.text, NULLIF(n.body, ''),
       COALESCE(n.archived, 0), COALESCE(n.deleted, 0), 1
FROM team_notes n
WHERE COALESCE(n.text, '') <> ''
  AND NOT EXISTS (SELECT 1 FROM team_note_revisions r WHERE r.op_id = 'baseline:' || n.id);
)sql";

const char teamNoteObservationOrderRest[] = R"sql(
UPDATE team_note_member_state SET last_read_observation_order = COALESCE(
    (SELECT MAX(r.observation_order) FROM team_note_revisions r
     WHERE r.root_id = team_note_member_state.root_id
       AND r.hlc <= team_note_member_state.last_read_hlc), 0)
WHERE last_read_observation_order = 0 AND last_read_hlc <> '';
CREATE UNIQUE INDEX IF NOT EXISTS idx_team_note_revisions_observation_order
    ON team_note_revisions(observation_order) WHERE observation_order > 0;
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_item_observation
    ON team_note_revisions(note_id, is_current, observation_order DESC);
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_thread_observation
    ON team_note_revisions(root_id, is_current, observation_order DESC);
)sql";

// The fields each revision set, in fixed order; a "field version" is a
// team_note_field_versions row of the same note and operation.
const char teamNoteProjectionOrder[] = R"sql(
UPDATE team_note_revisions SET application_order = observation_order WHERE application_order = 0;
UPDATE team_note_revisions SET applied_fields = rtrim(
    CASE WHEN kind = 'create' OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'parentId') THEN 'parentId,' ELSE '' END ||
    CASE WHEN kind = 'create' OR previous_text IS NOT text OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'text') THEN 'text,' ELSE '' END ||
    CASE WHEN kind = 'create' OR previous_body IS NOT body OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'body') THEN 'body,' ELSE '' END ||
    CASE WHEN kind = 'create' OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'createdAt') THEN 'createdAt,' ELSE '' END ||
    CASE WHEN EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'updatedAt') THEN 'updatedAt,' ELSE '' END ||
    CASE WHEN kind IN ('create', 'archive', 'restore') OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'archived') THEN 'archived,' ELSE '' END ||
    CASE WHEN kind IN ('create', 'delete') OR EXISTS (SELECT 1 FROM team_note_field_versions v
              WHERE v.note_id = team_note_revisions.note_id AND v.op_id = team_note_revisions.op_id
                AND v.field = 'deleted') THEN 'deleted,' ELSE '' END,
    ',')
WHERE applied_fields = '';
INSERT OR IGNORE INTO team_note_revision_reads (op_id, root_id, member_id, read_at)
SELECT r.op_id, r.root_id, s.member_id, COALESCE(s.read_at, 0)
FROM team_note_member_state s
JOIN team_note_revisions r
  ON r.root_id = s.root_id AND r.observation_order <= s.last_read_observation_order
WHERE s.last_read_observation_order > 0;
CREATE UNIQUE INDEX IF NOT EXISTS idx_team_note_revisions_application_order
    ON team_note_revisions(application_order) WHERE application_order > 0;
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_item_application
    ON team_note_revisions(note_id, is_current, application_order DESC);
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_thread_application
    ON team_note_revisions(root_id, is_current, application_order DESC);
)sql";

const char teamNotePendingArrivalIndexes[] = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS idx_team_note_pending_arrival_order
    ON team_note_pending_mutations(arrival_order) WHERE arrival_order > 0;
CREATE INDEX IF NOT EXISTS idx_team_note_pending_target_arrival
    ON team_note_pending_mutations(note_id, arrival_order, op_id);
)sql";

// Which earlier verdict each "restored" task feedback reversed: the latest
// earlier decision on the same task, when it was a confirm, complete,
// not-a-task or dismiss (a restore from the backlog reverses nothing).
const char todoFeedbackReversals[] = R"sql(
INSERT OR IGNORE INTO todo_feedback_reversals (feedback_id, reversed_by)
SELECT prior.id, restoring.id
FROM todo_feedback restoring
JOIN todo_feedback prior ON prior.id = (
    SELECT p.id FROM todo_feedback p
    WHERE p.todo_id = restoring.todo_id AND p.id < restoring.id
      AND p.event IN ('confirmed', 'completed', 'not_todo', 'dismissed', 'restored', 'moved_to_backlog')
    ORDER BY p.id DESC LIMIT 1)
WHERE restoring.event = 'restored'
  AND restoring.todo_id IS NOT NULL
  AND (restoring.old_value IS NULL OR restoring.old_value <> 'backlog')
  AND prior.event IN ('confirmed', 'completed', 'not_todo', 'dismissed');
)sql";

const char teamChatReadReceipts[] = R"sql(
INSERT OR IGNORE INTO team_chat_reads (message_id, read_at)
SELECT m.id, CAST(strftime('%s', 'now') AS REAL)
FROM team_chat_messages m
JOIN team_sync_meta mark ON mark.key = 'read:' || m.channel_id
WHERE m.seq IS NOT NULL AND m.seq <= CAST(mark.value AS INTEGER);
)sql";

const char teamChatThreadReadReceipts[] = R"sql(
INSERT OR IGNORE INTO team_chat_reads (message_id, read_at)
SELECT m.id, CAST(strftime('%s', 'now') AS REAL)
FROM team_chat_messages m
JOIN team_sync_meta mark ON mark.key = 'read-thread:' || m.thread_root_id
WHERE m.thread_root_id <> '' AND m.seq IS NOT NULL AND m.seq <= CAST(mark.value AS INTEGER);
)sql";

// The locked shape of each embedding space, taken from its earliest valid
// vector; vectors that fit no space lose their space.
const char embeddingSpaceMetadata[] = R"sql(
BEGIN IMMEDIATE;
INSERT OR IGNORE INTO embedding_spaces (space_id, dims, model, created_at, updated_at)
SELECT space_id, dims, model,
       COALESCE(created_at, CAST(strftime('%s', 'now') AS REAL)),
       COALESCE(created_at, CAST(strftime('%s', 'now') AS REAL))
FROM (SELECT space_id, dims, model, created_at,
             ROW_NUMBER() OVER (PARTITION BY space_id ORDER BY COALESCE(created_at, 0), rowid) AS rank
      FROM embeddings
      WHERE space_id <> '' AND dims > 0 AND length(vector) = dims * 4)
WHERE rank = 1;
UPDATE embeddings SET space_id = ''
WHERE space_id <> ''
  AND (dims <= 0 OR length(vector) <> dims * 4
       OR NOT EXISTS (SELECT 1 FROM embedding_spaces s
                      WHERE s.space_id = embeddings.space_id AND s.dims = embeddings.dims));
COMMIT;
)sql";

// The legacy comma-joined grant personnel becomes assignment rows.
const char grantPersonnel[] = R"sql(
BEGIN IMMEDIATE;
WITH RECURSIVE pieces(grant_id, updated_at, person_id, rest) AS (
    SELECT id, updated_at, '', person_ids || ',' FROM grants
    WHERE trim(person_ids, ' ' || char(9, 10, 13)) <> ''
    UNION ALL
    SELECT grant_id, updated_at,
           trim(substr(rest, 1, instr(rest, ',') - 1), ' ' || char(9, 10, 13)),
           substr(rest, instr(rest, ',') + 1)
    FROM pieces WHERE rest <> ''
)
INSERT OR IGNORE INTO grant_person_assignments
    (id, grant_id, person_id, position, salary_group, effort_percent, start_day, end_day,
     created_at, updated_at)
SELECT 'legacy:' || hex(grant_id) || ':' || hex(person_id), grant_id, person_id, '', '',
       NULL, NULL, NULL, COALESCE(updated_at, 0), COALESCE(updated_at, 0)
FROM pieces
WHERE person_id <> ''
  AND NOT EXISTS (SELECT 1 FROM grant_person_assignments a
                  WHERE a.grant_id = pieces.grant_id AND a.person_id = pieces.person_id);
UPDATE grants SET person_ids = '' WHERE trim(person_ids, ' ' || char(9, 10, 13)) <> '';
COMMIT;
)sql";

// The legacy single AI category becomes an AI tag (a user's tombstone for the
// same tag wins); mail stored with a body before the fetch mark existed needs
// no recovery fetch.
const char emailMetadata[] = R"sql(
CREATE INDEX IF NOT EXISTS idx_emails_message_id ON emails(internet_message_id);
CREATE INDEX IF NOT EXISTS idx_emails_quorvex_operation
    ON emails(quorvex_operation_id) WHERE quorvex_operation_id <> '';
INSERT OR IGNORE INTO email_tags (email_id, tag, source, created_at)
SELECT item_id, category, 'ai', updated_at FROM emails WHERE category IS NOT NULL;
UPDATE emails SET category = NULL WHERE category IS NOT NULL;
UPDATE emails SET body_fetched_at = COALESCE(updated_at, 1)
WHERE body <> '' AND body_fetched_at IS NULL;
)sql";

const char normalizeWorkSessions[] = R"sql(
UPDATE work_sessions SET
    ended_at = MAX(started_at, MIN(?,
        COALESCE((SELECT updated_at FROM addon_installations
                  WHERE addon_id = 'work-time' AND enabled = 0), ?),
        COALESCE(CAST(strftime('%s', day || ' 00:00:00', '+1 day', 'utc') AS REAL), started_at))),
    is_day_end = 0,
    updated_at = ?
WHERE ended_at IS NULL
  AND NOT EXISTS (SELECT 1 FROM addon_installations WHERE addon_id = 'work-time' AND enabled = 1)
)sql";

QByteArray pendingNoteArrivalNumbering()
{
    return numberingStatement("team_note_pending_mutations", "arrival_order") + teamNotePendingArrivalIndexes;
}

// Runs a script whose own failure is reported with SQLite's message, or
// `fallback` when SQLite gives none; an open transaction is rolled back.
void execStep(sqlite3 *db, QByteArrayView script, const char *fallback)
{
    try {
        EmailStore::exec(db, script, QString::fromLatin1(fallback));
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            EmailStore::execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

} // namespace

void EmailStore::addMissingColumns(sqlite3 *db)
{
    // Fast path for a database that has them all: probes only, no lock.
    const auto additions = storeColumnAdditions();
    bool anyMissing = false;
    for (const StoreColumnAddition &addition : additions) {
        if (!columnExists(db, addition)) {
            anyMissing = true;
            break;
        }
    }
    if (!anyMissing)
        return;

    // Probe again under the write lock: another connection opening the same
    // older database at the same moment may have added some meanwhile, and
    // adding a column twice fails with "duplicate column name".
    exec(db, "BEGIN IMMEDIATE", QStringLiteral("migration failed"));
    try {
        for (const StoreColumnAddition &addition : additions) {
            if (columnExists(db, addition))
                continue;
            qCDebug(lcStore) << "adding column" << addition.table << addition.column;
            exec(db, addition.statement, QStringLiteral("migration failed"));
        }
        exec(db, "COMMIT", QStringLiteral("migration failed"));
    } catch (...) {
        execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

void EmailStore::ensureTodayAdditiveSchema(sqlite3 *db)
{
    exec(db, "BEGIN IMMEDIATE");
    try {
        sqlite3_stmt *probe = nullptr;
        const int rc = sqlite3_prepare_v2(db, "SELECT ingested_at FROM emails LIMIT 0", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) {
            exec(db, "ALTER TABLE emails ADD COLUMN ingested_at REAL");
            exec(db, "UPDATE emails SET ingested_at = COALESCE(date_received, 0)");
        }
        exec(db, StoreSchema::todaySchema());
        exec(db, "COMMIT");
    } catch (...) {
        execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

void EmailStore::runInitializationMigration(sqlite3 *db, const QString &id,
                                            const std::function<void(sqlite3 *)> &body)
{
    if (migrationRecorded(db, id))
        return;
    const auto failed = [&id](const StoreError &error) {
        return StoreError::sqlite(QStringLiteral("migration ") + id + QStringLiteral(" failed: ")
                                  + error.message());
    };
    try {
        exec(db, "BEGIN IMMEDIATE");
    } catch (const StoreError &error) {
        throw failed(error);
    }
    try {
        // Another connection may have applied it while this one waited for the lock.
        if (!migrationRecorded(db, id)) {
            qCDebug(lcStore) << "running migration" << id;
            body(db);
            run(db, "INSERT INTO app_metadata (key, value) VALUES (?, '1')", {id});
        }
        try {
            exec(db, "COMMIT");
        } catch (const StoreError &error) {
            throw failed(error);
        }
    } catch (...) {
        execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

void EmailStore::runInitializationMigration(sqlite3 *db, const QString &id, QByteArrayView sql)
{
    const QByteArray script = sql.toByteArray();
    runInitializationMigration(db, id, [&id, &script](sqlite3 *connection) {
        try {
            exec(connection, script);
        } catch (const StoreError &error) {
            throw StoreError::sqlite(QStringLiteral("migration ") + id + QStringLiteral(" failed: ")
                                     + error.message());
        }
    });
}

void EmailStore::backfillTeamChannelLifecycleRequirements(sqlite3 *db)
{
    run(db, "UPDATE team_outbox SET requires_channel_lifecycle = 1 "
            "WHERE feature = 'chat' AND requires_channel_lifecycle = 0");
}

void EmailStore::normalizeDisabledWorkSessions(sqlite3 *db, const QDateTime &now)
{
    if (!now.isValid())
        throw std::invalid_argument("Choose a valid date and time.");
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    run(db, normalizeWorkSessions, {seconds, seconds, seconds});
}

void EmailStore::numberPendingNoteArrivals(sqlite3 *db)
{
    const QString fallback = QStringLiteral("could not backfill pending Lab Notepad ordering");
    exec(db, "BEGIN IMMEDIATE", fallback);
    try {
        exec(db, pendingNoteArrivalNumbering(), fallback);
        exec(db, "COMMIT", fallback);
    } catch (...) {
        execIgnoringFailure(db, "ROLLBACK");
        throw;
    }
}

void EmailStore::runMigrations(sqlite3 *db, const QDateTime &now)
{
    const auto sqlMigration = [db](const char *id, QByteArrayView sql) {
        runInitializationMigration(db, QString::fromLatin1(id), sql);
    };
    const auto lifecycleBackfill = [db](const char *id) {
        runInitializationMigration(db, QString::fromLatin1(id), backfillTeamChannelLifecycleRequirements);
    };

    // Indexes on columns older databases receive only from the column additions.
    execStep(db, StoreSchema::columnDependentIndexes(), "migration failed");

    sqlMigration("migration.team-outbox-enqueue-order-v1",
                 numberingStatement("team_outbox", "enqueue_order")
                     + "CREATE INDEX IF NOT EXISTS idx_team_outbox_pending_order "
                       "ON team_outbox(pushed_seq, enqueue_order);");
    sqlMigration("migration.team-outbox-failure-v1", teamOutboxFailureIndexes);
    sqlMigration("migration.team-outbox-dependencies-v1", teamOutboxDependencies);
    // The same backfill under three keys: each later key re-ran it on
    // databases that had recorded the earlier ones.
    lifecycleBackfill("migration.team-outbox-channel-lifecycle-v1");
    lifecycleBackfill("migration.team-outbox-channel-lifecycle-v2");
    lifecycleBackfill("migration.team-outbox-channel-lifecycle-v3");
    sqlMigration("migration.team-note-revisions-v1", teamNoteBaselineRevisions);
    sqlMigration("migration.team-note-observation-order-v1",
                 numberingStatement("team_note_revisions", "observation_order")
                     + teamNoteObservationOrderRest);
    sqlMigration("migration.team-note-projection-order-v1", teamNoteProjectionOrder);
    sqlMigration("migration.team-note-pending-arrival-order-v1", pendingNoteArrivalNumbering());
    sqlMigration("migration.todo-feedback-reversals-v1", todoFeedbackReversals);
    sqlMigration("migration.team-chat-read-receipts-v1", teamChatReadReceipts);
    sqlMigration("migration.team-chat-thread-read-receipts-v1", teamChatThreadReadReceipts);

    // Idempotent steps that run at every full opening.
    execStep(db, "CREATE INDEX IF NOT EXISTS idx_embeddings_space ON embeddings(space_id);",
             "embedding-space index migration failed");
    execStep(db, "CREATE INDEX IF NOT EXISTS idx_emails_conversation ON emails(conversation_id);",
             "conversation index migration failed");
    execStep(db,
             "CREATE INDEX IF NOT EXISTS idx_team_chat_thread "
             "ON team_chat_messages(channel_id, thread_root_id, sent_at);",
             "team-chat thread index migration failed");
    execStep(db,
             "CREATE INDEX IF NOT EXISTS idx_team_chat_page_v2 "
             "ON team_chat_messages(channel_id, thread_root_id, sent_at DESC, id DESC);",
             "team-chat page index migration failed");
    execStep(db,
             "CREATE INDEX IF NOT EXISTS idx_emails_ai_scope ON emails(is_outgoing, date_received, ai_status);"
             "CREATE INDEX IF NOT EXISTS idx_emails_folder_date ON emails(folder, date_received DESC);"
             "CREATE INDEX IF NOT EXISTS idx_emails_triage_date ON emails(triage_status, date_received DESC);",
             "mailbox query index migration failed");
    execStep(db, embeddingSpaceMetadata, "embedding-space metadata migration failed");
    execStep(db, grantPersonnel, "grant personnel migration failed");

    sqlMigration("migration.email-metadata-v1", emailMetadata);
    normalizeDisabledWorkSessions(db, now);
    // Recorded last: a database (or backup) carrying it has been through
    // every step above, which is what restore requires.
    sqlMigration("migration.recovery-schema-v2-collaboration-reliability", "SELECT 1");
}
