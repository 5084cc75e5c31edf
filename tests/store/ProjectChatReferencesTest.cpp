#include "MailRows.h"

#include "domain/TeamChatRef.h"

#include <gtest/gtest.h>

namespace {

QString refs(const QList<TeamChatRef> &list)
{
    return QString::fromUtf8(TeamChatRef::encodeList(list));
}

TeamChatRef project(const QString &key)
{
    return {QStringLiteral("teamProject"), QStringLiteral("Project"), QString(), key};
}

class ProjectChatReferencesTest : public MailStoreTest
{
protected:
    // created = 0 marks a placeholder channel known only by its id.
    void channel(const char *id, bool created = true, bool deleted = false, bool archived = false)
    {
        MailRows::run(*store, "INSERT INTO team_channels (id, name, created, deleted, archived) VALUES (?, ?, ?, ?, ?)",
                      {id, created ? id : "", created, deleted, archived});
    }

    void message(const char *id, const char *channelId, const QString &references, bool deleted = false,
                 bool pending = false, const char *threadRoot = "")
    {
        MailRows::run(*store,
                      "INSERT INTO team_chat_messages (id, channel_id, body, sent_at, refs, deleted, pending, "
                      "thread_root_id) VALUES (?, ?, 'text', 0, ?, ?, ?, ?)",
                      {id, channelId, references, deleted, pending, threadRoot});
    }

    QSet<QString> channelsFor(const char *projectId)
    {
        return store->projectChatReferencedChannelIDs(QString::fromUtf8(projectId));
    }
};

TEST_F(ProjectChatReferencesTest, NoMentionGivesNoChannel)
{
    channel("general");
    message("1", "general", QString());
    message("2", "general", refs({{QStringLiteral("person"), QStringLiteral("Ann"), QString(), QStringLiteral("P-1")}}));
    EXPECT_TRUE(channelsFor("P-1").isEmpty());
}

TEST_F(ProjectChatReferencesTest, ChannelsOfLiveMentionsAreListedOnce)
{
    channel("general");
    channel("archived", true, false, true);
    message("1", "general", refs({project("P-1"), project("P-1")}));
    message("2", "general", refs({project("P-1")}));
    message("3", "archived", refs({project("P-1")}), false, true, "1"); // pending thread reply
    EXPECT_EQ(channelsFor("P-1"), (QSet<QString>{"general", "archived"}));
}

TEST_F(ProjectChatReferencesTest, OnlyTheExactKeyOfAProjectReferenceMatches)
{
    channel("case");
    channel("grant");
    message("1", "case", refs({project("p-1")}));
    message("2", "grant", refs({{QStringLiteral("grant"), QStringLiteral("Grant"), QString(), QStringLiteral("P-1")}}));
    EXPECT_TRUE(channelsFor("P-1").isEmpty());
}

TEST_F(ProjectChatReferencesTest, UndecodableReferencesArePassedOver)
{
    channel("broken");
    channel("mixed");
    message("1", "broken", QStringLiteral("not json"));
    message("2", "mixed",
            QStringLiteral("[{\"kind\":\"teamProject\",\"label\":\"P\",\"key\":\"P-1\"},"
                           "{\"kind\":\"teamProject\",\"label\":\"P\",\"detail\":\"\",\"key\":\"P-1\"}]"));
    EXPECT_TRUE(channelsFor("P-1").isEmpty());
    message("3", "mixed", refs({project("P-1")}));
    EXPECT_EQ(channelsFor("P-1"), QSet<QString>{"mixed"});
}

TEST_F(ProjectChatReferencesTest, DeletedMessagesAndDeletedOrPlaceholderChannelsDoNotCount)
{
    channel("live");
    channel("gone", true, true);
    channel("placeholder", false);
    message("1", "live", refs({project("P-1")}), true);
    message("2", "gone", refs({project("P-1")}));
    message("3", "placeholder", refs({project("P-1")}));
    message("4", "unknown", refs({project("P-1")}));
    EXPECT_TRUE(channelsFor("P-1").isEmpty());
}

} // namespace
