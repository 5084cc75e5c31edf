// Restarting the pull of the server's log at 0 without emptying the mirror
// (one-time replay preparations and backfill requests), and forgetting the
// workspace entirely (local reset).
#include "store/EmailStore.h"
#include "store/TeamSyncKeys.h"

namespace {


} // namespace

void EmailStore::teamPrepareChatReplay(const QString &markerKey)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        if (!query("SELECT 1 FROM team_sync_meta WHERE key = ?", {markerKey}).isEmpty())
            return;
        const qint64 cursor = teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0);
        teamSetMeta(markerKey, QStringLiteral("1"));
        if (cursor <= 0)
            return;
        teamRecordReplayOrigin(cursor);
        teamRecordNotifyFloor(cursor);
        teamSetMeta(TeamSyncKeys::cursorKey, QStringLiteral("0"));
    });
}

void EmailStore::teamPrepareFeatureReplay(const QString &markerKey, TeamReplayTargetRecorder recordTarget)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        if (!query("SELECT 1 FROM team_sync_meta WHERE key = ?", {markerKey}).isEmpty())
            return;
        const qint64 cursor = teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0);
        teamSetMeta(markerKey, QStringLiteral("1"));
        teamRecordReplayOrigin(cursor);
        // A chat preparation earlier in the same cycle has already set the
        // cursor to 0; the origin still holds the position reached.
        const qint64 target = std::max(cursor, teamReplayOriginCursor().value_or(0));
        (this->*recordTarget)(target);
        if (target <= 0)
            return;
        teamRecordNotifyFloor(target);
        teamSetMeta(TeamSyncKeys::cursorKey, QStringLiteral("0"));
    });
}

void EmailStore::teamRequestBackfill(TeamReplayTargetRecorder recordTarget)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const qint64 cursor = teamStoredPosition(TeamSyncKeys::cursorKey).value_or(0);
        teamRecordReplayOrigin(cursor);
        const qint64 target = std::max(cursor, teamReplayOriginCursor().value_or(0));
        if (recordTarget)
            (this->*recordTarget)(target);
        if (target > 0)
            teamRecordNotifyFloor(target);
        teamSetMeta(TeamSyncKeys::cursorKey, QStringLiteral("0"));
    });
}

void EmailStore::teamPrepareChannelMutationReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-channel-mutations-v1-replayed"));
}

void EmailStore::teamPreparePlateChannelReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-plate-tools-v1-replayed"));
}

void EmailStore::teamPrepareChannelArchiveReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-channel-archive-v1-replayed"));
}

void EmailStore::teamPrepareMessageMutationReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-mutations-v1-replayed"));
}

void EmailStore::teamPrepareThreadReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-threads-v1-replayed"));
}

void EmailStore::teamPrepareReactionReplay()
{
    teamPrepareChatReplay(QStringLiteral("chat-reactions-v1-replayed"));
}

void EmailStore::teamPreparePeopleReplay()
{
    teamPrepareFeatureReplay(QStringLiteral("team-people-groups-v1-replayed"), &EmailStore::teamRecordPeopleReplayTarget);
}

void EmailStore::teamPrepareProjectsReplay()
{
    teamPrepareFeatureReplay(QStringLiteral("team-projects-v5-replayed"), &EmailStore::teamRecordProjectsReplayTarget);
}

void EmailStore::teamPrepareNotepadReplay()
{
    teamPrepareFeatureReplay(QStringLiteral("team-notepad-v1-replayed"), &EmailStore::teamRecordNotepadReplayTarget);
}

void EmailStore::teamPrepareTasksReplay()
{
    teamPrepareFeatureReplay(QStringLiteral("team-tasks-v3-replayed"), &EmailStore::teamRecordTasksReplayTarget);
}

void EmailStore::teamPrepareLabLinksReplay()
{
    teamPrepareFeatureReplay(QStringLiteral("team-lab-links-v1-replayed"),
                             &EmailStore::teamRecordLabLinksReplayTarget);
}

void EmailStore::teamRequestChatBackfill()
{
    teamRequestBackfill(nullptr);
}

void EmailStore::teamRequestPeopleBackfill()
{
    teamRequestBackfill(&EmailStore::teamRecordPeopleReplayTarget);
}

void EmailStore::teamRequestProjectsBackfill()
{
    teamRequestBackfill(&EmailStore::teamRecordProjectsReplayTarget);
}

void EmailStore::teamRequestLabLinksBackfill()
{
    teamRequestBackfill(&EmailStore::teamRecordLabLinksReplayTarget);
}

void EmailStore::teamRequestTasksBackfill()
{
    teamRequestBackfill(&EmailStore::teamRecordTasksReplayTarget);
}

void EmailStore::teamRequestNotepadBackfill()
{
    teamRequestBackfill(&EmailStore::teamRecordNotepadReplayTarget);
}

void EmailStore::teamResetLocalData()
{
    // Attention records are removed after the stars: deleting a star fires
    // the trigger that writes a "saved" record. Private tables, lab link
    // favourites and project-chat bindings are the account's own and stay.
    static const char *const deletions[] = {
        "DELETE FROM team_field_overrides",
        "DELETE FROM team_notepad_drafts",
        "DELETE FROM team_chat_drafts",
        "DELETE FROM team_note_member_state",
        "DELETE FROM team_note_revision_reads",
        "DELETE FROM team_note_revisions",
        "DELETE FROM team_note_pending_mutations",
        "DELETE FROM team_note_field_versions",
        "DELETE FROM team_notes",
        "DELETE FROM team_task_assignment_notifications",
        "DELETE FROM team_lab_link_operations",
        "DELETE FROM team_lab_link_field_versions",
        "DELETE FROM team_lab_links",
        "DELETE FROM team_task_workflow_operations",
        "DELETE FROM team_task_operations",
        "DELETE FROM team_task_field_versions",
        "DELETE FROM team_tasks",
        "DELETE FROM team_project_links",
        "DELETE FROM team_project_field_versions",
        "DELETE FROM team_projects",
        "DELETE FROM team_person_links",
        "DELETE FROM team_person_field_versions",
        "DELETE FROM team_people",
        "DELETE FROM team_person_group_members",
        "DELETE FROM team_person_groups",
        "DELETE FROM team_chat_reactions",
        "DELETE FROM team_chat_stars",
        "DELETE FROM team_chat_reads",
        "DELETE FROM team_chat_attention",
        "DELETE FROM team_chat_messages",
        "DELETE FROM team_chat_pending_mutations",
        "DELETE FROM team_channels",
        "DELETE FROM team_outbox",
        "DELETE FROM team_sync_meta",
    };
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        for (const char *deletion : deletions)
            run(deletion);
    });
}
