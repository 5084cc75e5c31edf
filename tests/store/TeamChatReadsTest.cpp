#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kTeamChatReadsLab = QStringLiteral("lab");
const QString kMe = QStringLiteral("me");

class TeamChatReadsTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kTeamChatReadsLab});
    }

    qint64 markRead(const QStringList &ids, const QString &channel = kTeamChatReadsLab)
    {
        return store->teamMarkMessagesRead(ids, channel, kMe, clock->now());
    }

    QHash<QString, qint64> unread() { return store->teamUnreadCounts(kMe); }
};

TEST_F(TeamChatReadsTest, ReceiptsGoOnlyToCountableMessagesOfTheChannel)
{
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("a")});
    addMessage({QStringLiteral("b"), kTeamChatReadsLab, QStringLiteral("a"), 2});
    addMessage({QStringLiteral("foreign"), QStringLiteral("other"), QString(), 3});
    addMessage({QStringLiteral("mine"), kTeamChatReadsLab, QString(), 4, kMe});
    addMessage({QStringLiteral("removed"), kTeamChatReadsLab, QString(), 5, QStringLiteral("ann"), 1000, true});
    addMessage({QStringLiteral("waiting"), kTeamChatReadsLab, QString(), std::nullopt});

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
        addMessage({QStringLiteral("r%1").arg(seq), kTeamChatReadsLab, QString(), seq, seq == 3 ? kMe : QStringLiteral("ann")});
    addMessage({QStringLiteral("reply"), kTeamChatReadsLab, QStringLiteral("r1"), 2});
    addMessage({QStringLiteral("pending"), kTeamChatReadsLab, QString(), std::nullopt});

    store->teamMarkChannelRead(kTeamChatReadsLab, 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads WHERE message_id IN ('r11', 'reply', 'pending')"), 0);
    EXPECT_EQ(value("SELECT read_at FROM team_chat_reads WHERE message_id = 'r3'").toDouble(),
              Json::secondsSince1970(clock->now()));
}

TEST_F(TeamChatReadsTest, UnreadRepliesCountTowardTheirChannelAndRoot)
{
    addMessage({QStringLiteral("read-root"), kTeamChatReadsLab, QString(), 1});
    addMessage({QStringLiteral("x1"), kTeamChatReadsLab, QStringLiteral("read-root"), 2});
    addMessage({QStringLiteral("x2"), kTeamChatReadsLab, QStringLiteral("read-root"), 3});
    addMessage({QStringLiteral("new-root"), kTeamChatReadsLab, QString(), 4});
    addMessage({QStringLiteral("own-reply"), kTeamChatReadsLab, QStringLiteral("read-root"), 5, kMe});
    markRead({"read-root"});

    EXPECT_EQ(unread(), (QHash<QString, qint64>{{kTeamChatReadsLab, 3}}));
    EXPECT_EQ(store->teamUnreadReplyCounts(kTeamChatReadsLab, kMe), (QHash<QString, qint64>{{QStringLiteral("read-root"), 2}}));

    // A reply whose root was deleted still counts for the channel.
    exec("UPDATE team_chat_messages SET deleted = 1 WHERE id = 'read-root'");
    EXPECT_EQ(unread().value(kTeamChatReadsLab), 3);
    EXPECT_EQ(store->teamUnreadReplyCounts(kTeamChatReadsLab, kMe).value(QStringLiteral("read-root")), 2);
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
    addMessage({QStringLiteral("stray"), kTeamChatReadsLab, QStringLiteral("root"), 2}); // root of another channel
    EXPECT_EQ(unread(), (QHash<QString, qint64>{{QStringLiteral("archived"), 1}, {QStringLiteral("other"), 1}}));
}

TEST_F(TeamChatReadsTest, FirstUnreadRootLeadsToTheEarliestThreadWithNews)
{
    addMessage({QStringLiteral("old"), kTeamChatReadsLab, QString(), 3});
    addMessage({QStringLiteral("older"), kTeamChatReadsLab, QString(), 2});
    addMessage({QStringLiteral("newer"), kTeamChatReadsLab, QString(), 7});
    addMessage({QStringLiteral("late-reply"), kTeamChatReadsLab, QStringLiteral("older"), 9});
    markRead({"old", "older", "newer"});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kTeamChatReadsLab, kMe), 2);

    markRead({"late-reply"});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kTeamChatReadsLab, kMe), std::nullopt);

    addMessage({QStringLiteral("own"), kTeamChatReadsLab, QString(), 1, kMe});
    addMessage({QStringLiteral("fresh"), kTeamChatReadsLab, QString(), 8});
    EXPECT_EQ(store->teamFirstUnreadRootSequence(kTeamChatReadsLab, kMe), 8);
}

} // namespace
