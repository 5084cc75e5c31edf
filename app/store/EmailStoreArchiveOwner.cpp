// The archive owner: the mailbox address the local archive belongs to, kept
// in app_metadata so that one database never mixes two mailboxes' mail.
#include "store/EmailStore.h"

namespace {

const QString ownerKey = QStringLiteral("archive_owner_mailbox");
const QString finalizedKey = QStringLiteral("archive_owner_finalized");
// Marks an archive that holds data from before owners were recorded.
const QString unknownLegacyOwner = QStringLiteral("__unknown_legacy_archive__");

// The tables whose rows make an archive worth keeping for its owner.
const char *const durableTables[] = {
    "emails", "sync_state", "pending_sync_deletes", "outgoing_messages", "todos",
    "today_pending_task_schedules", "today_dismissed_todos", "todo_feedback", "comments", "email_tags",
    "tag_feedback", "todo_columns", "spam_training", "action_training", "absences", "embeddings",
    "attachments", "attachment_file_gc", "mail_attachment_folders", "mail_attachments",
    "mail_attachment_index", "people", "person_addresses", "person_suggestion_dismissals",
    "person_fields", "person_field_values", "person_groups", "person_group_members", "event_people",
    "person_dates", "person_salary_history", "person_role_periods", "reply_templates", "notes",
    "note_week_summaries", "notepad_sections", "private_notepad_drafts", "entity_references", "grants",
    "grant_person_assignments", "grant_work_packages", "grant_milestones", "grant_publications",
    "grant_documents", "todo_dependencies", "blocked_senders", "work_sessions", "addon_documents",
    "lab_link_favorites",
};

QByteArray durableContentQuery()
{
    QByteArray sql = "SELECT (";
    bool first = true;
    for (const char *table : durableTables) {
        if (!first)
            sql += " OR ";
        sql += "EXISTS (SELECT 1 FROM ";
        sql += table;
        sql += ")";
        first = false;
    }
    sql += ") AS present";
    return sql;
}

} // namespace

std::optional<QString> EmailStore::archiveOwnerMailbox()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT value FROM app_metadata WHERE key = ? LIMIT 1", {ownerKey});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("value")).textValue();
}

bool EmailStore::archiveOwnerIsFinalized()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT value FROM app_metadata WHERE key = ? LIMIT 1", {finalizedKey});
    return !rows.isEmpty() && rows.first().value(QStringLiteral("value")).textValue() == QStringLiteral("1");
}

void EmailStore::finalizeArchiveOwnerRow()
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO app_metadata (key, value) SELECT ?, '1' "
        "WHERE EXISTS (SELECT 1 FROM app_metadata WHERE key = ?) "
        "ON CONFLICT(key) DO UPDATE SET value = '1'",
        {finalizedKey, ownerKey});
}

bool EmailStore::hasDurableWorkspaceContent()
{
    std::lock_guard lock(m_mutex);
    static const QByteArray sql = durableContentQuery();
    const Rows rows = query(sql);
    return !rows.isEmpty() && rows.first().value(QStringLiteral("present")).kind() == SQLValue::Kind::integer
        && rows.first().value(QStringLiteral("present")).intValue() == 1;
}

QString EmailStore::claimArchiveOwner(const QString &mailbox, bool finalized)
{
    std::lock_guard lock(m_mutex);
    const QString normalized = mailbox.trimmed().toLower();
    if (normalized.isEmpty())
        throw StoreError::sqlite(QStringLiteral("Cannot assign the local archive without a mailbox address"));
    return inTransaction([&]() -> QString {
        const std::optional<QString> stored = archiveOwnerMailbox();
        const auto writeOwner = [&] {
            run("INSERT INTO app_metadata (key, value) VALUES (?, ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                {ownerKey, normalized});
        };
        if (!stored) {
            writeOwner();
            if (finalized)
                finalizeArchiveOwnerRow();
            return normalized;
        }
        if (*stored == normalized) {
            if (finalized)
                finalizeArchiveOwnerRow();
            return *stored;
        }
        if (archiveOwnerIsFinalized())
            return *stored;
        if (hasDurableWorkspaceContent()) {
            // The data belongs to the first owner: settle that for good.
            finalizeArchiveOwnerRow();
            return *stored;
        }
        writeOwner();
        if (finalized)
            finalizeArchiveOwnerRow();
        else
            run("DELETE FROM app_metadata WHERE key = ?", {finalizedKey});
        return normalized;
    });
}

QString EmailStore::markArchiveOwnerUnknownIfUnclaimed()
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&]() -> QString {
        const std::optional<QString> stored = archiveOwnerMailbox();
        if (stored && !stored->isEmpty())
            return *stored;
        run("INSERT INTO app_metadata (key, value) VALUES (?, ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {ownerKey, unknownLegacyOwner});
        finalizeArchiveOwnerRow();
        return unknownLegacyOwner;
    });
}

std::optional<QString> EmailStore::releaseArchiveOwnerIfWorkspaceEmpty(bool preserveArchiveOwner)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        if (preserveArchiveOwner)
            finalizeArchiveOwnerRow();
        if (!preserveArchiveOwner && !hasDurableWorkspaceContent() && !archiveOwnerIsFinalized())
            run("DELETE FROM app_metadata WHERE key IN (?, ?)", {ownerKey, finalizedKey});
        return archiveOwnerMailbox();
    });
}
