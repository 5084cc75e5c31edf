#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

#include <limits>

namespace {

QStringList ids(const QList<TeamChatMessage> &messages)
{
    QStringList result;
    for (const TeamChatMessage &message : messages)
        result << message.id;
    return result;
}

TeamChatMessageCursor cursorAt(double seconds, const QString &id)
{
    return {Json::fromSecondsSince1970(seconds), id};
}

class TeamChatHistoryTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kLab});
    }

    // Roots r1…rN, one second apart, the last two sharing a time.
    void addRoots(int n)
    {
        for (int i = 1; i <= n; ++i) {
            MessageRow row{QStringLiteral("r%1").arg(i)};
            row.sentAt = 1000.0 + std::min(i, n - 1);
            addMessage(row);
        }
    }

    QStringList pageIds(const std::optional<TeamChatMessageCursor> &before, qint64 limit)
    {
        return ids(store->teamChannelRootPage(kLab, before, limit).messages);
    }
};

TEST_F(TeamChatHistoryTest, RootPagesWalkBackwardWithoutRepeatsOrGaps)
{
    addRoots(5); // r4 and r5 share a time; r5 has the greater id
    TeamChatRootPage page = store->teamChannelRootPage(kLab, std::nullopt, 2);
    EXPECT_EQ(ids(page.messages), (QStringList{"r4", "r5"}));
    EXPECT_TRUE(page.hasOlderMessages);

    const TeamChatMessage &oldest = page.messages.first();
    page = store->teamChannelRootPage(kLab, TeamChatMessageCursor{oldest.sentAt, oldest.id}, 2);
    EXPECT_EQ(ids(page.messages), (QStringList{"r2", "r3"}));
    EXPECT_TRUE(page.hasOlderMessages);

    page = store->teamChannelRootPage(kLab, cursorAt(1002, QStringLiteral("r2")), 2);
    EXPECT_EQ(ids(page.messages), QStringList{"r1"});
    EXPECT_FALSE(page.hasOlderMessages);

    EXPECT_TRUE(store->teamChannelRootPage(kLab, std::nullopt, 0).messages.isEmpty());
}

TEST_F(TeamChatHistoryTest, APageOfExactlyTheLimitHasNothingOlder)
{
    addRoots(3);
    TeamChatRootPage page = store->teamChannelRootPage(kLab, std::nullopt, 3);
    EXPECT_EQ(page.messages.size(), 3);
    EXPECT_FALSE(page.hasOlderMessages);
    page = store->teamChannelRootPage(kLab, std::nullopt, std::numeric_limits<qint64>::max());
    EXPECT_EQ(ids(page.messages), (QStringList{"r1", "r2", "r3"}));
    EXPECT_FALSE(page.hasOlderMessages);
}

TEST_F(TeamChatHistoryTest, CursorsFollowTheStoredTimeOfTheirMessage)
{
    addRoots(4);
    // The cursor was taken at r3's old time; r3 has since moved before r2.
    exec("UPDATE team_chat_messages SET sent_at = 1001.5 WHERE id = 'r3'");
    EXPECT_EQ(pageIds(cursorAt(1003, QStringLiteral("r3")), 10), QStringList{"r1"});
    // A cursor whose message is gone is taken as given.
    EXPECT_EQ(pageIds(cursorAt(1003, QStringLiteral("0-vanished")), 10), (QStringList{"r1", "r3", "r2"}));

    // Windows reload everything from a root on.
    const TeamChatRootPage window = store->teamChannelRootWindow(kLab, cursorAt(0, QStringLiteral("r3")));
    EXPECT_EQ(ids(window.messages), (QStringList{"r3", "r2", "r4"}));
    EXPECT_TRUE(window.hasOlderMessages);
    EXPECT_FALSE(store->teamChannelRootWindow(kLab, cursorAt(1001, QStringLiteral("r1"))).hasOlderMessages);
}

TEST_F(TeamChatHistoryTest, ADeletedRootStaysListedWhileAReplyLives)
{
    exec("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES ('self-member-id', 'me')");
    addMessage({QStringLiteral("root"), kLab, QString(), 1, QStringLiteral("ann"), 1000, true});
    addMessage({QStringLiteral("a"), kLab, QStringLiteral("root"), 2, QStringLiteral("bob"), 1001});
    addMessage({QStringLiteral("b"), kLab, QStringLiteral("root"), std::nullopt, QStringLiteral("cy"), 1002});
    addMessage({QStringLiteral("c"), kLab, QStringLiteral("root"), 4, QStringLiteral("me"), 1003});
    addMessage({QStringLiteral("d"), kLab, QStringLiteral("root"), 5, QStringLiteral("bob"), 1004, true});
    addMessage({QStringLiteral("e"), kLab, QStringLiteral("root"), 6, QStringLiteral("bob"), 1000.5});
    exec("INSERT INTO team_chat_reads (message_id, read_at) VALUES ('e', 1)");

    const TeamChatRootPage page = store->teamChannelRootPage(kLab, std::nullopt, 10);
    ASSERT_EQ(page.messages.size(), 1);
    const TeamChatMessage &root = page.messages.first();
    EXPECT_TRUE(root.isDeleted);
    // Pending, own and read replies count as replies but not as unread ones;
    // deleted replies not at all.
    EXPECT_EQ(root.replyCount, 4);
    EXPECT_EQ(root.unreadReplyCount, 1);
    EXPECT_EQ(root.replyParticipantMemberIDs, (QStringList{"bob", "cy", "me"}));
    EXPECT_EQ(root.lastReplyAt, Json::fromSecondsSince1970(1003));

    exec("UPDATE team_chat_messages SET deleted = 1 WHERE thread_root_id = 'root'");
    EXPECT_TRUE(store->teamChannelRootPage(kLab, std::nullopt, 10).messages.isEmpty());
    EXPECT_FALSE(store->teamThreadPage(QStringLiteral("root"), std::nullopt, 10).has_value());
}

TEST_F(TeamChatHistoryTest, ThreadPagesListRepliesOldestFirstAndPageBackward)
{
    addMessage({QStringLiteral("root")});
    for (int i = 1; i <= 5; ++i)
        addMessage({QStringLiteral("t%1").arg(i), kLab, QStringLiteral("root"), 10 + i, QStringLiteral("bob"),
                    2000.0 + i});
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("stray"), QStringLiteral("other"), QStringLiteral("root"), 99}); // foreign channel

    std::optional<TeamChatThreadPage> page = store->teamThreadPage(QStringLiteral("root"), std::nullopt, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->root.id, "root");
    EXPECT_EQ(page->root.replyCount, 5);
    EXPECT_EQ(ids(page->replies), (QStringList{"t4", "t5"}));
    EXPECT_TRUE(page->hasOlderReplies);

    page = store->teamThreadPage(QStringLiteral("root"), cursorAt(2004, QStringLiteral("t4")), 3);
    EXPECT_EQ(ids(page->replies), (QStringList{"t1", "t2", "t3"}));
    EXPECT_FALSE(page->hasOlderReplies);

    const std::optional<TeamChatThreadPage> window =
        store->teamThreadWindow(QStringLiteral("root"), cursorAt(2003, QStringLiteral("t3")));
    EXPECT_EQ(ids(window->replies), (QStringList{"t3", "t4", "t5"}));
    EXPECT_TRUE(window->hasOlderReplies);

    EXPECT_EQ(ids(store->teamThreadMessages(QStringLiteral("root"), 1)), (QStringList{"root", "t5"}));
    EXPECT_FALSE(store->teamThreadPage(QStringLiteral("t1"), std::nullopt, 5)); // a reply is no root
    EXPECT_FALSE(store->teamThreadPage(QStringLiteral("root"), std::nullopt, 0));
    EXPECT_TRUE(store->teamThreadMessages(QStringLiteral("missing"), 1).isEmpty());
}

TEST_F(TeamChatHistoryTest, OnlyAcknowledgedAndQuestionResponsesAreShown)
{
    addMessage({QStringLiteral("m1")});
    addMessage({QStringLiteral("gone"), kLab, QString(), 2, QStringLiteral("ann"), 1001, true});
    addMessage({QStringLiteral("reply"), kLab, QStringLiteral("gone"), 3, QStringLiteral("ann"), 1002});
    addReaction(QStringLiteral("m1"), QStringLiteral("zed"), QStringLiteral("question"));
    addReaction(QStringLiteral("m1"), QStringLiteral("amy"), QStringLiteral("question"));
    addReaction(QStringLiteral("m1"), QStringLiteral("bob"), QStringLiteral("agree"));
    addReaction(QStringLiteral("m1"), QStringLiteral("cy"), QStringLiteral("acknowledged"));
    addReaction(QStringLiteral("m1"), QStringLiteral("dan"), QStringLiteral("acknowledged"), false);
    addReaction(QStringLiteral("m1"), QString(), QStringLiteral("question"));
    addReaction(QStringLiteral("m1"), QStringLiteral("eve"), QStringLiteral("thumbs"));
    addReaction(QStringLiteral("gone"), QStringLiteral("amy"), QStringLiteral("question"));

    const QList<TeamChatMessage> page = store->teamChannelRootPage(kLab, std::nullopt, 10).messages;
    ASSERT_EQ(ids(page), (QStringList{"m1", "gone"}));
    EXPECT_EQ(page[0].reactions,
              (QList<TeamChatReactionSummary>{{TeamChatReactionKind::acknowledged, {QStringLiteral("cy")}},
                                              {TeamChatReactionKind::question,
                                               {QStringLiteral("amy"), QStringLiteral("zed")}}}));
    EXPECT_TRUE(page[1].reactions.isEmpty()); // deleted messages show none
}

TEST_F(TeamChatHistoryTest, MessagesByIdKeepTheOrderOfTheirFirstMention)
{
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("a")});
    addMessage({QStringLiteral("b"), kLab, QStringLiteral("a"), 2});
    addMessage({QStringLiteral("c"), QStringLiteral("other"), QStringLiteral("a"), 3}); // root in another channel
    addMessage({QStringLiteral("d"), kLab, QString(), 4, QStringLiteral("ann"), 1000, true});
    EXPECT_EQ(ids(store->teamVisibleMessages({"b", "a", "b", "x", "c", "d"})), (QStringList{"b", "a"}));
    EXPECT_TRUE(store->teamVisibleMessages({}).isEmpty());
}

TEST_F(TeamChatHistoryTest, StarsAreKeptOnceForReachableMessages)
{
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("a"), kLab, QString(), 1, QStringLiteral("ann"), 1000});
    addMessage({QStringLiteral("b"), kLab, QStringLiteral("a"), 2, QStringLiteral("ann"), 1001});
    addMessage({QStringLiteral("stray"), QStringLiteral("other"), QStringLiteral("a"), 3});

    EXPECT_FALSE(store->teamSetMessageStarred(QStringLiteral("stray"), true));
    EXPECT_FALSE(store->teamSetMessageStarred(QString(), true));
    EXPECT_FALSE(store->teamSetMessageStarred(QString(257, u'x'), false));
    EXPECT_TRUE(store->teamSetMessageStarred(QStringLiteral("a"), true));
    const QString firstStar = value("SELECT starred_at FROM team_chat_stars WHERE message_id = 'a'");
    clock->advance(std::chrono::minutes(5));
    EXPECT_TRUE(store->teamSetMessageStarred(QStringLiteral("a"), true));
    EXPECT_EQ(value("SELECT starred_at FROM team_chat_stars WHERE message_id = 'a'"), firstStar);
    EXPECT_TRUE(store->teamSetMessageStarred(QStringLiteral("b"), true));

    EXPECT_EQ(store->teamStarredMessageIDs(), (QSet<QString>{"a", "b"}));
    EXPECT_EQ(ids(store->teamStarredMessages(kLab, std::numeric_limits<qint64>::max())), (QStringList{"b", "a"}));
    EXPECT_EQ(ids(store->teamStarredMessages(kLab, 0)), QStringList{"b"});
    // Each star change leaves a private "saved" record.
    EXPECT_EQ(value("SELECT group_concat(target_id || '=' || value) FROM (SELECT * FROM team_chat_attention "
                    "WHERE kind = 'saved' ORDER BY target_id)"),
              "a=1,b=1");

    EXPECT_TRUE(store->teamSetMessageStarred(QStringLiteral("a"), false));
    exec("UPDATE team_channels SET deleted = 1 WHERE id = 'lab'");
    EXPECT_TRUE(store->teamStarredMessageIDs().isEmpty());
    EXPECT_EQ(value("SELECT value FROM team_chat_attention WHERE kind = 'saved' AND target_id = 'a'"), "0");
}

TEST_F(TeamChatHistoryTest, ChannelListOrdersByNameWithoutCase)
{
    addChannel({QStringLiteral("c1"), QStringLiteral("beta")});
    addChannel({QStringLiteral("c2"), QStringLiteral("Alpha"), true, false, true});
    addChannel({QStringLiteral("c3"), QStringLiteral("gamma"), true, true});
    addChannel({QStringLiteral("c4"), QString(), false});
    exec("UPDATE team_channels SET research_tools = 1 WHERE id = 'c1'");
    EXPECT_EQ(store->teamChannels(),
              (QList<TeamChannel>{{QStringLiteral("c2"), QStringLiteral("Alpha"), QString(), false, true},
                                  {QStringLiteral("c1"), QStringLiteral("beta"), QString(), true, false},
                                  {kLab, kLab, QString(), false, false}}));
}

TEST_F(TeamChatHistoryTest, RowsWithoutTheirEssentialCellsDecodeToNothing)
{
    const EmailStore::Row complete{{QStringLiteral("id"), SQLValue(QStringLiteral("m"))},
                                   {QStringLiteral("channel_id"), SQLValue(QStringLiteral("lab"))},
                                   {QStringLiteral("body"), SQLValue(QStringLiteral("hi"))},
                                   {QStringLiteral("sent_at"), SQLValue(qint64(1000))},
                                   {QStringLiteral("seq"), SQLValue(7.9)},
                                   {QStringLiteral("pending"), SQLValue(qint64(2))},
                                   {QStringLiteral("mentions"), SQLValue(QStringLiteral("not json"))},
                                   {QStringLiteral("reply_participants"), SQLValue(QStringLiteral("b,,a,"))}};
    const std::optional<TeamChatMessage> message = EmailStore::teamChatMessage(complete);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->sentAt, Json::fromSecondsSince1970(1000));
    EXPECT_EQ(message->seq, 7);
    EXPECT_FALSE(message->pending);
    EXPECT_TRUE(message->mentions.isEmpty());
    EXPECT_EQ(message->replyParticipantMemberIDs, (QStringList{"a", "b"}));

    for (const char *column : {"id", "channel_id", "body", "sent_at"}) {
        SCOPED_TRACE(column);
        EmailStore::Row broken = complete;
        broken.insert(QString::fromUtf8(column), SQLValue(QByteArray("blob")));
        EXPECT_FALSE(EmailStore::teamChatMessage(broken));
    }
}

} // namespace
