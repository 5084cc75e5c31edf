// The private notebook: notes, their threads and the week summaries.
#include "store/EmailStore.h"

#include "store/SqlLists.h"
#include "store/TaskRowValues.h"

#include <QSet>

using namespace TaskRowValues;

namespace {

// Every note query reads these columns of `notes AS n`.
#define NOTE_COLUMNS                                                                                                   \
    "n.id AS id, n.parent_id AS parent_id, n.week_start AS week_start, n.day AS day, n.text AS text, "                \
    "n.body AS body, n.position AS position, n.collapsed AS collapsed, n.status AS status, "                          \
    "n.archived AS archived, n.created_at AS created_at, n.updated_at AS updated_at"

// Unresolved: open or a question, not archived, with text.
#define OPEN_NOTE_CONDITION "n.status IN ('open', 'question') AND n.archived = 0 AND TRIM(n.text) <> ''"

// LIKE's wildcards and its escape character taken literally.
QString likeContaining(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

SQLValue secondsOrNull(const QDateTime &time)
{
    return time.isValid() ? SQLValue(seconds(time)) : SQLValue::null();
}

} // namespace

NoteItem EmailStore::noteItem(const Row &row)
{
    NoteItem note;
    note.id = RowCells::text(row, "id");
    note.parentId = RowCells::optionalText(row, "parent_id");
    note.weekStart = RowCells::text(row, "week_start");
    note.day = RowCells::optionalText(row, "day");
    note.text = RowCells::text(row, "text");
    note.position = number(row, "position");
    note.collapsed = RowCells::flag(row, "collapsed");
    note.status = enumValue(row, "status", NoteStatus::plain);
    note.body = RowCells::optionalText(row, "body");
    note.isArchived = RowCells::flag(row, "archived");
    const std::optional<double> created = RowCells::real(row, "created_at");
    note.createdAt = Json::fromSecondsSince1970(created.value_or(0.0));
    note.updatedAt = Json::fromSecondsSince1970(RowCells::real(row, "updated_at").value_or(created.value_or(0.0)));
    return note;
}

std::optional<NoteItem> EmailStore::note(const QString &id)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT " NOTE_COLUMNS " FROM notes n WHERE n.id = ?", {id});
    if (rows.isEmpty())
        return std::nullopt;
    return noteItem(rows.first());
}

QList<NoteItem> EmailStore::notes(const QString &weekStart)
{
    std::lock_guard lock(m_mutex);
    QList<NoteItem> result;
    for (const Row &row : query("SELECT " NOTE_COLUMNS " FROM notes n WHERE n.week_start = ? ORDER BY n.position",
                                {weekStart}))
        result.append(noteItem(row));
    return result;
}

QList<NoteItem> EmailStore::allNotes()
{
    std::lock_guard lock(m_mutex);
    QList<NoteItem> result;
    for (const Row &row :
         query("SELECT " NOTE_COLUMNS " FROM notes n ORDER BY COALESCE(n.updated_at, n.created_at) DESC, n.position"))
        result.append(noteItem(row));
    return result;
}

QList<NoteItem> EmailStore::noteThreadEntries(const QString &rootID)
{
    std::lock_guard lock(m_mutex);
    // UNION collects each note once, so a cycle of parent links ends the
    // walk; the root is left out even when a cycle leads back to it.
    QList<NoteItem> result;
    for (const Row &row : query("WITH RECURSIVE thread(id) AS ("
                                " SELECT id FROM notes WHERE parent_id = ?"
                                " UNION SELECT c.id FROM notes c JOIN thread t ON c.parent_id = t.id) "
                                "SELECT " NOTE_COLUMNS " FROM notes n JOIN thread USING (id) WHERE n.id <> ? "
                                "ORDER BY n.created_at, n.id",
                                {rootID, rootID}))
        result.append(noteItem(row));
    return result;
}

QList<NoteItem> EmailStore::notesMatching(const QString &text, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const QString pattern = likeContaining(text);
    QList<NoteItem> result;
    for (const Row &row : query("SELECT " NOTE_COLUMNS " FROM notes n "
                                "WHERE n.text LIKE ? ESCAPE '\\' OR COALESCE(n.body, '') LIKE ? ESCAPE '\\' "
                                "ORDER BY n.week_start DESC, n.position LIMIT ?",
                                {pattern, pattern, limit}))
        result.append(noteItem(row));
    return result;
}

QList<NoteItem> EmailStore::openNotes(const std::optional<QString> &before, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = before
        ? query("SELECT " NOTE_COLUMNS " FROM notes n WHERE " OPEN_NOTE_CONDITION " AND n.week_start < ? "
                "ORDER BY n.week_start, COALESCE(n.day, n.week_start), n.position LIMIT ?",
                {*before, limit})
        : query("SELECT " NOTE_COLUMNS " FROM notes n WHERE " OPEN_NOTE_CONDITION " "
                "ORDER BY n.week_start, COALESCE(n.day, n.week_start), n.position LIMIT ?",
                {limit});
    QList<NoteItem> result;
    for (const Row &row : rows)
        result.append(noteItem(row));
    return result;
}

qint64 EmailStore::openNoteCount()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT COUNT(*) AS n FROM notes n WHERE " OPEN_NOTE_CONDITION);
    return rows.isEmpty() ? 0 : RowCells::integer(rows.first(), "n");
}

EmailStore::NoteWeekActivity EmailStore::noteWeekActivity(const QString &weekStart)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT COUNT(*) AS written, "
                            "COALESCE(SUM(n.status IN ('open', 'question') AND n.archived = 0), 0) AS open "
                            "FROM notes n WHERE n.week_start = ? AND TRIM(n.text) <> ''",
                            {weekStart});
    if (rows.isEmpty())
        return {};
    return {RowCells::integer(rows.first(), "written"), RowCells::integer(rows.first(), "open")};
}

QList<NoteItem> EmailStore::notesReferencing(EntityReferenceTargetKind targetKind, const QString &targetId,
                                             qint64 limit)
{
    std::lock_guard lock(m_mutex);
    QList<NoteItem> result;
    for (const Row &row : query("SELECT " NOTE_COLUMNS " FROM notes n "
                                "JOIN entity_references r ON r.owner_kind = 'note' AND r.owner_id = n.id "
                                "WHERE r.target_kind = ? AND r.target_id = ? "
                                "ORDER BY COALESCE(n.day, n.week_start) DESC, n.position LIMIT ?",
                                {toRaw(targetKind), targetId, limit}))
        result.append(noteItem(row));
    return result;
}

QHash<QString, qint64> EmailStore::noteCountsByDay(const QString &fromDay, const QString &toDay)
{
    std::lock_guard lock(m_mutex);
    QHash<QString, qint64> counts;
    for (const Row &row : query("SELECT day, COUNT(*) AS n FROM notes "
                                "WHERE day IS NOT NULL AND day >= ? AND day <= ? GROUP BY day",
                                {fromDay, toDay})) {
        if (const std::optional<QString> day = RowCells::optionalText(row, "day"))
            counts.insert(*day, RowCells::integer(row, "n"));
    }
    return counts;
}

std::optional<QString> EmailStore::noteWeekSummary(const QString &weekStart)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT text FROM note_week_summaries WHERE week_start = ?", {weekStart});
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::optionalText(rows.first(), "text");
}

void EmailStore::saveNoteRow(const NoteItem &note, double updatedAt)
{
    run("INSERT INTO notes (id, parent_id, week_start, day, text, body, position, collapsed, status, archived, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET parent_id = excluded.parent_id, week_start = excluded.week_start, "
        "day = excluded.day, text = excluded.text, body = excluded.body, position = excluded.position, "
        "collapsed = excluded.collapsed, status = excluded.status, archived = excluded.archived, "
        "updated_at = excluded.updated_at",
        {note.id, note.parentId, note.weekStart, note.day, note.text, note.body, note.position, note.collapsed,
         toRaw(note.status), note.isArchived, secondsOrNull(note.createdAt), updatedAt});
}

void EmailStore::saveNote(const NoteItem &note)
{
    std::lock_guard lock(m_mutex);
    saveNoteRow(note, seconds(m_clock->now()));
}

EmailStore::QuickCaptureResult EmailStore::appendQuickCaptureNote(const QString &id, const QString &text,
                                                                   const QString &weekStart, const QString &day,
                                                                   const std::optional<QString> &targetThreadID,
                                                                   const QDateTime &createdAt)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        std::optional<NoteItem> thread;
        if (targetThreadID) {
            thread = note(*targetThreadID);
            if (!thread || thread->parentId || thread->isArchived)
                throw StoreError::noteThreadUnavailable();
        }
        const Rows last = thread
            ? query("SELECT COALESCE(MAX(position), 0) + 1 AS next FROM notes WHERE parent_id = ?", {thread->id})
            : query("SELECT COALESCE(MAX(position), 0) + 1 AS next FROM notes WHERE parent_id IS NULL AND day = ?",
                    {day});

        NoteItem captured;
        captured.id = id;
        captured.parentId = thread ? std::optional<QString>(thread->id) : std::nullopt;
        captured.weekStart = weekStart;
        captured.day = day;
        captured.text = text;
        captured.position = last.isEmpty() ? 1.0 : RowCells::real(last.first(), "next").value_or(1.0);
        captured.createdAt = createdAt;
        captured.updatedAt = createdAt;
        saveNoteRow(captured, seconds(m_clock->now()));
        return QuickCaptureResult{captured, thread.value_or(captured)};
    });
}

void EmailStore::setNoteStatus(const QString &id, NoteStatus status)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE notes SET status = ?, updated_at = ? WHERE id = ?", {toRaw(status), seconds(m_clock->now()), id});
}

void EmailStore::setNotesArchived(const QStringList &ids, bool archived)
{
    std::lock_guard lock(m_mutex);
    for (const QStringList &chunk : SqlLists::chunked(ids, noteIdChunkSize)) {
        Parameters parameters{archived};
        for (const QString &id : chunk)
            parameters.append(id);
        run("UPDATE notes SET archived = ? WHERE id IN (" + SqlLists::placeholders(chunk.size()) + ")", parameters);
    }
}

void EmailStore::deleteNotes(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        // The triggers drop the references the notes own and unlink their tasks.
        for (const QStringList &chunk : SqlLists::chunked(noteDescendantIDs(ids), noteIdChunkSize)) {
            Parameters parameters;
            for (const QString &id : chunk)
                parameters.append(id);
            run("DELETE FROM notes WHERE id IN (" + SqlLists::placeholders(chunk.size()) + ")", parameters);
        }
    });
}

QStringList EmailStore::noteDescendantIDs(const QStringList &rootIDs)
{
    QStringList distinctRoots = rootIDs;
    distinctRoots.removeDuplicates();
    QSet<QString> seen;
    QStringList collected;
    for (const QStringList &chunk : SqlLists::chunked(distinctRoots, noteIdChunkSize)) {
        Parameters parameters;
        for (const QString &id : chunk)
            parameters.append(id);
        // The seed comes from the table: a root that does not exist brings no
        // children. UNION ends a cycle of parent links.
        const QByteArray sql = "WITH RECURSIVE tree(id) AS (SELECT id FROM notes WHERE id IN ("
            + SqlLists::placeholders(chunk.size())
            + ") UNION SELECT n.id FROM notes n JOIN tree t ON n.parent_id = t.id) SELECT id FROM tree";
        for (const Row &row : query(sql, parameters)) {
            const std::optional<QString> id = RowCells::optionalText(row, "id");
            if (id && !seen.contains(*id)) {
                seen.insert(*id);
                collected.append(*id);
            }
        }
    }
    return collected;
}
