// Discarding a rejected shared operation: it and everything it holds back
// leave the outbox, and the feature's mirror is rebuilt from the server's
// log, since it already shows their effect.
#include "store/EmailStore.h"

#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

namespace {

using TargetRecorder = void (EmailStore::*)(qint64);

} // namespace

std::optional<TeamOutboxDiscardResult> EmailStore::teamDiscardFailedOutboxOperationAndRebase(const QString &opID)
{
    std::lock_guard lock(m_mutex);
    if (opID.isEmpty())
        return std::nullopt;
    projectChatEnsureSchema();
    return inTransaction([&]() -> std::optional<TeamOutboxDiscardResult> {
        const Rows rows = query("SELECT feature FROM team_outbox "
                                "WHERE op_id = ? AND pushed_seq IS NULL AND failed_at IS NOT NULL",
                                {opID});
        if (rows.isEmpty())
            return std::nullopt;
        const QString feature = RowCells::optionalText(rows.first(), "feature").value_or(TeamSyncKeys::chatFeature);
        const qint64 count = RowCells::integer(
            query(teamOutboxBlockedClosureSQL()
                      + "SELECT COUNT(DISTINCT op_id) AS n FROM blocked WHERE failure_op_id = ?",
                  {opID})
                .value(0),
            "n");
        if (count < 1)
            return std::nullopt;
        // Read before anything is deleted: the acknowledged sequences are
        // part of it.
        const qint64 highWater = teamRewindDetectionHighWater();

        // Project-chat setup tells a discarded step from one never queued.
        run(teamOutboxBlockedClosureSQL()
                + "INSERT OR IGNORE INTO addon_project_chat_discarded_operations (op_id) "
                  "SELECT DISTINCT op_id FROM blocked WHERE failure_op_id = ?",
            {opID});
        run(teamOutboxBlockedClosureSQL()
                + "DELETE FROM team_outbox WHERE op_id IN (SELECT op_id FROM blocked WHERE failure_op_id = ?)",
            {opID});

        teamEmptyFeatureMirror(feature);
        static const QHash<QString, TargetRecorder> targets = {
            {TeamSyncKeys::peopleFeature, &EmailStore::teamRecordPeopleReplayTarget},
            {TeamSyncKeys::projectsFeature, &EmailStore::teamRecordProjectsReplayTarget},
            {TeamSyncKeys::labLinksFeature, &EmailStore::teamRecordLabLinksReplayTarget},
            {TeamSyncKeys::tasksFeature, &EmailStore::teamRecordTasksReplayTarget},
            {TeamSyncKeys::notepadFeature, &EmailStore::teamRecordNotepadReplayTarget},
        };
        if (const TargetRecorder recordTarget = targets.value(feature))
            (this->*recordTarget)(highWater);
        teamRecordReplayOrigin(highWater);
        if (highWater > 0)
            teamRecordNotifyFloor(highWater);
        teamSetMeta(TeamSyncKeys::cursorKey, QStringLiteral("0"));
        return TeamOutboxDiscardResult{feature, count};
    });
}
