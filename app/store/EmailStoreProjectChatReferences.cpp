// Which chat channels already mention a shared project: the candidates offered
// when the project is linked to a channel.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "domain/TeamChatRef.h"

QSet<QString> EmailStore::projectChatReferencedChannelIDs(const QString &sharedProjectID)
{
    std::lock_guard lock(m_mutex);
    // Pending messages, thread replies and archived channels count; deleted
    // messages, deleted channels and placeholder channels do not. The match
    // is made on the decoded references, not on the JSON text.
    const Rows rows = query("SELECT m.channel_id AS channel_id, m.refs AS refs FROM team_chat_messages m "
                            "JOIN team_channels c ON c.id = m.channel_id "
                            "WHERE m.deleted = 0 AND c.created = 1 AND c.deleted = 0 AND m.refs != ''");
    QSet<QString> channels;
    for (const Row &row : rows) {
        const std::optional<QString> refs = row.value(QStringLiteral("refs")).textValue();
        if (!refs)
            continue;
        QList<TeamChatRef> decoded;
        try {
            decoded = TeamChatRef::decodeList(refs->toUtf8());
        } catch (const DecodingError &) {
            continue; // an undecodable message names nothing
        }
        const bool names = std::any_of(decoded.cbegin(), decoded.cend(), [&](const TeamChatRef &ref) {
            return ref.kind == u"teamProject" && ref.key == sharedProjectID;
        });
        if (!names)
            continue;
        if (const std::optional<QString> channel = row.value(QStringLiteral("channel_id")).textValue())
            channels.insert(*channel);
    }
    return channels;
}
