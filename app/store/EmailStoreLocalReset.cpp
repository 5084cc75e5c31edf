// Throwing away the mailbox mirror and everything derived from mail, so that
// the next synchronisation rebuilds it from the server. The user's own records
// that do not depend on mail stay.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"

namespace {

// Emptied in this order, one statement each. Triggers follow the deletions:
// entity references to deleted messages and tasks go, email_search drops the
// rows, and the training tables give both classifiers a new revision.
// Not listed, and so kept: mail_folders, mail_filing_log,
// event_reminder_overrides, classifier_training_state, attachment_file_gc,
// todo_columns, todo_feedback_reversals, people and notes, grants,
// reply_templates, work sessions, collaboration and add-on tables.
const char *const resetTables[] = {
    "emails",
    "sync_state",
    "pending_sync_deletes",
    "email_identity_aliases",
    "outgoing_messages",
    "event_email_links",
    "todos",
    "todo_emails",
    "todo_analysis_sources",
    "todo_dependencies",
    "todo_feedback",
    "comments",
    "email_tags",
    "tag_feedback",
    "spam_training",
    "action_training",
    "absences",
    "blocked_senders",
    "embeddings",
    "embedding_spaces",
    "mail_attachments",
    "mail_attachment_index",
    "mail_attachment_folders",
    "daily_briefs",
    "today_dismissed_todos",
    "today_pending_task_schedules",
};

} // namespace

void EmailStore::resetAll(bool preserveArchiveOwner)
{
    std::lock_guard lock(m_mutex);
    const double now = Json::secondsSince1970(m_clock->now());
    inTransaction([&] {
        if (preserveArchiveOwner || hasDurableWorkspaceContent())
            finalizeArchiveOwnerRow();

        // Task and event attachments: copies are only queued here; the files
        // are removed after the commit, so a rolled-back reset loses none.
        run("INSERT OR IGNORE INTO attachment_file_gc (rel_path, queued_at) "
            "SELECT rel_path, ? FROM attachments WHERE kind = 'copy' AND rel_path IS NOT NULL",
            {now});
        run("DELETE FROM attachments");

        for (const char *table : resetTables)
            run(QByteArray("DELETE FROM ") + table);

        // A database that never held durable content and whose owner was
        // never made final is free for another mailbox.
        if (!preserveArchiveOwner && !hasDurableWorkspaceContent() && !archiveOwnerIsFinalized())
            run("DELETE FROM app_metadata WHERE key IN ('archive_owner_mailbox', 'archive_owner_finalized')");
    });
}
