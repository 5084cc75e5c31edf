// Positions in the lab server's operation log kept in team_sync_meta: the
// pull cursor, the log epoch, the replay bookkeeping, and the server rewind.
#include "store/EmailStore.h"

#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

namespace {

const QString logEpochKey = QStringLiteral("log-epoch");
const QString selfMemberKey = QStringLiteral("self-member-id");
const QString replayOriginKey = QStringLiteral("team-replay-origin-cursor");
const QString peopleTargetKey = QStringLiteral("team-people-rebuild-target");
const QString projectsTargetKey = QStringLiteral("team-projects-rebuild-target");
const QString notepadTargetKey = QStringLiteral("team-notepad-rebuild-target");
const QString tasksTargetKey = QStringLiteral("team-tasks-rebuild-target");
const QString labLinksTargetKey = QStringLiteral("team-lab-links-rebuild-target");
const QString notifyFloorKey = QStringLiteral("chat-mutations-v1-notify-floor");
const QString assignmentHistoryFloorKey = QStringLiteral("team-tasks-assignment-history-floor");

// Strict decimal: an optional sign, then ASCII digits only, within 64 bits.
std::optional<qint64> parseDecimal(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The mirror tables of each feature, emptied in this order (children first).
struct FeatureMirror
{
    const char *feature;
    QList<QByteArray> deletions;
};

const QList<FeatureMirror> &featureMirrors()
{
    static const QList<FeatureMirror> mirrors = {
        {"chat",
         {"DELETE FROM team_chat_pending_mutations", "DELETE FROM team_chat_reactions",
          "DELETE FROM team_chat_messages", "DELETE FROM team_channels"}},
        {"people",
         {"DELETE FROM team_person_field_versions", "DELETE FROM team_people",
          "DELETE FROM team_person_group_members", "DELETE FROM team_person_groups"}},
        {"projects", {"DELETE FROM team_project_field_versions", "DELETE FROM team_projects"}},
        // Revisions are the notepad's history and stay; they only stop being
        // current until the replay brings their notes back.
        {"notepad",
         {"UPDATE team_note_revisions SET is_current = 0 WHERE is_current = 1",
          "DELETE FROM team_note_pending_mutations", "DELETE FROM team_note_field_versions",
          "DELETE FROM team_notes"}},
        {"labLinks",
         {"DELETE FROM team_lab_link_operations", "DELETE FROM team_lab_link_field_versions",
          "DELETE FROM team_lab_links"}},
        {"tasks",
         {"DELETE FROM team_task_workflow_operations", "DELETE FROM team_task_operations",
          "DELETE FROM team_task_field_versions", "DELETE FROM team_tasks"}},
    };
    return mirrors;
}

} // namespace

std::optional<qint64> EmailStore::teamStoredPosition(const QString &key)
{
    const Rows rows = query("SELECT value FROM team_sync_meta WHERE key = ?", {key});
    if (rows.isEmpty())
        return std::nullopt;
    const std::optional<QString> text = RowCells::optionalText(rows.first(), "value");
    if (!text)
        return std::nullopt;
    return parseDecimal(*text);
}

void EmailStore::teamSetMeta(const QString &key, const QString &value)
{
    run("INSERT INTO team_sync_meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {key, value});
}

void EmailStore::teamDeleteMeta(const QString &key)
{
    run("DELETE FROM team_sync_meta WHERE key = ?", {key});
}

void EmailStore::teamRecordPosition(const QString &key, qint64 position)
{
    if (position <= 0)
        return;
    const std::optional<qint64> stored = teamStoredPosition(key);
    if (stored && *stored >= position)
        return;
    teamSetMeta(key, QString::number(position));
}

void EmailStore::teamRecordNotifyFloor(qint64 position)
{
    const std::optional<qint64> stored = teamStoredPosition(notifyFloorKey);
    if (stored && *stored >= position)
        return;
    teamSetMeta(notifyFloorKey, QString::number(position));
}

void EmailStore::teamFinishPosition(const QString &key, qint64 cursor, qint64 head)
{
    std::lock_guard lock(m_mutex);
    const std::optional<qint64> position = teamStoredPosition(key);
    // Done once the pull reached the position, or the end of a log that
    // ends earlier.
    if (position && cursor >= std::min(head, *position))
        teamDeleteMeta(key);
}

qint64 EmailStore::teamCursor()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0);
}

std::optional<QString> EmailStore::teamLogEpoch(const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    return teamLogEpoch(m_db.get(), workspaceID);
}

std::optional<QString> EmailStore::teamLogEpoch(sqlite3 *db, const QString &workspaceID)
{
    const Rows rows = query(db, "SELECT value FROM team_sync_meta WHERE key = ?", {logEpochKey});
    const std::optional<QString> stored = rows.isEmpty() ? std::nullopt : RowCells::optionalText(rows.first(), "value");
    const QString prefix = workspaceID + QLatin1Char(':');
    if (!stored || !stored->startsWith(prefix) || stored->size() == prefix.size())
        return std::nullopt;
    return stored->mid(prefix.size());
}

void EmailStore::teamSetLogEpoch(const QString &epoch, const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    teamSetMeta(logEpochKey, workspaceID + QLatin1Char(':') + epoch);
}

void EmailStore::teamRecordSelfMemberID(const QString &memberID)
{
    std::lock_guard lock(m_mutex);
    if (!memberID.isEmpty())
        teamSetMeta(selfMemberKey, memberID);
}

void EmailStore::teamRecordReplayOrigin(qint64 position)
{
    teamRecordPosition(replayOriginKey, position);
}

void EmailStore::teamRecordPeopleReplayTarget(qint64 position)
{
    teamRecordPosition(peopleTargetKey, position);
}

void EmailStore::teamRecordProjectsReplayTarget(qint64 position)
{
    teamRecordPosition(projectsTargetKey, position);
}

void EmailStore::teamRecordNotepadReplayTarget(qint64 position)
{
    teamRecordPosition(notepadTargetKey, position);
}

void EmailStore::teamRecordTasksReplayTarget(qint64 position)
{
    teamRecordPosition(tasksTargetKey, position);
}

void EmailStore::teamRecordLabLinksReplayTarget(qint64 position)
{
    teamRecordPosition(labLinksTargetKey, position);
}

std::optional<qint64> EmailStore::teamReplayOriginCursor()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(replayOriginKey);
}

std::optional<qint64> EmailStore::teamPeopleReplayTarget()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(peopleTargetKey);
}

std::optional<qint64> EmailStore::teamProjectsReplayTarget()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(projectsTargetKey);
}

std::optional<qint64> EmailStore::teamNotepadReplayTarget()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(notepadTargetKey);
}

std::optional<qint64> EmailStore::teamTasksReplayTarget()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(tasksTargetKey);
}

std::optional<qint64> EmailStore::teamLabLinksReplayTarget()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(labLinksTargetKey);
}

std::optional<qint64> EmailStore::teamMessageMutationReplayFloor()
{
    std::lock_guard lock(m_mutex);
    return teamStoredPosition(notifyFloorKey);
}

void EmailStore::teamFinishReplayOrigin(qint64 cursor, qint64 head)
{
    teamFinishPosition(replayOriginKey, cursor, head);
}

void EmailStore::teamFinishPeopleReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(peopleTargetKey, cursor, head);
}

void EmailStore::teamFinishProjectsReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(projectsTargetKey, cursor, head);
}

void EmailStore::teamFinishNotepadReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(notepadTargetKey, cursor, head);
}

void EmailStore::teamFinishTasksReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(tasksTargetKey, cursor, head);
}

void EmailStore::teamFinishLabLinksReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(labLinksTargetKey, cursor, head);
}

void EmailStore::teamFinishMessageMutationReplay(qint64 cursor, qint64 head)
{
    teamFinishPosition(notifyFloorKey, cursor, head);
}

qint64 EmailStore::teamRewindDetectionHighWater()
{
    std::lock_guard lock(m_mutex);
    // During a replay the cursor is back near 0; the origin keeps the
    // position already reached.
    const qint64 acknowledged = RowCells::integer(
        query("SELECT COALESCE(MAX(pushed_seq), 0) AS n FROM team_outbox WHERE pushed_seq IS NOT NULL").value(0), "n");
    return std::max({acknowledged, teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0),
                     teamStoredPosition(replayOriginKey).value_or(0)});
}

qint64 EmailStore::teamRewindTransport(qint64 afterServerSeq, qint64 cursor, bool updatePendingRows)
{
    teamSetMeta(TeamSyncKeys::cursorKey, QString::number(cursor));
    // A channel cannot have been read past the end of the server's log.
    run("UPDATE team_sync_meta SET value = CAST(MIN(CAST(value AS INTEGER), ?) AS TEXT) "
        "WHERE substr(key, 1, 5) = 'read:'",
        {afterServerSeq});
    // Acknowledged operations stay in the outbox exactly so that a server
    // restored from an older backup receives them again; it recognises the
    // ones it holds by their op ids.
    run("UPDATE team_outbox SET pushed_seq = NULL WHERE pushed_seq IS NOT NULL");
    const qint64 reopened = sqlite3_changes(m_db.get());
    if (updatePendingRows)
        run("UPDATE team_chat_messages SET pending = CASE WHEN EXISTS (SELECT 1 FROM team_outbox o "
            "WHERE o.pushed_seq IS NULL AND o.feature = 'chat' AND (o.entity_id = team_chat_messages.id "
            "OR (o.entity_id = '' AND o.op_id = team_chat_messages.id))) THEN 1 ELSE 0 END");
    return reopened;
}

void EmailStore::teamEmptyFeatureMirror(const QString &feature)
{
    for (const FeatureMirror &mirror : featureMirrors()) {
        if (feature != QLatin1String(mirror.feature))
            continue;
        for (const QByteArray &deletion : mirror.deletions)
            run(deletion);
        return;
    }
    throw StoreError::sqlite(QStringLiteral("Unsupported collaboration feature in failed journal"));
}

void EmailStore::teamHandleServerRewind(qint64 serverHead)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        teamRewindTransport(serverHead, 0, false);
        teamDeleteMeta(assignmentHistoryFloorKey);
        // Everything shared is pulled again; what is local to this computer
        // (stars, read receipts, attention, drafts, notices, links, notepad
        // revisions and the outbox) stays.
        for (const char *feature : {"chat", "people", "projects", "notepad", "labLinks", "tasks"})
            teamEmptyFeatureMirror(QLatin1String(feature));
        teamDeleteMeta(replayOriginKey);
        for (const QString &key : {peopleTargetKey, projectsTargetKey, notepadTargetKey, tasksTargetKey,
                                   labLinksTargetKey}) {
            // The head replaces larger targets: positions beyond it no longer exist.
            if (serverHead > 0)
                teamSetMeta(key, QString::number(serverHead));
            else
                teamDeleteMeta(key);
        }
        teamRecordNotifyFloor(serverHead);
    });
}
