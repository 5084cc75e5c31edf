// The collaboration workspace binding: which lab server and workspace the
// collaboration mirror of this database belongs to, so that one lab's shared
// data is never sent to or restored into another.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"

namespace {

const QString bindingKey = QStringLiteral("workspace-binding-v1");

using BindingError = TeamCollaborationWorkspaceBindingError;

} // namespace

const QStringList &EmailStore::teamCollaborationTables()
{
    static const QStringList tables = {
        QStringLiteral("team_field_overrides"),
        QStringLiteral("team_channels"),
        QStringLiteral("team_chat_messages"),
        QStringLiteral("team_outbox"),
        QStringLiteral("team_chat_pending_mutations"),
        QStringLiteral("team_chat_reactions"),
        QStringLiteral("team_chat_stars"),
        QStringLiteral("team_chat_reads"),
        QStringLiteral("team_chat_attention"),
        QStringLiteral("team_people"),
        QStringLiteral("team_person_groups"),
        QStringLiteral("team_person_group_members"),
        QStringLiteral("team_person_field_versions"),
        QStringLiteral("team_person_links"),
        QStringLiteral("team_projects"),
        QStringLiteral("team_project_field_versions"),
        QStringLiteral("team_project_links"),
        QStringLiteral("team_lab_links"),
        QStringLiteral("team_lab_link_field_versions"),
        QStringLiteral("team_lab_link_operations"),
        QStringLiteral("team_tasks"),
        QStringLiteral("team_task_field_versions"),
        QStringLiteral("team_task_operations"),
        QStringLiteral("team_task_workflow_operations"),
        QStringLiteral("team_task_assignment_notifications"),
        QStringLiteral("team_notes"),
        QStringLiteral("team_note_field_versions"),
        QStringLiteral("team_note_pending_mutations"),
        QStringLiteral("team_note_revisions"),
        QStringLiteral("team_note_revision_reads"),
        QStringLiteral("team_note_member_state"),
        QStringLiteral("team_notepad_drafts"),
        QStringLiteral("team_chat_drafts"),
    };
    return tables;
}

void EmailStore::validateTeamWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding)
{
    if (!binding.isValid())
        throw BindingError::invalidExpectedBinding();
}

std::optional<TeamCollaborationWorkspaceBinding> EmailStore::teamWorkspaceBinding(sqlite3 *db)
{
    if (!tableExists(QStringLiteral("team_sync_meta"), db))
        return std::nullopt;
    const Statement statement = prepare(db, "SELECT value FROM team_sync_meta WHERE key = ? LIMIT 1", {bindingKey});
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    // A binding that cannot be read is never treated as absent: that would
    // let another lab's data through.
    if (rc != SQLITE_ROW || sqlite3_column_type(statement, 0) != SQLITE_TEXT)
        throw BindingError::damagedStoredBinding();
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    const QByteArray json(text, sqlite3_column_bytes(statement, 0));
    TeamCollaborationWorkspaceBinding binding;
    try {
        binding = TeamCollaborationWorkspaceBinding::fromJson(json);
    } catch (const DecodingError &) {
        throw BindingError::damagedStoredBinding();
    }
    validateTeamWorkspaceBinding(binding);
    return binding;
}

bool EmailStore::teamCollaborationContentExists(sqlite3 *db)
{
    for (const QString &table : teamCollaborationTables()) {
        if (!tableExists(table, db))
            continue;
        // The table name comes from the fixed list above, never from outside.
        const QByteArray sql = "SELECT 1 FROM " + table.toLatin1() + " LIMIT 1";
        if (!query(db, sql).isEmpty())
            return true;
    }
    if (!tableExists(QStringLiteral("team_sync_meta"), db))
        return false;
    return !query(db, "SELECT 1 FROM team_sync_meta WHERE key != ? LIMIT 1", {bindingKey}).isEmpty();
}

void EmailStore::assertTeamWorkspaceCompatibility(sqlite3 *db,
                                                  const std::optional<TeamCollaborationWorkspaceBinding> &expected)
{
    if (!expected)
        return;
    validateTeamWorkspaceBinding(*expected);
    const std::optional<TeamCollaborationWorkspaceBinding> stored = teamWorkspaceBinding(db);
    if (!stored) {
        if (teamCollaborationContentExists(db))
            throw BindingError::unboundMirrorContainsData();
        return;
    }
    if (*stored != *expected)
        throw BindingError::workspaceMismatch(*expected, *stored);
}

void EmailStore::writeTeamWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding)
{
    validateTeamWorkspaceBinding(binding);
    run("INSERT INTO team_sync_meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {bindingKey, QString::fromUtf8(binding.toJson())});
}

void EmailStore::teamAdoptLegacyWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding)
{
    std::lock_guard lock(m_mutex);
    validateTeamWorkspaceBinding(binding);
    inTransaction([&] {
        const std::optional<TeamCollaborationWorkspaceBinding> stored = teamWorkspaceBinding(m_db.get());
        if (!stored)
            writeTeamWorkspaceBinding(binding);
        else if (*stored != binding)
            throw BindingError::workspaceMismatch(binding, *stored);
    });
}

void EmailStore::teamClaimWorkspaceBindingForJoining(const TeamCollaborationWorkspaceBinding &binding)
{
    std::lock_guard lock(m_mutex);
    validateTeamWorkspaceBinding(binding);
    inTransaction([&] {
        const std::optional<TeamCollaborationWorkspaceBinding> stored = teamWorkspaceBinding(m_db.get());
        if (stored == binding)
            return;
        // Rebinding is only safe while the mirror holds nothing of the old lab.
        if (teamCollaborationContentExists(m_db.get())) {
            if (!stored)
                throw BindingError::unboundMirrorContainsData();
            throw BindingError::workspaceMismatch(binding, *stored);
        }
        writeTeamWorkspaceBinding(binding);
    });
}

void EmailStore::teamClaimEmptyRestoredWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding)
{
    validateTeamWorkspaceBinding(binding);
    const std::optional<TeamCollaborationWorkspaceBinding> stored = teamWorkspaceBinding(m_db.get());
    if (!stored) {
        if (teamCollaborationContentExists(m_db.get()))
            throw BindingError::unboundMirrorContainsData();
        writeTeamWorkspaceBinding(binding);
    } else if (*stored != binding) {
        throw BindingError::workspaceMismatch(binding, *stored);
    }
}

void EmailStore::teamValidateWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding)
{
    std::lock_guard lock(m_mutex);
    validateTeamWorkspaceBinding(binding);
    const std::optional<TeamCollaborationWorkspaceBinding> stored = teamWorkspaceBinding(m_db.get());
    if (!stored)
        throw BindingError::unboundMirrorContainsData();
    if (*stored != binding)
        throw BindingError::workspaceMismatch(binding, *stored);
}
