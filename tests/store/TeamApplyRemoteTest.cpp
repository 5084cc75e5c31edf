// Applying pulled pages: convergence, the cursor's compare-and-set, staged
// chat changes, message ownership, channel rows and acknowledgements.
#include "TeamCollabFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include <QJsonDocument>

#include <algorithm>
#include <numeric>

namespace {

const QDateTime sentAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
const QString general = QStringLiteral("general-id");

TeamChatMessage message(const QString &id, const QString &sender, std::optional<qint64> seq,
                        const QString &createOpID, const QString &body = QStringLiteral("hello"),
                        const QString &channel = QStringLiteral("c1"))
{
    TeamChatMessage result;
    result.id = id;
    result.channelId = channel;
    result.body = body;
    result.senderMemberId = sender;
    result.senderName = sender + QStringLiteral(" name");
    result.sentAt = sentAt;
    result.seq = seq;
    result.createOpID = createOpID;
    return result;
}

TeamChatMutation edit(const QString &opID, const QString &author, qint64 millis, const QString &body,
                      const QString &messageID = QStringLiteral("m1"))
{
    return TeamChatMutation::makeEdit(opID, messageID, author, TeamCollabTest::hlc(millis), body,
                                      {QStringLiteral("bo")}, sentAt.addSecs(millis / 1000));
}

TeamChatMutation deletion(const QString &opID, const QString &author, qint64 millis)
{
    return TeamChatMutation::makeDeletion(opID, QStringLiteral("m1"), author, TeamCollabTest::hlc(millis));
}

TeamChatReactionMutation reaction(const QString &opID, const QString &author, TeamChatReactionKind kind,
                                  bool active, qint64 millis)
{
    return {opID, QStringLiteral("m1"), author, kind, active, TeamCollabTest::hlc(millis)};
}

TeamChannelMutation channelChange(const QString &opID, TeamChannelMutation::Kind kind, qint64 millis,
                                  std::optional<QString> name, std::optional<QString> description = std::nullopt,
                                  const QString &channelID = QStringLiteral("c1"))
{
    TeamChannelMutation mutation;
    mutation.opID = opID;
    mutation.channelID = channelID;
    mutation.authorMemberID = QStringLiteral("ann");
    mutation.kind = kind;
    mutation.hlc = TeamCollabTest::hlc(millis);
    mutation.name = std::move(name);
    mutation.description = std::move(description);
    return mutation;
}

TeamRemotePage pageOf(QList<TeamChatMessage> messages = {}, QList<TeamChatMutation> mutations = {},
                      QList<TeamChatReactionMutation> reactions = {}, QList<TeamChannelMutation> channelMutations = {},
                      QList<TeamChannel> channels = {})
{
    TeamRemotePage page;
    page.messages = std::move(messages);
    page.mutations = std::move(mutations);
    page.reactionMutations = std::move(reactions);
    page.channelMutations = std::move(channelMutations);
    page.channels = std::move(channels);
    page.selfMemberID = QStringLiteral("me");
    page.protectedChannelID = general;
    return page;
}

// The shared state a page can change. A deleted message is compared as its
// tombstone: which edit text it held when the delete arrived depends on the
// order of arrival, and edits after a delete are dropped.
std::string mirrorSnapshot()
{
    return "channels: "
        + TeamCollabTest::rows(QStringLiteral(
            "SELECT id, name, description, created, name_hlc, description_hlc, deleted, research_tools "
            "FROM team_channels ORDER BY id"))
        + "\nmessages: "
        + TeamCollabTest::rows(QStringLiteral(
            "SELECT id, channel_id, sender_member_id, sender_name, seq, create_op_id, deleted, delete_hlc, "
            "CASE WHEN deleted = 1 THEN '' ELSE body END, CASE WHEN deleted = 1 THEN '' ELSE mutation_hlc END, "
            "CASE WHEN deleted = 1 THEN '' ELSE mentions END, CASE WHEN deleted = 1 THEN NULL ELSE edited_at END "
            "FROM team_chat_messages ORDER BY id"))
        + "\nstaged: "
        + TeamCollabTest::rows(QStringLiteral(
            "SELECT op_id, message_id, author_member_id, kind, hlc, body FROM team_chat_pending_mutations "
            "ORDER BY op_id"))
        + "\nreactions: "
        + TeamCollabTest::rows(QStringLiteral(
            "SELECT message_id, member_id, reaction, active, hlc, op_id FROM team_chat_reactions "
            "ORDER BY message_id, member_id"));
}

struct ConvergenceCase
{
    const char *name;
    QList<TeamRemotePage> pages;
    // What every order must end in (a projection of the snapshot).
    const char *expectedQuery;
    const char *expected;
};

class TeamApplyConvergenceTest : public TeamCollabTest, public ::testing::WithParamInterface<ConvergenceCase>
{
};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, TeamApplyConvergenceTest,
    ::testing::Values(
        ConvergenceCase{
            "sendersEditsApplyInClockOrder",
            {pageOf({message("m1", "ann", 5, "op-m1")}),
             pageOf({}, {edit("e1", "ann", 2000, "first")}),
             pageOf({}, {edit("e2", "ann", 3000, "second"), edit("x1", "bo", 3500, "not theirs")}),
             pageOf({}, {edit("e3", "ann", 2500, "in between")})},
            "SELECT m.body, m.mutation_hlc, (SELECT group_concat(op_id) FROM team_chat_pending_mutations) "
            "FROM team_chat_messages m",
            "second|0000000003000-0000-dev-a|x1"},
        ConvergenceCase{
            "deleteWinsOverEveryEdit",
            {pageOf({message("m1", "ann", 5, "op-m1")}),
             pageOf({}, {edit("e1", "ann", 2000, "first")}),
             pageOf({}, {deletion("d1", "ann", 4000)}),
             pageOf({}, {edit("e5", "ann", 5000, "too late"), deletion("d0", "ann", 3000)})},
            "SELECT deleted, delete_hlc, (SELECT COUNT(*) FROM team_chat_pending_mutations) FROM team_chat_messages",
            "1|0000000004000-0000-dev-a|0"},
        ConvergenceCase{
            "reactionsLastWriterWinsPerMember",
            {pageOf({message("m1", "ann", 5, "op-m1")}),
             pageOf({}, {}, {reaction("r1", "ann", TeamChatReactionKind::agree, true, 1000)}),
             pageOf({}, {}, {reaction("r2", "ann", TeamChatReactionKind::agree, false, 2000)}),
             pageOf({}, {},
                    {reaction("r3", "bo", TeamChatReactionKind::question, true, 1500),
                     reaction("r4", "bo", TeamChatReactionKind::acknowledged, true, 1200)})},
            "SELECT member_id, reaction, active FROM team_chat_reactions ORDER BY member_id",
            "ann|agree|0 / bo|question|1"},
        ConvergenceCase{
            "channelPropertiesFollowTheirOwnClocks",
            {pageOf({}, {}, {}, {}, {TeamChannel{"c1", "bench", "", false, false}}),
             pageOf({}, {}, {}, {channelChange("c-create", TeamChannelMutation::Kind::create, 1000, "bench", "")}),
             pageOf({}, {}, {}, {channelChange("c-name", TeamChannelMutation::Kind::set, 3000, "bench-two")}),
             pageOf({}, {}, {},
                    {channelChange("c-desc", TeamChannelMutation::Kind::set, 2000, std::nullopt, "Pipettes"),
                     channelChange("c-old", TeamChannelMutation::Kind::set, 2500, "bench-old")})},
            "SELECT name, description, created FROM team_channels",
            "bench-two|Pipettes|1"}),
    [](const ::testing::TestParamInfo<ConvergenceCase> &info) { return std::string(info.param.name); });

TEST_P(TeamApplyConvergenceTest, everyOrderAndRepetitionEndsInTheSameState)
{
    const ConvergenceCase &scenario = GetParam();
    QList<int> order(scenario.pages.size());
    std::iota(order.begin(), order.end(), 0);
    std::optional<std::string> reference;
    do {
        store().teamResetLocalData();
        // Every page twice: the same operations arriving again change nothing.
        for (int round = 0; round < 2; ++round) {
            for (int index : order)
                store().teamApplyRemote(scenario.pages.at(index));
        }
        const std::string snapshot = mirrorSnapshot();
        if (!reference) {
            reference = snapshot;
            EXPECT_EQ(rows(QLatin1String(scenario.expectedQuery)), scenario.expected);
        }
        std::string applied;
        for (int index : order)
            applied += std::to_string(index);
        EXPECT_EQ(snapshot, *reference) << "pages in the order " << applied;
    } while (std::next_permutation(order.begin(), order.end()));
}

using TeamApplyRemoteTest = TeamCollabTest;

TEST_F(TeamApplyRemoteTest, emptyPageStoresItsCursor)
{
    TeamRemotePage page = pageOf();
    page.cursor = TeamPageCursor{0, 17};
    const TeamRemoteApplyResult result = store().teamApplyRemote(page);
    EXPECT_EQ(result, (TeamRemoteApplyResult{{}, false}));
    EXPECT_EQ(store().teamCursor(), 17);
}

TEST_F(TeamApplyRemoteTest, pagePulledBeforeTheCursorMovedIsNotApplied)
{
    setMeta(QStringLiteral("cursor"), QStringLiteral("100"));
    // The sync engine reads where to pull from …
    const qint64 pulledFrom = store().teamCursor();
    // … and while the page is on its way the user asks for a backfill,
    // which restarts the pull at 0.
    store().teamRequestChatBackfill();

    TeamRemotePage page = pageOf({message("m1", "ann", 120, "op-m1")});
    page.cursor = TeamPageCursor{pulledFrom, 150};
    EXPECT_EQ(store().teamApplyRemote(page), (TeamRemoteApplyResult{{}, true}));
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("0")) << "the restart is not undone";
    EXPECT_EQ(count(QStringLiteral("team_chat_messages")), 0) << "nothing of the stale page is written";

    // The replay pulls from 0 and brings the same operations again.
    page.cursor = TeamPageCursor{store().teamCursor(), 150};
    EXPECT_FALSE(store().teamApplyRemote(page).cursorMoved);
    EXPECT_EQ(store().teamCursor(), 150);
    EXPECT_EQ(count(QStringLiteral("team_chat_messages")), 1);

    // A server rewind run by another store instance (its own connection)
    // while the page is on its way is protected the same way.
    const qint64 beforeRewind = store().teamCursor();
    StoreSeeding::openStore(databasePath())->teamHandleServerRewind(0);
    page.cursor = TeamPageCursor{beforeRewind, 200};
    EXPECT_TRUE(store().teamApplyRemote(page).cursorMoved);
    EXPECT_EQ(store().teamCursor(), 0);

    // Storing conversation channels touches no cursor at all.
    setMeta(QStringLiteral("cursor"), QStringLiteral("300"));
    TeamRemotePage channelsOnly;
    channelsOnly.channels = {TeamChannel{"dm:ann:bo", "ann-bo", "", false, false}};
    EXPECT_FALSE(store().teamApplyRemote(channelsOnly).cursorMoved);
    EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("300"));
    EXPECT_EQ(count(QStringLiteral("team_channels"), QStringLiteral("id = 'dm:ann:bo'")), 1);
}

TEST_F(TeamApplyRemoteTest, failureInAnyStepLeavesCursorAndTablesAsTheyWere)
{
    setMeta(QStringLiteral("cursor"), QStringLiteral("10"));
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_reactions BEFORE INSERT ON main.team_chat_reactions "
                        "BEGIN SELECT RAISE(ABORT, 'reaction refused'); END"));
    TeamRemotePage page = pageOf({message("m1", "ann", 11, "op-m1")}, {edit("e1", "ann", 2000, "v1")},
                                 {reaction("r1", "bo", TeamChatReactionKind::agree, true, 1000)});
    page.cursor = TeamPageCursor{10, 12};
    EXPECT_EQ(storeErrorOf([&] { store().teamApplyRemote(page); }), "reaction refused");
    exec(QStringLiteral("DROP TRIGGER temp.refuse_reactions"));

    EXPECT_EQ(store().teamCursor(), 10);
    EXPECT_EQ(count(QStringLiteral("team_chat_messages")) + count(QStringLiteral("team_chat_pending_mutations")), 0);
    EXPECT_EQ(store().teamApplyRemote(page).appliedStamps,
              QStringList({hlc(2000), hlc(1000)})) << "the same page applies cleanly afterwards";
}

TEST_F(TeamApplyRemoteTest, stagedChangesWaitForTheirMessage)
{
    EXPECT_TRUE(store().teamApplyRemote(pageOf({}, {edit("e1", "ann", 2000, "v1")})).appliedStamps.isEmpty());
    EXPECT_EQ(count(QStringLiteral("team_chat_pending_mutations")), 1);

    const TeamRemoteApplyResult result = store().teamApplyRemote(
        pageOf({message("m1", "ann", 5, "op-m1")}, {edit("x1", "bo", 3000, "someone else's")}));
    EXPECT_EQ(result.appliedStamps, QStringList{hlc(2000)});
    EXPECT_EQ(rows(QStringLiteral("SELECT body, mentions, edited_at, mutation_hlc FROM team_chat_messages")),
              "v1|[\"bo\"]|1772352002|" + hlc(2000).toStdString());
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_chat_pending_mutations")), "x1")
        << "another member's edit is never applied and stays staged";
}

TEST_F(TeamApplyRemoteTest, editsThatWouldEmptyAMessageOrRepeatItsStampAreDropped)
{
    TeamChatMessage withFile = message("m2", "ann", 6, "op-m2");
    withFile.refs = {TeamChatRef{QStringLiteral("attachment"), QStringLiteral("notes.txt"),
                                 QStringLiteral("{\"byteCount\":10,\"contentType\":\"text/plain\",\"sha256\":\"")
                                     + QString(64, QLatin1Char('a')) + QStringLiteral("\"}"),
                                 QStringLiteral("att-1")}};
    store().teamApplyRemote(pageOf({message("m1", "ann", 5, "op-m1"), withFile}));

    const TeamRemoteApplyResult result = store().teamApplyRemote(
        pageOf({}, {edit("blank", "ann", 2000, "  \n "), edit("keepsFile", "ann", 2000, " ", "m2"),
                    edit("real", "ann", 3000, "v3"), edit("sameStamp", "ann", 3000, "v3 again")}));
    QStringList stamps = result.appliedStamps; // messages are reduced in no set order
    stamps.sort();
    EXPECT_EQ(stamps, (QStringList{hlc(2000), hlc(3000)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, body FROM team_chat_messages ORDER BY id")), "m1|v3 / m2| ");
    EXPECT_EQ(count(QStringLiteral("team_chat_pending_mutations")), 0);
}

TEST_F(TeamApplyRemoteTest, olderDeleteOfADeletedMessageAddsNoStamp)
{
    store().teamApplyRemote(pageOf({message("m1", "ann", 5, "op-m1")}, {deletion("d2", "ann", 4000)}));
    const TeamRemoteApplyResult result = store().teamApplyRemote(
        pageOf({}, {deletion("d1", "ann", 3000), edit("e9", "ann", 5000, "after")}));
    EXPECT_TRUE(result.appliedStamps.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT deleted, delete_hlc, body FROM team_chat_messages")),
              "1|" + hlc(4000).toStdString() + "|hello");
}

TEST_F(TeamApplyRemoteTest, malformedStagedChangesNeverStopThePage)
{
    // Rows an older version or another writer left: a stamp that is not
    // text, an edit without a body and a kind nobody knows.
    exec(QStringLiteral("INSERT INTO team_chat_pending_mutations (op_id, message_id, author_member_id, kind, hlc, body) "
                        "VALUES ('blob-stamp', 'm1', 'ann', 'edit', x'31', 'x'), "
                        "('no-body', 'm1', 'ann', 'edit', '0000000001500-0000-dev-a', NULL), "
                        "('odd-kind', 'm1', 'ann', 'pin', '0000000001600-0000-dev-a', NULL)"));
    const TeamRemoteApplyResult result = store().teamApplyRemote(
        pageOf({message("m1", "ann", 5, "op-m1")}, {edit("e1", "ann", 2000, "v1")},
               {reaction("r1", "bo", TeamChatReactionKind::question, true, 1000)}));
    EXPECT_EQ(result.appliedStamps, (QStringList{hlc(2000), hlc(1000)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT body FROM team_chat_messages")), "v1");
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_chat_pending_mutations")), "blob-stamp")
        << "unreadable rows stay staged; readable ones are applied or dropped";
}

TEST_F(TeamApplyRemoteTest, smallerSequenceClaimsAMessageIdentifierOnlyWhenAllowed)
{
    // A row without a create identifier is taken over by an earlier create.
    exec(QStringLiteral("INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sent_at, seq) "
                        "VALUES ('m1', 'c1', 'later', 'ann', 1, 10)"));
    store().teamApplyRemote(pageOf({message("m1", "bo", 5, "op-bo", "earlier", "c2")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT channel_id, body, sender_member_id, seq, create_op_id FROM team_chat_messages")),
              "c2|earlier|bo|5|op-bo");

    // A claimed row is taken over only while the newcomer's sender has
    // staged changes for it.
    store().teamApplyRemote(pageOf({message("m1", "cy", 3, "op-cy", "earliest")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT body, sender_member_id, seq FROM team_chat_messages")), "earlier|bo|5");
    store().teamApplyRemote(pageOf({}, {edit("cy-edit", "cy", 9000, "fixed", "m1")}));
    store().teamApplyRemote(pageOf({message("m1", "cy", 3, "op-cy", "earliest")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT body, sender_member_id, seq, create_op_id FROM team_chat_messages")),
              "fixed|cy|3|op-cy");

    // A later create with another identifier leaves the row untouched.
    store().teamApplyRemote(pageOf({message("m1", "dee", 40, "op-dee", "latest")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT body, sender_member_id, seq FROM team_chat_messages")), "fixed|cy|3");
}

TEST_F(TeamApplyRemoteTest, ownMessageComingBackIsAcknowledged)
{
    exec(QStringLiteral("INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sent_at, pending, "
                        "create_op_id) VALUES ('m1', 'c1', 'hello', 'me', 1, 1, 'op-m1')"));
    queueWithDependency(QStringLiteral("op-m1"), QStringLiteral("m1"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    store().teamApplyRemote(pageOf({message("m1", "me", 21, "op-m1")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT pushed_seq FROM team_outbox")), "21");
    EXPECT_EQ(rows(QStringLiteral("SELECT seq, pending FROM team_chat_messages")), "21|0");
}

TEST_F(TeamApplyRemoteTest, channelRowsAreCheckedAndTheDefaultChannelKeepsItsName)
{
    exec(QStringLiteral("INSERT INTO team_channels (id, name, created, name_hlc) VALUES ('c5', 'named-by-op', 0, 'h')"));
    TeamRemotePage page;
    page.protectedChannelID = general;
    page.channels = {TeamChannel{general, "lobby", "", false, false},
                     TeamChannel{"c5", "from-row", "About", true, false},
                     TeamChannel{"c6", "two\nlines", "", false, false},
                     TeamChannel{"c7", "ok", "bad\ndescription", false, false},
                     TeamChannel{QString(257, QLatin1Char('x')), "long", "", false, false}};
    store().teamApplyRemote(page);
    EXPECT_EQ(rows(QStringLiteral("SELECT id, name, description, created, research_tools FROM team_channels "
                                  "ORDER BY id")),
              "c5|named-by-op|About|1|1 / general-id|General||1|0");
}

TEST_F(TeamApplyRemoteTest, removedChannelSetsAsideUnsentOperationsButTheDefaultNever)
{
    addChannel(QStringLiteral("c2"), QStringLiteral("bench"));
    addChannel(general, QStringLiteral("General"));
    queueWithDependency(QStringLiteral("to-c2"), QStringLiteral("m7"), QStringLiteral("chat"), QStringLiteral("c2"), true);
    queueWithDependency(QStringLiteral("to-general"), QStringLiteral("m8"), QStringLiteral("chat"), general, true);
    store().teamApplyRemote(pageOf({}, {}, {},
                                   {channelChange("del-c2", TeamChannelMutation::Kind::delete_, 5000, std::nullopt,
                                                  std::nullopt, QStringLiteral("c2")),
                                    channelChange("del-general", TeamChannelMutation::Kind::delete_, 5000,
                                                  std::nullopt, std::nullopt, general)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, failed_status FROM team_outbox ORDER BY enqueue_order")),
              "to-c2|410 / to-general|NULL");
}

TEST_F(TeamApplyRemoteTest, acknowledgementsOfStrictFeaturesMustMatchTheQueuedOperation)
{
    const QByteArray queued = QByteArrayLiteral("{\"v\":1,\"entity\":\"task\",\"fields\":{\"title\":\"A\"}}");
    for (const char *opID : {"same", "reordered", "changed"}) {
        TeamOutboxOperation operation{QLatin1String(opID), QStringLiteral("t1"), QStringLiteral("tasks"), queued, {},
                                      false};
        ASSERT_TRUE(EmailStoreTestAccess::enqueueOutboxOperation(store(), operation));
    }
    TeamRemotePage page = pageOf();
    page.acknowledgedOperations = {
        {QStringLiteral("same"), QStringLiteral("t1"), QStringLiteral("tasks"), queued, 31},
        {QStringLiteral("reordered"), QStringLiteral("t1"), QStringLiteral("tasks"),
         QByteArrayLiteral("{ \"fields\": {\"title\": \"A\"}, \"entity\": \"task\", \"v\": 1 }"), 32},
        {QStringLiteral("changed"), QStringLiteral("t1"), QStringLiteral("tasks"),
         QByteArrayLiteral("{\"v\":1,\"entity\":\"task\",\"fields\":{\"title\":\"B\"}}"), 33},
    };
    store().teamApplyRemote(page);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, pushed_seq FROM team_outbox ORDER BY enqueue_order")),
              "same|31 / reordered|32 / changed|NULL");
}

TEST_F(TeamApplyRemoteTest, acknowledgedOperationMissingFromTheOutboxIsRecordedAsPushed)
{
    queueWithDependency(QStringLiteral("queued"), QStringLiteral("x"), QStringLiteral("chat"), QString(), false);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("queued"), 500, QStringLiteral("flaky")));
    const QByteArray create = envelope(QStringLiteral("chatMessage"), QStringLiteral("m4"), QStringLiteral("create"),
                                       {{"channelId", "c9"}, {"body", "hi"}});
    TeamRemotePage page = pageOf();
    page.acknowledgedOperations = {
        {QStringLiteral("op-m4"), QStringLiteral("m4"), QStringLiteral("chat"), create, 44},
        {QStringLiteral("queued"), QStringLiteral("x"), QStringLiteral("chat"), QByteArrayLiteral("{}"), 45},
    };
    store().teamApplyRemote(page);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, pushed_seq, created_at, enqueue_order, "
                                  "dependency_entity_id, is_entity_create, requires_channel_lifecycle, "
                                  "failed_at IS NULL, failed_message FROM team_outbox ORDER BY enqueue_order")),
              "queued|x|45|1772442000|1||0|1|1| / op-m4|m4|44|44|2|c9|1|1|1|");
}

TEST_F(TeamApplyRemoteTest, stagedChangesAreBounded)
{
    // Changes of a message whose sender is someone else can never apply:
    // they go first, then the oldest stamps.
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("ann"));
    exec(QStringLiteral("INSERT INTO team_chat_pending_mutations (op_id, message_id, author_member_id, kind, hlc) "
                        "VALUES ('dead', 'm1', 'bo', 'edit', '9999999999999-0000-z')"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < CAST(? AS INTEGER)) "
                        "INSERT INTO team_chat_pending_mutations (op_id, message_id, author_member_id, kind, hlc) "
                        "SELECT 'w' || i, 'waiting-' || i, 'bo', 'edit', printf('%013d-0000-dev', i) FROM n"),
         {QString::number(EmailStore::teamStagedChatMutationLimit)});
    store().teamApplyRemote(pageOf({}, {edit("newest", "bo", 99999999, "v", QStringLiteral("unknown"))}));
    EXPECT_EQ(count(QStringLiteral("team_chat_pending_mutations")), EmailStore::teamStagedChatMutationLimit);
    EXPECT_EQ(count(QStringLiteral("team_chat_pending_mutations"), QStringLiteral("op_id IN ('dead', 'w1')")), 0);
    EXPECT_EQ(count(QStringLiteral("team_chat_pending_mutations"), QStringLiteral("op_id IN ('w2', 'newest')")), 2);
}

struct PayloadCase
{
    QByteArray left;
    QByteArray right;
    bool equal;
};

TEST(TeamPayloadEqualityTest, ignoresOnlyKeyOrderAndFormatting)
{
    const PayloadCase cases[] = {
        {"{\"a\":1,\"b\":[1,2]}", "{\"a\":1,\"b\":[1,2]}", true},
        {"{\"a\":1,\"b\":{\"c\":\"x\",\"d\":2}}", "{ \"b\": {\"d\":2, \"c\":\"x\"}, \"a\": 1 }", true},
        {"{\"a\":1}", "{\"a\":2}", false},
        {"{\"a\":[1,2]}", "{\"a\":[2,1]}", false},
        {"{\"a\":1}", "{\"a\":1,\"b\":null}", false},
        {"not json", "not json", true},
        {"not json", "{\"a\":1}", false},
        {"\"text\"", "\"text\" ", false},
        {"[1,2]", "[ 1, 2 ]", true},
    };
    for (const PayloadCase &entry : cases)
        EXPECT_EQ(EmailStore::teamPayloadsSemanticallyEqual(entry.left, entry.right), entry.equal)
            << entry.left.toStdString() << " vs " << entry.right.toStdString();
}

} // namespace
