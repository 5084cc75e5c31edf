#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kMe = QStringLiteral("me");

using Access = TeamSyncClient::MemberChannelAccess;

class TeamActivityTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kLab});
    }

    void mention(const QString &id, double sentAt, const QString &root = QString(), qint64 seq = 1)
    {
        MessageRow row{id, kLab, root, seq, QStringLiteral("ann"), sentAt};
        row.mentions = QStringLiteral(R"(["bob","me"])");
        addMessage(row);
    }

    QStringList feed(const QString &filter = QString(), bool unreadOnly = false, qint64 limit = 100,
                     qint64 offset = 0, const Access &access = Access{Access::Mode::all, {}, {}})
    {
        QStringList result;
        for (const TeamChatActivityItem &item : store->teamActivity(kMe, limit, offset, filter, unreadOnly, access)) {
            result << item.message.id + (item.mentioned ? QStringLiteral("@") : QString())
                    + (item.unread ? QStringLiteral("*") : QString());
        }
        return result;
    }
};

TEST_F(TeamActivityTest, MentionsAndFollowedRepliesAreListedNewestFirst)
{
    addMessage({QStringLiteral("root"), kLab, QString(), 1, QStringLiteral("ann"), 100});
    addMessage({QStringLiteral("quiet-root"), kLab, QString(), 2, QStringLiteral("ann"), 101});
    mention(QStringLiteral("shout"), 300);
    addMessage({QStringLiteral("reply"), kLab, QStringLiteral("root"), 3, QStringLiteral("cy"), 200});
    mention(QStringLiteral("reply-mention"), 250, QStringLiteral("root"), 4);
    store->teamSetAttention(QStringLiteral("follow"), QStringLiteral("root"), true);
    store->teamSetAttention(QStringLiteral("follow"), QStringLiteral("quiet-root"), true);
    exec("INSERT INTO team_chat_reads (message_id, read_at) VALUES ('reply', 1)");

    // A followed root itself is no activity; a reply that also mentions the
    // member is listed once.
    EXPECT_EQ(feed(), (QStringList{"shout@*", "reply-mention@*", "reply"}));
    EXPECT_EQ(feed(QStringLiteral("mentions")), (QStringList{"shout@*", "reply-mention@*"}));
    EXPECT_EQ(feed(QStringLiteral("threads")), (QStringList{"reply-mention@*", "reply"}));
    EXPECT_EQ(feed(QString(), true), (QStringList{"shout@*", "reply-mention@*"}));
    // Reading the feed writes no receipts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reads"), 1);
}

TEST_F(TeamActivityTest, OwnPendingAndRemovedMessagesNeverAppear)
{
    addChannel({QStringLiteral("gone"), QString(), true, true});
    MessageRow own{QStringLiteral("own"), kLab, QString(), 1, kMe, 10};
    own.mentions = QStringLiteral(R"(["me"])");
    addMessage(own);
    mention(QStringLiteral("pending"), 20);
    exec("UPDATE team_chat_messages SET seq = NULL WHERE id = 'pending'");
    mention(QStringLiteral("deleted"), 30);
    exec("UPDATE team_chat_messages SET deleted = 1 WHERE id = 'deleted'");
    MessageRow elsewhere{QStringLiteral("elsewhere"), QStringLiteral("gone"), QString(), 2, QStringLiteral("ann"), 40};
    elsewhere.mentions = QStringLiteral(R"(["me"])");
    addMessage(elsewhere);
    MessageRow broken{QStringLiteral("broken"), kLab, QString(), 3, QStringLiteral("ann"), 50};
    broken.mentions = QStringLiteral("[\"me\"");
    addMessage(broken);
    MessageRow object{QStringLiteral("object"), kLab, QString(), 4, QStringLiteral("ann"), 60};
    object.mentions = QStringLiteral(R"({"who":"me"})");
    addMessage(object);

    for (const QString &filter : {QString(), QStringLiteral("mentions"), QStringLiteral("threads")})
        EXPECT_TRUE(feed(filter).isEmpty());
}

TEST_F(TeamActivityTest, PagingClampsItsLimitAndOffset)
{
    for (int i = 0; i < 120; ++i)
        mention(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')), 1000 + i);
    EXPECT_EQ(feed(QString(), false, 0), QStringList{"m119@*"});
    EXPECT_EQ(feed(QString(), false, 500).size(), 100);
    EXPECT_EQ(feed(QString(), false, 2, -5), (QStringList{"m119@*", "m118@*"}));
    EXPECT_EQ(feed(QString(), false, 2, 119), QStringList{"m000@*"});
    // Channels the member may not see are left out.
    const Access otherChannelOnly{Access::Mode::selected, {QStringLiteral("other")}, {}};
    EXPECT_TRUE(feed(QString(), false, 100, 0, otherChannelOnly).isEmpty());
}

TEST_F(TeamActivityTest, ConversationsAreCachedAsOneList)
{
    EXPECT_TRUE(store->teamStoredConversations().isEmpty());
    const QList<TeamConversation> conversations{
        {QStringLiteral("dm:ann"), QStringLiteral("dm"), QStringLiteral("Ann"), {"me", "ann"}, QStringLiteral("me")},
        {QStringLiteral("group:x"), QStringLiteral("group"), QStringLiteral("X"), {}, QStringLiteral("ann")}};
    store->teamStoreConversations(conversations);
    EXPECT_EQ(store->teamStoredConversations(), conversations);
    store->teamStoreConversations({});
    EXPECT_TRUE(store->teamStoredConversations().isEmpty());

    exec("UPDATE team_sync_meta SET value = '[{\"id\":\"dm:ann\"}]' WHERE key = 'conversations'");
    EXPECT_THROW(store->teamStoredConversations(), DecodingError);
}

} // namespace
