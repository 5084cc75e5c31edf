#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kMe = QStringLiteral("me");

class TeamChatReadsTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kLab});
    }

    qint64 markRead(const QStringList &ids, const QString &channel = kLab)
    {
        return store->teamMarkMessagesRead(ids, channel, kMe, clock->now());
    }

    QHash<QString, qint64> unread() { return store->teamUnreadCounts(kMe); }
};

TEST_F(TeamChatReadsTest, ReceiptsGoOnlyToCountableMessagesOfTheChannel)
{
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("a")});
    addMessage({QStringLiteral("b"), kLab, QStringLiteral("a"), 2});
    addMessage({QStringLiteral("foreign"), QStringLiteral("other"), QString(), 3});
    addMessage({QStringLiteral("mine"), kLab, QString(), 4, kMe});
    addMessage({QStringLiteral("removed"), kLab, QString(), 5, QStringLiteral("ann"), 1000, true});
    addMessage({QStringLiteral("waiting"), kLab, QString(), std::nullopt});

    EXPECT_EQ(markRead({"b", "", "a", "b", "foreign", "mine", "removed", "waiting"}), 2);
    EXPECT_EQ(value("SELECT group_concat(message_id) FROM (SELECT message_id FROM team_chat_reads ORDER BY 1)"),
              "a,b");
    // A second receipt keeps the first read time and counts nothing.
    const QString firstRead = value("SELECT read_at FROM team_chat_reads WHERE message_id = 'a'");
    clock->advance(std::chrono::hours(1));
    EXPECT_EQ(markRead({"a"}), 0);
    EXPECT_EQ(value("SELECT read_at FROM team_chat_reads WHERE message_id = 'a'"), firstRead);
    // Each new receipt became one "read" record.
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_attention WHERE kind = 'read' AND value = 1"), 2);

    EXPECT_EQ(markRead({"mine"}, QString()), 0);
    EXPECT_EQ(markRead({"", ""}), 0);
}

TEST_F(TeamChatReadsTest, MarkingAChannelReadCoversRootsUpToTheSequence)
{
    for (int seq = 1; seq <= 11; ++seq)
        addMessage({QStringLiteral("r%1").arg(seq), kLab, QString(), seq, seq == 3 ? kMe : QStringLiteral("ann")});
    addMessage({QStringLiteral("reply"), kLab, QStringLiteral("r1"), 2});
    addMessage({QStringLiteral("pending"), kLab, QString(), std::nullopt});

    store->teamMarkChannelRead(kLab, 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads WHERE message_id IN ('r11', 'reply', 'pending')"), 0);
    EXPECT_EQ(value("SELECT read_at FROM team_chat_reads WHERE message_id = 'r3'").toDouble(),
              Json::secondsSince1970(clock->now()));
}

TEST_F(TeamChatReadsTest, UnreadRepliesCountTowardTheirChannelAndRoot)
{
    addMessage({QStringLiteral("read-root"), kLab, QString(), 1});
    addMessage({QStringLiteral("x1"), kLab, QStringLiteral("read-root"), 2});
    addMessage({QStringLiteral("x2"), kLab, QStringLiteral("read-root"), 3});
    addMessage({QStringLiteral("new-root"), kLab, QString(), 4});
    addMessage({QStringLiteral("own-reply"), kLab, QStringLiteral("read-root"), 5, kMe});
    markRead({"read-root"});

    EXPECT_EQ(unread(), (QHash<QString, qint64>{{kLab, 3}}));
    EXPECT_EQ(store->teamUnreadReplyCounts(kLab, kMe), (QHash<QString, qint64>{{QStringLiteral("read-root"), 2}}));

    // A reply whose root was deleted still counts for the channel.
    exec("UPDATE team_chat_messages SET deleted = 1 WHERE id = 'read-root'");
    EXPECT_EQ(unread().value(kLab), 3);
    EXPECT_EQ(store->teamUnreadReplyCounts(kLab, kMe).value(QStringLiteral("read-root")), 2);
}

TEST_F(TeamChatReadsTest, ChannelsCountOnlyWhileLiveAndNamed)
{
    addChannel({QStringLiteral("archived"), QString(), true, false, true});
    addChannel({QStringLiteral("unnamed")});
    exec("UPDATE team_channels SET name = '' WHERE id = 'unnamed'");
    addChannel({QStringLiteral("removed"), QString(), true, true});
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("a"), QStringLiteral("archived")});
    addMessage({QStringLiteral("u"), QStringLiteral("unnamed")});
    addMessage({QStringLiteral("r"), QStringLiteral("removed")});
    addMessage({QStringLiteral("root"), QStringLiteral("other"), QString(), 1});
    addMessage({QStringLiteral("stray"), kLab, QStringLiteral("root"), 2}); // root of another channel
    EXPECT_EQ(unread(), (QHash<QString, qint64>{{QStringLiteral("archived"), 1}, {QStringLiteral("other"), 1}}));
}

TEST_F(TeamChatReadsTest, FirstUnreadRootLeadsToTheEarliestThreadWithNews)
{
    addMessage({QStringLiteral("old"), kLab, QString(), 3});
    addMessage({QStringLiteral("older"), kLab, QString(), 2});
    addMessage({QStringLiteral("newer"), kLab, QString(), 7});
    addMessage({QStringLiteral("late-reply"), kLab, QStringLiteral("older"), 9});
    markRead({"old", "older", "newer"});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kLab, kMe), 2);

    markRead({"late-reply"});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kLab, kMe), std::nullopt);

    addMessage({QStringLiteral("own"), kLab, QString(), 1, kMe});
    addMessage({QStringLiteral("fresh"), kLab, QString(), 8});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kLab, kMe), 8);
}

} // namespace
