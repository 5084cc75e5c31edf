#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kAccount = QStringLiteral("acct");
const QString kWorkspace = QStringLiteral("ws");

TeamChatDrafts channelText(const QString &channel, const QString &text)
{
    TeamChatDrafts drafts;
    drafts.channelDrafts.insert(channel, text);
    return drafts;
}

using TeamChatDraftsStoreTest = TeamChatStoreTest;

TEST_F(TeamChatDraftsStoreTest, APairNeverWrittenReadsAsEmptyWithoutAWrite)
{
    EXPECT_EQ(store->teamChatDrafts(kAccount, kWorkspace), TeamChatDrafts());
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_drafts"), 0);
}

TEST_F(TeamChatDraftsStoreTest, RecordsAreKeptPerAccountAndWorkspace)
{
    store->teamMergeChatDrafts({}, channelText(QStringLiteral("c"), QStringLiteral("one")), kAccount, kWorkspace, {});
    store->teamMergeChatDrafts({}, channelText(QStringLiteral("c"), QStringLiteral("two")), kAccount,
                               QStringLiteral("ws2"), {});
    store->teamMergeChatDrafts({}, channelText(QStringLiteral("c"), QStringLiteral("three")), QStringLiteral("acct2"),
                               kWorkspace, {});
    store->teamMergeChatDrafts(channelText(QStringLiteral("c"), QStringLiteral("one")),
                               channelText(QStringLiteral("c"), QStringLiteral("one more")), kAccount, kWorkspace, {});

    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_drafts"), 3);
    EXPECT_EQ(store->teamChatDrafts(kAccount, kWorkspace).channelDrafts.value(QStringLiteral("c")), "one more");
    EXPECT_EQ(store->teamChatDrafts(kAccount, QStringLiteral("ws2")).channelDrafts.value(QStringLiteral("c")), "two");
    EXPECT_EQ(store->teamChatDrafts(QStringLiteral("acct2"), kWorkspace).channelDrafts.value(QStringLiteral("c")),
              "three");
}

TEST_F(TeamChatDraftsStoreTest, AMergeKeepsWhatAnotherWriterStoredMeanwhile)
{
    TeamChatDrafts seen = channelText(QStringLiteral("a"), QStringLiteral("draft a"));
    seen.channelDrafts.insert(QStringLiteral("b"), QStringLiteral("draft b"));
    store->teamMergeChatDrafts({}, seen, kAccount, kWorkspace, {});
    // Meanwhile a send cleared channel a, and another window wrote c.
    TeamChatDrafts other = seen;
    other.channelDrafts.remove(QStringLiteral("a"));
    other.channelDrafts.insert(QStringLiteral("c"), QStringLiteral("draft c"));
    store->teamMergeChatDrafts(seen, other, kAccount, kWorkspace, {});

    // This composer changed only b; a stays cleared and c stays.
    TeamChatDrafts changed = seen;
    changed.channelDrafts.insert(QStringLiteral("b"), QStringLiteral("draft b, longer"));
    store->teamMergeChatDrafts(seen, changed, kAccount, kWorkspace, {});
    const QMap<QString, QString> expected{{QStringLiteral("b"), QStringLiteral("draft b, longer")},
                                          {QStringLiteral("c"), QStringLiteral("draft c")}};
    EXPECT_EQ(store->teamChatDrafts(kAccount, kWorkspace).channelDrafts, expected);

    // Removing b removes it; a retried key takes the composer's value even
    // when it did not change in memory.
    TeamChatDrafts removed = changed;
    removed.channelDrafts.remove(QStringLiteral("b"));
    store->teamMergeChatDrafts(changed, removed, kAccount, kWorkspace, {QStringLiteral("channelText:a")});
    const QMap<QString, QString> afterRemoval{{QStringLiteral("a"), QStringLiteral("draft a")},
                                              {QStringLiteral("c"), QStringLiteral("draft c")}};
    EXPECT_EQ(store->teamChatDrafts(kAccount, kWorkspace).channelDrafts, afterRemoval);
}

TEST_F(TeamChatDraftsStoreTest, AnUnreadableRecordFailsAndStaysAsItIs)
{
    exec("INSERT INTO team_chat_drafts (account_id, workspace_id, payload) VALUES (?, ?, ?)",
         {kAccount, kWorkspace, QByteArray(R"({"channelDrafts":{"c":5}})")});
    EXPECT_THROW(store->teamChatDrafts(kAccount, kWorkspace), DecodingError);
    EXPECT_THROW(store->teamMergeChatDrafts({}, channelText(QStringLiteral("c"), QStringLiteral("x")), kAccount,
                                            kWorkspace, {}),
                 DecodingError);
    EXPECT_EQ(value("SELECT payload FROM team_chat_drafts"), R"({"channelDrafts":{"c":5}})");
    // A payload that is not a blob reads as the empty record.
    exec("UPDATE team_chat_drafts SET payload = 'text'");
    EXPECT_EQ(store->teamChatDrafts(kAccount, kWorkspace), TeamChatDrafts());
}

} // namespace
