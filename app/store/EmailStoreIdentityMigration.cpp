// Carrying a message's local state over to the new item identifier the
// server gave it when it moved the message to another folder.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

using Row = EmailStore::Row;
using Rows = EmailStore::Rows;
using RowCells::cell;

// The larger of the times the body was fetched and the row was written.
double freshness(const Row &row)
{
    return std::max(RowCells::real(row, "body_fetched_at").value_or(0), RowCells::real(row, "updated_at").value_or(0));
}

bool nonEmptyText(const Row &row, const char *column)
{
    return !RowCells::text(row, column).isEmpty();
}

// The new row's non-empty text, else the old row's text, else empty text.
SQLValue preferNewText(const Row &oldRow, const Row &newRow, const char *column)
{
    if (nonEmptyText(newRow, column))
        return RowCells::text(newRow, column);
    return RowCells::optionalText(oldRow, column).value_or(QString());
}

SQLValue mergedConversationCheck(const Row &oldRow, const Row &newRow)
{
    if (nonEmptyText(newRow, "conversation_id"))
        return cell(newRow, "conversation_id_checked_at");
    if (nonEmptyText(oldRow, "conversation_id"))
        return cell(oldRow, "conversation_id_checked_at");
    const double later = std::max(RowCells::real(oldRow, "conversation_id_checked_at").value_or(0),
                                  RowCells::real(newRow, "conversation_id_checked_at").value_or(0));
    return later > 0 ? SQLValue(later) : SQLValue();
}

// Folding used to compare task summaries: trimmed, lower-cased.
QString summaryKey(const Row &row)
{
    return RowCells::text(row, "summary").trimmed().toLower();
}

bool isUntouchedSuggestion(const Row &task)
{
    const QString status = RowCells::text(task, "status");
    return RowCells::integer(task, "user_modified") == 0
        && (status == QLatin1String("open") || status == QLatin1String("backlog"));
}

// The identity of an attachment apart from its server identifier.
struct AttachmentFingerprint
{
    QString normalizedName;
    QString normalizedContentType;
    bool isFile = false;
    std::optional<qint64> size;

    bool operator==(const AttachmentFingerprint &) const = default;
};

size_t qHash(const AttachmentFingerprint &fingerprint, size_t seed = 0) noexcept
{
    return qHashMulti(seed, fingerprint.normalizedName, fingerprint.normalizedContentType, fingerprint.isFile,
                      fingerprint.size.value_or(-1), fingerprint.size.has_value());
}

AttachmentFingerprint fingerprint(const Row &row)
{
    AttachmentFingerprint result;
    result.normalizedName = RowCells::text(row, "name").trimmed().toLower();
    const QStringList pieces = RowCells::text(row, "content_type").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    result.normalizedContentType = pieces.isEmpty() ? QString() : pieces.first().trimmed().toLower();
    result.isFile = RowCells::flag(row, "is_file");
    result.size = cell(row, "size").intValue();
    return result;
}

struct TrainingTable
{
    const char *readNewest;
    const char *deleteBoth;
    const char *insert;
    const char *snapshotVector;
    bool isSpam;
};

// The table name is part of the constant text, never a parameter.
const TrainingTable trainingTables[] = {
    {"SELECT label, text, created_at, space_id, dims, vector FROM spam_training WHERE item_id IN (?1, ?2) "
     "ORDER BY COALESCE(created_at, 0) DESC, CASE WHEN item_id = ?2 THEN 0 ELSE 1 END LIMIT 1",
     "DELETE FROM spam_training WHERE item_id IN (?, ?)",
     "INSERT INTO spam_training (item_id, label, text, created_at, space_id, dims, vector) "
     "VALUES (?, ?, ?, ?, ?, ?, ?)",
     "UPDATE spam_training SET space_id = embeddings.space_id, dims = embeddings.dims, vector = embeddings.vector "
     "FROM embeddings WHERE embeddings.email_id = ?1 AND spam_training.item_id = ?1",
     true},
    {"SELECT label, text, created_at, space_id, dims, vector FROM action_training WHERE item_id IN (?1, ?2) "
     "ORDER BY COALESCE(created_at, 0) DESC, CASE WHEN item_id = ?2 THEN 0 ELSE 1 END LIMIT 1",
     "DELETE FROM action_training WHERE item_id IN (?, ?)",
     "INSERT INTO action_training (item_id, label, text, created_at, space_id, dims, vector) "
     "VALUES (?, ?, ?, ?, ?, ?, ?)",
     "UPDATE action_training SET space_id = embeddings.space_id, dims = embeddings.dims, vector = embeddings.vector "
     "FROM embeddings WHERE embeddings.email_id = ?1 AND action_training.item_id = ?1",
     false},
};

class Migration
{
public:
    Migration(sqlite3 *db, QString from, QString to, Row oldRow, Row newRow, double now)
        : m_db(db), m_from(std::move(from)), m_to(std::move(to)), m_old(std::move(oldRow)),
          m_new(std::move(newRow)), m_now(now)
    {
        chooseSources();
    }

    void run()
    {
        settleTasks();
        mergeRow();
        mergeTags();
        moveAbsences();
        keepNewerEmbedding();
        for (const char *table : {"todos", "todo_feedback", "tag_feedback", "comments"})
            repoint(table);
        moveLinks();
        moveOutgoingReferences();
        recordAlias();
        for (const TrainingTable &table : trainingTables)
            keepNewerTrainingSample(table);
        moveAttachments();
        EmailStore::run(m_db, "DELETE FROM emails WHERE item_id = ?", {m_from});
    }

private:
    void chooseSources()
    {
        const bool oldProcessed = RowCells::text(m_old, "ai_status") == QLatin1String("processed");
        const bool newProcessed = RowCells::text(m_new, "ai_status") == QLatin1String("processed");
        if (oldProcessed != newProcessed)
            m_analysisFromOld = oldProcessed;
        else
            m_analysisFromOld = freshness(m_old) > freshness(m_new);

        const bool oldHasBody = nonEmptyText(m_old, "body");
        if (oldHasBody != nonEmptyText(m_new, "body")) {
            m_bodyFromOld = oldHasBody;
        } else {
            const std::optional<double> oldFetched = RowCells::real(m_old, "body_fetched_at");
            m_bodyFromOld = oldFetched && *oldFetched > RowCells::real(m_new, "body_fetched_at").value_or(0);
        }

        constexpr double never = -std::numeric_limits<double>::infinity();
        m_triageFromOld = !(RowCells::real(m_new, "triage_at").value_or(never)
                            > RowCells::real(m_old, "triage_at").value_or(never));
    }

    const Row &analysisRow() const { return m_analysisFromOld ? m_old : m_new; }
    const Row &bodyRow() const { return m_bodyFromOld ? m_old : m_new; }
    const Row &triageRow() const { return m_triageFromOld ? m_old : m_new; }
    const QString &analysisId() const { return m_analysisFromOld ? m_from : m_to; }
    const QString &secondaryId() const { return m_analysisFromOld ? m_to : m_from; }

    Rows query(QByteArrayView sql, const EmailStore::Parameters &parameters) const
    {
        return EmailStore::query(m_db, sql, parameters);
    }
    void run(QByteArrayView sql, const EmailStore::Parameters &parameters) const
    {
        EmailStore::run(m_db, sql, parameters);
    }

    // Suggestions of the analysis that is not kept are dropped, and so are
    // kept suggestions the user has already turned into a task; tasks the
    // user touched in any way are first marked as the user's and survive.
    void settleTasks()
    {
        for (const QString &id : {m_from, m_to}) {
            run("UPDATE todos SET user_modified = 1 WHERE email_id = ? AND user_modified = 0 AND ("
                "TRIM(COALESCE(note_id, ''), ' ' || char(9, 10, 13)) <> '' "
                "OR EXISTS (SELECT 1 FROM todo_emails WHERE todo_emails.todo_id = todos.id) "
                "OR EXISTS (SELECT 1 FROM comments WHERE comments.todo_id = todos.id) "
                "OR EXISTS (SELECT 1 FROM attachments WHERE attachments.todo_id = todos.id) "
                "OR EXISTS (SELECT 1 FROM todo_feedback WHERE todo_feedback.todo_id = todos.id) "
                "OR EXISTS (SELECT 1 FROM todo_dependencies WHERE todo_dependencies.blocker_id = todos.id "
                "OR todo_dependencies.blocked_id = todos.id) "
                "OR EXISTS (SELECT 1 FROM entity_references WHERE (entity_references.owner_kind = 'todo' "
                "AND entity_references.owner_id = todos.id) OR (entity_references.target_kind = 'todo' "
                "AND entity_references.target_id = todos.id)))",
                {id});
        }

        const Rows tasks = query("SELECT id, email_id, summary, status, user_modified FROM todos "
                                 "WHERE email_id IN (?, ?) ORDER BY rowid",
                                 {m_from, m_to});
        QSet<QString> userSummaries;
        for (const Row &task : tasks) {
            if (RowCells::integer(task, "user_modified") == 1)
                userSummaries.insert(summaryKey(task));
        }
        QStringList doomed;
        for (const Row &task : tasks) {
            const std::optional<QString> id = RowCells::optionalText(task, "id");
            if (!id || !isUntouchedSuggestion(task) || doomed.contains(*id))
                continue;
            const QString owner = RowCells::text(task, "email_id");
            if (owner == secondaryId() || (owner == analysisId() && userSummaries.contains(summaryKey(task))))
                doomed.append(*id);
        }
        if (doomed.isEmpty())
            return;
        for (const QStringList &chunk : SqlLists::chunked(doomed, EmailStore::identifierChunkSize)) {
            const QByteArray list = SqlLists::placeholders(chunk.size());
            EmailStore::Parameters parameters(chunk.cbegin(), chunk.cend());
            run("DELETE FROM todo_dependencies WHERE blocker_id IN (" + list + ") OR blocked_id IN (" + list + ")",
                parameters + parameters);
        }
        for (const QStringList &chunk : SqlLists::chunked(doomed, EmailStore::identifierChunkSize)) {
            run("DELETE FROM todos WHERE id IN (" + SqlLists::placeholders(chunk.size()) + ")",
                EmailStore::Parameters(chunk.cbegin(), chunk.cend()));
        }
    }

    void mergeRow()
    {
        const Row &analysis = analysisRow();
        const Row &body = bodyRow();
        const Row &triage = triageRow();
        const SQLValue flagged = RowCells::integer(m_old, "is_flagged") != 0 ? SQLValue(1) : cell(m_new, "is_flagged");
        const double ingested =
            std::min(RowCells::real(m_old, "ingested_at").value_or(0), RowCells::real(m_new, "ingested_at").value_or(0));
        run("UPDATE emails SET conversation_id = ?, conversation_id_checked_at = ?, internet_message_id = ?, "
            "recipients = ?, body = ?, category = ?, ai_status = ?, ai_error = ?, todo_detection = ?, spam_label = ?, "
            "spam_score = ?, spam_suspected = ?, action_label = ?, action_score = ?, triage_status = ?, "
            "triage_at = ?, body_fetched_at = ?, is_flagged = ?, quorvex_operation_id = ?, ingested_at = ? "
            "WHERE item_id = ?",
            {preferNewText(m_old, m_new, "conversation_id"), mergedConversationCheck(m_old, m_new),
             preferNewText(m_old, m_new, "internet_message_id"), cell(body, "recipients"), cell(body, "body"),
             cell(analysis, "category"), cell(analysis, "ai_status"), cell(analysis, "ai_error"),
             cell(analysis, "todo_detection"), cell(analysis, "spam_label"), cell(analysis, "spam_score"),
             cell(analysis, "spam_suspected"), cell(analysis, "action_label"), cell(analysis, "action_score"),
             cell(triage, "triage_status"), cell(triage, "triage_at"), cell(body, "body_fetched_at"), flagged,
             preferNewText(m_old, m_new, "quorvex_operation_id"), ingested, m_to});
    }

    // The kept analysis brings its own tags; the user's decisions of both
    // messages are then replayed oldest first, so the latest decision for a
    // tag wins (the new message's at equal times) and tombstones survive.
    void mergeTags()
    {
        const Rows decisions =
            query("SELECT tag, source, confidence, strength, reason, created_at FROM email_tags "
                  "WHERE email_id IN (?1, ?2) AND source IN ('user', 'removed') "
                  "ORDER BY COALESCE(created_at, 0), CASE WHEN email_id = ?1 THEN 0 ELSE 1 END, rowid",
                  {m_from, m_to});
        run("DELETE FROM email_tags WHERE email_id = ?", {secondaryId()});
        if (m_analysisFromOld)
            run("UPDATE email_tags SET email_id = ? WHERE email_id = ?", {m_to, m_from});
        for (const Row &decision : decisions) {
            const std::optional<QString> tag = RowCells::optionalText(decision, "tag");
            if (!tag)
                continue;
            run("DELETE FROM email_tags WHERE email_id = ? AND tag COLLATE NOCASE = ?", {m_to, *tag});
            const SQLValue createdAt = cell(decision, "created_at");
            run("INSERT INTO email_tags (email_id, tag, source, confidence, strength, reason, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {m_to, *tag, RowCells::optionalText(decision, "source").value_or(QStringLiteral("user")),
                 cell(decision, "confidence"), cell(decision, "strength"), cell(decision, "reason"),
                 createdAt.isNull() ? SQLValue(m_now) : createdAt});
        }
    }

    void moveAbsences()
    {
        run("UPDATE OR IGNORE absences SET email_id = ? WHERE email_id = ?", {m_to, m_from});
        run("DELETE FROM absences WHERE email_id = ?", {m_from});
    }

    void keepNewerEmbedding()
    {
        const Rows newest = query("SELECT space_id, model, dims, vector, created_at FROM embeddings "
                                  "WHERE email_id IN (?1, ?2) "
                                  "ORDER BY COALESCE(created_at, 0) DESC, CASE WHEN email_id = ?2 THEN 0 ELSE 1 END "
                                  "LIMIT 1",
                                  {m_from, m_to});
        run("DELETE FROM embeddings WHERE email_id IN (?, ?)", {m_from, m_to});
        if (newest.isEmpty())
            return;
        const Row &row = newest.first();
        const SQLValue createdAt = cell(row, "created_at");
        run("INSERT INTO embeddings (email_id, space_id, model, dims, vector, created_at) VALUES (?, ?, ?, ?, ?, ?)",
            {m_to, cell(row, "space_id"), cell(row, "model"), cell(row, "dims"), cell(row, "vector"),
             createdAt.isNull() ? SQLValue(m_now) : createdAt});
    }

    void repoint(const char *table)
    {
        // Only the four constant table names of run() reach here.
        const QByteArray sql = QByteArray("UPDATE ") + table + " SET email_id = ? WHERE email_id = ?";
        run(sql, {m_to, m_from});
    }

    void moveLinks()
    {
        run("INSERT OR IGNORE INTO todo_emails (todo_id, email_id, role, source, created_at) "
            "SELECT todo_id, ?1, role, source, created_at FROM todo_emails WHERE email_id = ?2",
            {m_to, m_from});
        run("DELETE FROM todo_emails WHERE email_id = ?", {m_from});

        run("INSERT OR IGNORE INTO todo_analysis_sources (email_id, content_hash) "
            "SELECT ?1, content_hash FROM todo_analysis_sources WHERE email_id = ?2",
            {m_to, m_from});
        run("DELETE FROM todo_analysis_sources WHERE email_id = ?", {m_from});

        // Where both messages link the same event, the newer event fields win
        // (the old link's at equal times) and the link spans both lifetimes.
        run("INSERT INTO event_email_links (event_id, email_id, event_title, event_start, event_end, "
            "event_is_all_day, created_at, updated_at) "
            "SELECT event_id, ?1, event_title, event_start, event_end, event_is_all_day, created_at, updated_at "
            "FROM event_email_links WHERE email_id = ?2 "
            "ON CONFLICT(event_id, email_id) DO UPDATE SET "
            "event_title = CASE WHEN excluded.updated_at >= event_email_links.updated_at "
            "THEN excluded.event_title ELSE event_email_links.event_title END, "
            "event_start = CASE WHEN excluded.updated_at >= event_email_links.updated_at "
            "THEN excluded.event_start ELSE event_email_links.event_start END, "
            "event_end = CASE WHEN excluded.updated_at >= event_email_links.updated_at "
            "THEN excluded.event_end ELSE event_email_links.event_end END, "
            "event_is_all_day = CASE WHEN excluded.updated_at >= event_email_links.updated_at "
            "THEN excluded.event_is_all_day ELSE event_email_links.event_is_all_day END, "
            "created_at = MIN(event_email_links.created_at, excluded.created_at), "
            "updated_at = MAX(event_email_links.updated_at, excluded.updated_at)",
            {m_to, m_from});
        run("DELETE FROM event_email_links WHERE email_id = ?", {m_from});

        run("UPDATE OR IGNORE entity_references SET target_id = ? WHERE target_kind = 'email' AND target_id = ?",
            {m_to, m_from});
        run("DELETE FROM entity_references WHERE target_kind = 'email' AND target_id = ?", {m_from});
    }

    void moveOutgoingReferences()
    {
        run("UPDATE outgoing_messages SET reference_item_id = ?, reference_change_key = ? "
            "WHERE reference_item_id = ?",
            {m_to, RowCells::text(m_new, "change_key"), m_from});
        run("UPDATE outgoing_messages SET sent_item_id = ? WHERE sent_item_id = ?", {m_to, m_from});
    }

    // Aliases that led to the old identifier now lead to the new one, so a
    // chain of moves always resolves to the newest row.
    void recordAlias()
    {
        run("UPDATE email_identity_aliases SET current_item_id = ?, migrated_at = ? WHERE current_item_id = ?",
            {m_to, m_now, m_from});
        run("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) VALUES (?, ?, ?) "
            "ON CONFLICT(obsolete_item_id) DO UPDATE SET current_item_id = excluded.current_item_id, "
            "migrated_at = excluded.migrated_at",
            {m_from, m_to, m_now});
    }

    void keepNewerTrainingSample(const TrainingTable &table)
    {
        const Rows newest = query(table.readNewest, {m_from, m_to});
        run(table.deleteBoth, {m_from, m_to});
        if (newest.isEmpty())
            return;
        const Row &sample = newest.first();
        const SQLValue createdAt = cell(sample, "created_at");
        const QString label = RowCells::text(sample, "label");
        run(table.insert, {m_to, label, RowCells::text(sample, "text"),
                           createdAt.isNull() ? SQLValue(m_now) : createdAt, cell(sample, "space_id"),
                           cell(sample, "dims"), cell(sample, "vector")});
        run(table.snapshotVector, {m_to});
        if (table.isSpam) {
            run("UPDATE emails SET spam_label = ? WHERE item_id = ?", {cell(sample, "label"), m_to});
        } else {
            run("UPDATE emails SET action_label = ?, action_score = ? WHERE item_id = ?",
                {label, label == QLatin1String("action_required") ? 1.0 : 0.0, m_to});
        }
    }

    void moveAttachments()
    {
        const std::optional<QString> newChangeKey = RowCells::optionalText(m_new, "change_key");
        const bool newIndexCurrent =
            newChangeKey
            && !query("SELECT 1 FROM mail_attachment_index WHERE email_id = ? AND change_key = ?", {m_to, *newChangeKey})
                    .isEmpty();
        if (newIndexCurrent) {
            // The new list is current: only the user's filing of a file is
            // carried over, and only where old and new pair up one to one.
            const Rows rows = query("SELECT id, email_id, name, content_type, is_file, size, local_folder_id "
                                    "FROM mail_attachments WHERE email_id IN (?, ?)",
                                    {m_from, m_to});
            QHash<AttachmentFingerprint, Rows> oldRows;
            QHash<AttachmentFingerprint, Rows> newRows;
            for (const Row &row : rows)
                (RowCells::text(row, "email_id") == m_from ? oldRows : newRows)[fingerprint(row)].append(row);
            for (auto it = oldRows.cbegin(); it != oldRows.cend(); ++it) {
                const Rows partners = newRows.value(it.key());
                if (it.value().size() != 1 || partners.size() != 1)
                    continue;
                const std::optional<QString> folder = RowCells::optionalText(it.value().first(), "local_folder_id");
                const std::optional<QString> partner = RowCells::optionalText(partners.first(), "id");
                if (folder && partner) {
                    run("UPDATE mail_attachments SET local_folder_id = COALESCE(local_folder_id, ?) "
                        "WHERE id = ? AND email_id = ?",
                        {*folder, *partner, m_to});
                }
            }
            run("DELETE FROM mail_attachments WHERE email_id = ?", {m_from});
            run("DELETE FROM mail_attachment_index WHERE email_id = ?", {m_from});
        } else {
            // The old rows stand in until the new revision's list is fetched.
            run("DELETE FROM mail_attachments WHERE email_id = ?", {m_to});
            run("UPDATE mail_attachments SET email_id = ? WHERE email_id = ?", {m_to, m_from});
            run("DELETE FROM mail_attachment_index WHERE email_id IN (?, ?)", {m_from, m_to});
        }
        if (RowCells::integer(m_new, "has_attachments") != 1) {
            run("DELETE FROM mail_attachments WHERE email_id = ?", {m_to});
            run("DELETE FROM mail_attachment_index WHERE email_id = ?", {m_to});
        }
    }

    sqlite3 *m_db;
    QString m_from;
    QString m_to;
    Row m_old;
    Row m_new;
    double m_now;
    bool m_analysisFromOld = false;
    bool m_bodyFromOld = false;
    bool m_triageFromOld = true;
};

} // namespace

void EmailStore::migrateEmailIdentity(const QString &from, const QString &to)
{
    std::lock_guard lock(m_mutex);
    if (from == to)
        return;
    const Rows oldRows = query("SELECT * FROM emails WHERE item_id = ?", {from});
    const Rows newRows = query("SELECT * FROM emails WHERE item_id = ?", {to});
    if (oldRows.isEmpty() || newRows.isEmpty())
        return;
    Migration(m_db.get(), from, to, oldRows.first(), newRows.first(), Json::secondsSince1970(m_clock->now())).run();
}
