// The store side of giving a project its own team chat channel: the setup
// records (addon_project_chat_bindings), where each setup operation stands,
// and which queued operations wait because their project is no longer usable.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"

namespace {

const QString kDetachedPrefix = QStringLiteral("detached:");

} // namespace

void EmailStore::projectChatEnsureSchema()
{
    std::lock_guard lock(m_mutex);
    run("CREATE TABLE IF NOT EXISTS addon_project_chat_discarded_operations (op_id TEXT PRIMARY KEY)");
    run("CREATE TABLE IF NOT EXISTS addon_project_chat_bindings ("
        "id TEXT PRIMARY KEY, source_key TEXT NOT NULL, account_id TEXT NOT NULL, server_url TEXT NOT NULL, "
        "workspace_id TEXT NOT NULL, channel_id TEXT NOT NULL, payload BLOB NOT NULL, "
        "UNIQUE (source_key, account_id, server_url, workspace_id))");
}

QList<ProjectChatBinding> EmailStore::projectChatBindings(const QString &accountID, const QString &serverURL,
                                                          const QString &workspaceID,
                                                          const std::optional<QString> &channelID)
{
    std::lock_guard lock(m_mutex);
    projectChatEnsureSchema();
    // A detached binding (its private project was deleted) is hidden.
    QByteArray sql = "SELECT payload FROM addon_project_chat_bindings WHERE account_id = ? AND server_url = ? "
                     "AND workspace_id = ? AND substr(source_key, 1, 9) != 'detached:'";
    Parameters parameters{accountID, serverURL, workspaceID};
    if (channelID) {
        sql += " AND channel_id = ?";
        parameters << *channelID;
    }
    QList<ProjectChatBinding> bindings;
    for (const Row &row : query(sql, parameters)) {
        if (const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue())
            bindings.append(ProjectChatBinding::fromJsonBytes(*payload));
    }
    return bindings;
}

ProjectChatBinding EmailStore::projectChatPrepareBinding(const ProjectChatBinding &binding)
{
    std::lock_guard lock(m_mutex);
    projectChatEnsureSchema();
    const QString sourceKey = binding.source.identityKey();
    // One binding per source, account, server and workspace: a second run for
    // the same project reuses the first one's record.
    run("INSERT OR IGNORE INTO addon_project_chat_bindings "
        "(id, source_key, account_id, server_url, workspace_id, channel_id, payload) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {binding.id, sourceKey, binding.accountID, binding.serverURL, binding.workspaceID, binding.channelID,
         binding.toJsonBytes()});
    const Rows rows = query("SELECT payload FROM addon_project_chat_bindings WHERE source_key = ? AND account_id = ? "
                            "AND server_url = ? AND workspace_id = ?",
                            {sourceKey, binding.accountID, binding.serverURL, binding.workspaceID});
    const std::optional<QByteArray> payload =
        rows.isEmpty() ? std::nullopt : RowCells::cell(rows.first(), "payload").blobValue();
    if (!payload)
        throw StoreError::sqlite(localized(QStringLiteral("Chat setup could not be saved.")));
    // The given source shows a changed display name at once; the stored
    // payload keeps the old one until the next save.
    ProjectChatBinding stored = ProjectChatBinding::fromJsonBytes(*payload);
    stored.source = binding.source;
    return stored;
}

void EmailStore::projectChatSaveBinding(const ProjectChatBinding &binding)
{
    std::lock_guard lock(m_mutex);
    projectChatEnsureSchema();
    run("UPDATE addon_project_chat_bindings SET payload = ? WHERE id = ?", {binding.toJsonBytes(), binding.id});
}

ProjectChatOperationState EmailStore::projectChatOperationState(const QString &opID)
{
    std::lock_guard lock(m_mutex);
    projectChatEnsureSchema();
    if (!query("SELECT 1 FROM addon_project_chat_discarded_operations WHERE op_id = ?", {opID}).isEmpty()) {
        return ProjectChatOperationState::failed(
            localized(QStringLiteral("This setup operation was deliberately discarded. It will not be sent again.")));
    }
    const Rows rows = query("SELECT pushed_seq, failed_at, failed_message FROM team_outbox WHERE op_id = ?", {opID});
    if (rows.isEmpty())
        return ProjectChatOperationState::notQueued();
    const Row &row = rows.first();
    if (RowCells::real(row, "pushed_seq"))
        return ProjectChatOperationState::pushed();
    if (RowCells::real(row, "failed_at")) {
        const std::optional<QString> message = RowCells::optionalText(row, "failed_message");
        return ProjectChatOperationState::failed(
            message ? *message : localized(QStringLiteral("The server rejected this operation.")));
    }
    return ProjectChatOperationState::queued();
}

void EmailStore::projectChatEnqueueLink(const TeamChatMessage &message, const QByteArray &opPayload,
                                        const QString &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    // The message id is the link's op id: after a restart the same link is
    // recognised and never posted twice.
    if (projectChatOperationState(message.id).kind != ProjectChatOperationState::Kind::notQueued)
        return;
    if (!query("SELECT 1 FROM team_chat_messages WHERE id = ?", {message.id}).isEmpty())
        return;
    teamEnqueueMessage(message, message.id, opPayload, protectedChannelID, std::nullopt);
}

bool EmailStore::projectChatBindingIsLive(const ProjectChatBinding &binding, const QString &sourceKey,
                                          bool includePrivate, bool includeShared)
{
    const AddonResourceSource &source = binding.source;
    if (source.scope.kind == AddonResourceScope::Kind::lab) {
        if (!includeShared)
            return false;
        if (source.entityType != u"teamProject")
            return true;
        // A shared project is usable while the projects list shows it: a
        // named row that is not removed.
        return !query("SELECT 1 FROM team_projects WHERE id = ? AND title != '' AND removed != 1",
                      {source.entityID})
                    .isEmpty();
    }
    if (!includePrivate || sourceKey.startsWith(kDetachedPrefix))
        return false;
    if (source.entityType != u"grant")
        return true;
    return !query("SELECT 1 FROM grants WHERE id = ?", {source.entityID}).isEmpty();
}

QSet<QString> EmailStore::projectChatPausedOperationIDs(bool includePrivate, bool includeShared)
{
    std::lock_guard lock(m_mutex);
    projectChatEnsureSchema();
    QSet<QString> seedSet;
    for (const Row &row : query("SELECT source_key, payload FROM addon_project_chat_bindings")) {
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        if (!payload)
            continue;
        const ProjectChatBinding binding = ProjectChatBinding::fromJsonBytes(*payload);
        if (projectChatBindingIsLive(binding, RowCells::text(row, "source_key"), includePrivate, includeShared))
            continue;
        if (binding.channelOperationID)
            seedSet.insert(*binding.channelOperationID);
        if (binding.linkMessageID)
            seedSet.insert(*binding.linkMessageID);
    }
    if (seedSet.isEmpty())
        return {};
    QStringList seeds = seedSet.values();
    std::sort(seeds.begin(), seeds.end());

    // Among unpushed rows: the seeds, every row on an entity already held,
    // and every row depending on an entity a held row creates. Pushed
    // history is never held back. The seeds travel as one JSON value.
    const Rows rows = query(
        "WITH RECURSIVE paused(op_id, entity_id, is_entity_create) AS ("
        " SELECT o.op_id, o.entity_id, o.is_entity_create FROM team_outbox o"
        " WHERE o.pushed_seq IS NULL AND o.op_id IN (SELECT value FROM json_each(?))"
        " UNION"
        " SELECT c.op_id, c.entity_id, c.is_entity_create FROM paused p JOIN team_outbox c"
        " ON c.pushed_seq IS NULL AND ((c.entity_id = p.entity_id AND c.entity_id != '')"
        " OR (p.is_entity_create = 1 AND c.dependency_entity_id = p.entity_id AND c.dependency_entity_id != ''))"
        ") SELECT op_id FROM paused",
        {SqlLists::jsonTextArray(seeds)});
    QSet<QString> paused;
    for (const Row &row : rows) {
        if (const std::optional<QString> opID = RowCells::optionalText(row, "op_id"))
            paused.insert(*opID);
    }
    return paused;
}

EmailStore::TeamSQLCondition EmailStore::projectChatOperationFilter(const QSet<QString> &pausedOperationIDs)
{
    if (pausedOperationIDs.isEmpty())
        return {QByteArray("1"), {}};
    // "Not among" cannot be cut into chunks: the sorted ids travel as one
    // JSON value, so any number of them fits one statement.
    QStringList ids = pausedOperationIDs.values();
    std::sort(ids.begin(), ids.end());
    return {QByteArray("o.op_id NOT IN (SELECT value FROM json_each(?))"), {SqlLists::jsonTextArray(ids)}};
}
