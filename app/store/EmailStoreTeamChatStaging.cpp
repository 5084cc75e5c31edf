// Chat edits and deletes pulled before their message: staged in
// team_chat_pending_mutations and applied, in clock order, once a page
// brings the message. Only the message's sender may change it.
#include "store/EmailStore.h"

#include "chat/TeamChatAttachment.h"
#include "domain/JsonDecoding.h"
#include "domain/TextOrder.h"
#include "store/RowCells.h"

void EmailStore::teamStageChatMutations(const QList<TeamChatMutation> &mutations)
{
    for (const TeamChatMutation &mutation : mutations) {
        // An op id names one operation for ever: a repeat changes nothing.
        run("INSERT INTO team_chat_pending_mutations (op_id, message_id, author_member_id, kind, hlc, body, "
            "mentions, edited_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(op_id) DO NOTHING",
            {mutation.opID, mutation.messageID, mutation.authorMemberID,
             mutation.kind == TeamChatMutation::Kind::delete_ ? QStringLiteral("delete") : QStringLiteral("edit"),
             mutation.hlc, mutation.body, teamEncodeJSON(mutation.mentions),
             mutation.editedAt ? SQLValue(Json::secondsSince1970(*mutation.editedAt)) : SQLValue::null()});
    }
}

QStringList EmailStore::teamReducePendingMutations(const QSet<QString> &messageIDs)
{
    QStringList stamps;
    for (const QString &messageID : messageIDs) {
        const Rows messages = query("SELECT sender_member_id, deleted, mutation_hlc, delete_hlc, refs "
                                    "FROM team_chat_messages WHERE id = ?",
                                    {messageID});
        if (messages.isEmpty())
            continue; // left for the page that brings the message
        const Row &message = messages.first();
        const std::optional<QString> sender = RowCells::optionalText(message, "sender_member_id");
        qsizetype validAttachments = 0;
        for (const TeamChatAttachment &attachment :
             TeamChatAttachment::fromRefs(teamDecodeJSONRefs(RowCells::optionalText(message, "refs")))) {
            if (attachment.isValid())
                ++validAttachments;
        }
        QString mutationStamp = RowCells::text(message, "mutation_hlc");
        QString deleteStamp = RowCells::text(message, "delete_hlc");
        bool deleted = RowCells::cell(message, "deleted").intValue() == 1;

        const Rows staged = query("SELECT op_id, author_member_id, kind, hlc, body, mentions, edited_at "
                                  "FROM team_chat_pending_mutations WHERE message_id = ? ORDER BY hlc, rowid",
                                  {messageID});
        for (const Row &row : staged) {
            const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
            const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
            const std::optional<QString> kind = RowCells::optionalText(row, "kind");
            const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
            // Another author's change stays staged: the message may yet turn
            // out to be that author's (an earlier create claims the id).
            if (!opID || !author || !kind || !hlc || author != sender)
                continue;
            const auto removeStaged = [&] { run("DELETE FROM team_chat_pending_mutations WHERE op_id = ?", {*opID}); };
            if (*kind == QLatin1String("delete")) {
                run("UPDATE team_chat_messages SET deleted = 1, "
                    "delete_hlc = CASE WHEN delete_hlc >= ?3 THEN delete_hlc ELSE ?3 END "
                    "WHERE id = ?1 AND sender_member_id = ?2",
                    {messageID, *author, *hlc});
                // Stamps order as UTF-8 bytes, as SQLite compares them.
                const bool newer = TextOrder::codePointLess(deleteStamp, *hlc);
                if (!deleted || newer)
                    stamps.append(*hlc);
                if (newer)
                    deleteStamp = *hlc;
                deleted = true;
                removeStaged();
            } else if (*kind == QLatin1String("edit")) {
                removeStaged();
                const std::optional<QString> body = RowCells::optionalText(row, "body");
                // A message may keep only its files, never become empty.
                if (!body || (body->trimmed().isEmpty() && validAttachments == 0) || deleted
                    || !TextOrder::codePointLess(mutationStamp, *hlc))
                    continue;
                run("UPDATE team_chat_messages SET body = ?, mentions = ?, edited_at = ?, mutation_hlc = ? "
                    "WHERE id = ? AND sender_member_id = ? AND deleted = 0",
                    {*body, RowCells::text(row, "mentions"), RowCells::real(row, "edited_at"), *hlc, messageID,
                     *author});
                stamps.append(*hlc);
                mutationStamp = *hlc;
            } else {
                removeStaged();
            }
        }
    }
    return stamps;
}

void EmailStore::teamPruneStagedChatMutations()
{
    // Changes that can no longer apply (their message is there with another
    // sender) go first, then the oldest by clock stamp. No age limit: a
    // replayed log legitimately stages old stamps.
    run("DELETE FROM team_chat_pending_mutations WHERE op_id IN ("
        " SELECT p.op_id FROM team_chat_pending_mutations p"
        " LEFT JOIN team_chat_messages m ON m.id = p.message_id"
        " ORDER BY (m.id IS NOT NULL AND m.sender_member_id IS NOT p.author_member_id) DESC, p.hlc, p.op_id"
        " LIMIT max(0, (SELECT COUNT(*) FROM team_chat_pending_mutations) - ?))",
        {teamStagedChatMutationLimit});
}
