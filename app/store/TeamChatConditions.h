#pragma once

#include <QByteArray>

// SQL conditions over the team chat mirror shared by the chat readers. Each
// takes the alias of a team_chat_messages row (or of a team_channels row); the
// alias is always a constant of the calling statement, never outside input.
namespace TeamChatConditions {

// A root that is not deleted, or deleted but keeping a live reply in its
// own channel.
inline QByteArray listedRoot(const char *m)
{
    const QByteArray a(m);
    return "(" + a + ".thread_root_id = '' AND (" + a + ".deleted = 0 OR EXISTS (SELECT 1 FROM team_chat_messages "
           "lr WHERE lr.thread_root_id = " + a + ".id AND lr.channel_id = " + a + ".channel_id AND lr.deleted = 0)))";
}

// A root, or a reply whose root is a root of the same channel.
inline QByteArray rootOrThreadedReply(const char *m)
{
    const QByteArray a(m);
    return "(" + a + ".thread_root_id = '' OR EXISTS (SELECT 1 FROM team_chat_messages tr WHERE tr.id = " + a
           + ".thread_root_id AND tr.channel_id = " + a + ".channel_id AND tr.thread_root_id = ''))";
}

// A created channel that was not deleted (archived ones included).
inline QByteArray liveChannel(const char *c)
{
    const QByteArray a(c);
    return "(" + a + ".created = 1 AND " + a + ".deleted = 0)";
}

// A live channel with a name: the channels the chat lists.
inline QByteArray liveNamedChannel(const char *c)
{
    const QByteArray a(c);
    return "(" + a + ".created = 1 AND " + a + ".deleted = 0 AND " + a + ".name != '')";
}

// Whether the message has a read receipt.
inline QByteArray hasReceipt(const char *m)
{
    return "EXISTS (SELECT 1 FROM team_chat_reads rr WHERE rr.message_id = " + QByteArray(m) + ".id)";
}

} // namespace TeamChatConditions
