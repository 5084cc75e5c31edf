// The team chat composers' unsent state, one record per account and lab
// workspace, kept on this computer only.
#include "store/EmailStore.h"

#include "store/RowCells.h"

TeamChatDrafts EmailStore::teamChatDrafts(const QString &accountID, const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT payload FROM team_chat_drafts WHERE account_id = ? AND workspace_id = ?",
                            {accountID, workspaceID});
    if (rows.isEmpty())
        return {};
    const std::optional<QByteArray> payload = RowCells::cell(rows.first(), "payload").blobValue();
    if (!payload)
        return {};
    return TeamChatDrafts::fromJsonBytes(*payload);
}

void EmailStore::teamWriteChatDrafts(const TeamChatDrafts &drafts, const QString &accountID,
                                     const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO team_chat_drafts (account_id, workspace_id, payload) VALUES (?, ?, ?) "
        "ON CONFLICT (account_id, workspace_id) DO UPDATE SET payload = excluded.payload",
        {accountID, workspaceID, drafts.toJsonBytes()});
}

void EmailStore::teamMergeChatDrafts(const TeamChatDrafts &from, const TeamChatDrafts &to, const QString &accountID,
                                     const QString &workspaceID, const QSet<QString> &retryingFields)
{
    std::lock_guard lock(m_mutex);
    // Read and write under one write lock, so that a send clearing its draft
    // on another connection cannot slip in between.
    inTransaction([&] {
        TeamChatDrafts stored = teamChatDrafts(accountID, workspaceID);
        stored.merge(from, to, retryingFields);
        teamWriteChatDrafts(stored, accountID, workspaceID);
    });
}
