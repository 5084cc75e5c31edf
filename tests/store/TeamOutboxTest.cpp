// The collaboration outbox: dependency metadata, the failure closure,
// quarantine, retry, acknowledgement and durability.
#include "TeamCollabFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include <QJsonDocument>

namespace {

QString placementText(const QString &columnID, const QString &status = QStringLiteral("open"))
{
    const QJsonObject version{{QStringLiteral("hlc"), QStringLiteral("0000000001000-0000-dev-a")},
                              {QStringLiteral("opId"), QStringLiteral("op-1")}};
    const QJsonObject placement{{QStringLiteral("projectId"), QString()},
                                {QStringLiteral("columnId"), columnID},
                                {QStringLiteral("status"), status},
                                {QStringLiteral("rank"), QStringLiteral("V")},
                                {QStringLiteral("statusVersion"), version},
                                {QStringLiteral("projectVersion"), version}};
    return QString::fromUtf8(QJsonDocument(placement).toJson(QJsonDocument::Compact));
}

struct MetadataCase
{
    const char *name;
    QByteArray payload;
    TeamOutboxDependency expected;
};

class TeamOutboxMetadataTest : public ::testing::TestWithParam<MetadataCase>
{
};

QByteArray env(const char *entity, const char *kind, const QJsonObject &fields)
{
    return TeamCollabTest::envelope(QLatin1String(entity), QStringLiteral("e1"), QLatin1String(kind), fields);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, TeamOutboxMetadataTest,
    ::testing::Values(
        MetadataCase{"replyDependsOnRoot",
                     env("chatMessage", "create", {{"rootId", "root-1"}, {"channelId", "c1"}}),
                     {"root-1", true}},
        MetadataCase{"rootDependsOnChannel", env("chatMessage", "create", {{"channelId", "c1"}}), {"c1", true}},
        MetadataCase{"emptyRootFallsBackToChannel",
                     env("chatMessage", "create", {{"rootId", ""}, {"channelId", "c1"}}), {"c1", true}},
        MetadataCase{"messageEditDependsOnNothing", env("chatMessage", "set", {{"channelId", "c1"}}), {"", false}},
        MetadataCase{"reactionDependsOnMessage", env("chatReaction", "set", {{"messageId", "m1"}}), {"m1", false}},
        MetadataCase{"notepadChildDependsOnParent", env("notepadItem", "create", {{"parentId", "n1"}}),
                     {"n1", true}},
        MetadataCase{"placementInBuiltInColumn",
                     env("taskPlacement", "set",
                         {{"placement", placementText("inProgress", "inProgress")}, {"updatedAt", "1"}}),
                     {"", false}},
        MetadataCase{"placementInCustomColumn",
                     env("taskPlacement", "set", {{"placement", placementText("col-7")}, {"updatedAt", "1"}}),
                     {"column:col-7", false}},
        MetadataCase{"placementThatDoesNotDecode",
                     env("taskPlacement", "set", {{"placement", "{\"columnId\":\"col-7\"}"}}), {"", false}},
        MetadataCase{"groupAdditionOfPerson",
                     env("directoryPerson", "groupAddMember", {{"memberKind", "person"}, {"memberId", "p1"}}),
                     {"p1", false}},
        MetadataCase{"groupAdditionOfMember",
                     env("directoryPerson", "groupAddMember", {{"memberKind", "member"}, {"memberId", "p1"}}),
                     {"", false}},
        MetadataCase{"groupCreateCreates", env("directoryPerson", "groupCreate", {{"name", "Lab"}}), {"", true}},
        MetadataCase{"createWithoutFields",
                     QByteArrayLiteral("{\"entity\":\"chatMessage\",\"kind\":\"create\"}"), {"", true}},
        MetadataCase{"kindNotText", QByteArrayLiteral("{\"entity\":\"chatMessage\",\"kind\":1}"), {"", false}},
        MetadataCase{"notJson", QByteArrayLiteral("not json"), {"", false}},
        MetadataCase{"jsonArray", QByteArrayLiteral("[1,2]"), {"", false}}),
    [](const ::testing::TestParamInfo<MetadataCase> &info) { return std::string(info.param.name); });

TEST_P(TeamOutboxMetadataTest, readsDependencyFromEnvelope)
{
    EXPECT_EQ(EmailStore::teamOutboxDependencyMetadata(GetParam().payload), GetParam().expected);
}

TEST(TeamOutboxPayloadLimitTest, acceptsTheLimitAndRefusesOneByteMore)
{
    EXPECT_NO_THROW(EmailStore::teamCheckOutboxPayloadSize(QByteArray(EmailStore::teamOutboxPayloadLimit, 'x')));
    try {
        EmailStore::teamCheckOutboxPayloadSize(QByteArray(EmailStore::teamOutboxPayloadLimit + 1, 'x'));
        ADD_FAILURE() << "no error";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::teamCollaborationPayloadTooLarge);
    }
}

// One queued operation of a closure scenario.
struct QueuedOp
{
    const char *opID;
    const char *entityID;
    const char *feature;
    const char *dependency;
    bool creates;
};

struct ClosureCase
{
    const char *name;
    QList<QueuedOp> ops; // in queue order
    const char *failed;
    QStringList held; // what the failure holds back
};

class TeamOutboxClosureTest : public TeamCollabTest, public ::testing::WithParamInterface<ClosureCase>
{
};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, TeamOutboxClosureTest,
    ::testing::Values(
        ClosureCase{"personSetHoldsLaterSetsOfThatPersonOnly",
                    {{"op1", "p1", "people", "", false},
                     {"op2", "p1", "people", "", false},
                     {"op3", "p2", "people", "", false},
                     {"op4", "p1", "chat", "", false}},
                    "op1",
                    {"op2"}},
        ClosureCase{"messageCreateHoldsReactionsAndReplies",
                    {{"m1", "m1", "chat", "c1", true},
                     {"r1", "reaction:m1:bo", "chat", "m1", false},
                     {"m2", "m2", "chat", "m1", true},
                     {"m3", "m3", "chat", "c1", true}},
                    "m1",
                    {"r1", "m2"}},
        ClosureCase{"holdingContinuesThroughHeldCreates",
                    {{"c1", "c1", "chat", "", true},
                     {"m1", "m1", "chat", "c1", true},
                     {"r1", "reaction:m1:bo", "chat", "m1", false}},
                    "c1",
                    {"m1", "r1"}},
        ClosureCase{"channelRenameDoesNotHoldMessages",
                    {{"set1", "c1", "chat", "", false}, {"m1", "m1", "chat", "c1", true}},
                    "set1",
                    {}},
        ClosureCase{"setAfterHeldCreateCarriesTheCreate",
                    {{"c-create", "c1", "chat", "", true},
                     {"c-set", "c1", "chat", "", false},
                     {"m1", "m1", "chat", "c1", true}},
                    "c-create",
                    {"c-set", "m1"}},
        ClosureCase{"tasksFollowEveryDependency",
                    {{"col-set", "column:x", "tasks", "", false},
                     {"place1", "t1", "tasks", "column:x", false},
                     {"place2", "t2", "tasks", "column:y", false}},
                    "col-set",
                    {"place1"}},
        ClosureCase{"operationQueuedBeforeTheFailureIsNotHeld",
                    {{"m2", "m2", "chat", "m1", true}, {"m1", "m1", "chat", "c1", true}},
                    "m1",
                    {}},
        ClosureCase{"rowWithoutEntityUsesItsOpID",
                    {{"op1", "", "people", "", true}, {"op2", "", "people", "op1", false}},
                    "op1",
                    {"op2"}}),
    [](const ::testing::TestParamInfo<ClosureCase> &info) { return std::string(info.param.name); });

TEST_P(TeamOutboxClosureTest, failureHoldsBackExactlyItsClosure)
{
    const ClosureCase &scenario = GetParam();
    QStringList all;
    QString failedFeature;
    for (const QueuedOp &op : scenario.ops) {
        queueWithDependency(QLatin1String(op.opID), QLatin1String(op.entityID), QLatin1String(op.feature),
                            QLatin1String(op.dependency), op.creates);
        all.append(QLatin1String(op.opID));
        if (QLatin1String(op.opID) == QLatin1String(scenario.failed))
            failedFeature = QLatin1String(op.feature);
    }
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QLatin1String(scenario.failed), 409, QStringLiteral("no")));

    const QList<TeamOutboxFailure> failures = store().teamOutboxFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().blockedDependentCount, scenario.held.size());
    const TeamOutboxFeatureSet everything{true, true, true, true, true, true};
    EXPECT_EQ(store().teamOutboxBlockedCount(everything), scenario.held.size() + 1);

    // The discard removes exactly the failure and what it holds back.
    const std::optional<TeamOutboxDiscardResult> discarded =
        store().teamDiscardFailedOutboxOperationAndRebase(QLatin1String(scenario.failed));
    ASSERT_TRUE(discarded);
    EXPECT_EQ(*discarded, (TeamOutboxDiscardResult{failedFeature, scenario.held.size() + 1}));
    QStringList expectedRemaining = all;
    expectedRemaining.removeAll(QLatin1String(scenario.failed));
    for (const QString &held : scenario.held)
        expectedRemaining.removeAll(held);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_outbox ORDER BY enqueue_order")),
              expectedRemaining.join(QStringLiteral(" / ")).toStdString());
}

using TeamOutboxFixtureTest = TeamCollabTest;

TEST_F(TeamOutboxFixtureTest, countsPendingOperationsOfIncludedFeaturesOnly)
{
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("labLinks"), QString(), false);
    queueWithDependency(QStringLiteral("d"), QStringLiteral("w"), QStringLiteral("chat"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("d"), 7}});
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("a"), 400, QStringLiteral("bad")));

    EXPECT_EQ(store().teamOutboxCount({}), 0);
    EXPECT_EQ(store().teamOutboxCount({.chat = true}), 1) << "failed ones count, acknowledged ones do not";
    EXPECT_EQ(store().teamOutboxCount({.chat = true, .people = true}), 2);
    // Lab links count only while their add-on is enabled.
    EXPECT_EQ(store().teamOutboxCount({.labLinks = true}), 0);
    exec(QStringLiteral("INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES ('lab-links', 1, 0)"));
    EXPECT_EQ(store().teamOutboxCount({.labLinks = true}), 1);
    EXPECT_EQ(store().teamOutboxBlockedCount({.chat = true, .people = true}), 1);
}

TEST_F(TeamOutboxFixtureTest, quarantineRecordsOnlyPendingRowsAndCutsTheMessage)
{
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("chat"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("b"), 3}});

    EXPECT_FALSE(store().teamQuarantineOutboxOperation(QString(), 400, QStringLiteral("m")));
    EXPECT_FALSE(store().teamQuarantineOutboxOperation(QStringLiteral("b"), 400, QStringLiteral("m")));
    EXPECT_FALSE(store().teamQuarantineOutboxOperation(QStringLiteral("nope"), 400, QStringLiteral("m")));
    EXPECT_EQ(count(QStringLiteral("team_outbox"), QStringLiteral("failed_at IS NOT NULL")), 0);

    // A thumbs-up with a skin tone is one character of two code points.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("a"), 422, thumb.repeated(2100)));
    const QList<TeamOutboxFailure> failures = store().teamOutboxFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().message, thumb.repeated(EmailStore::teamOutboxFailureMessageLimit));
    EXPECT_EQ(failures.first().statusCode, 422);
    EXPECT_EQ(failures.first().failedAt, clock().now());

    clock().advance(std::chrono::minutes(1));
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("a"), 409, QStringLiteral("again")));
    EXPECT_EQ(rows(QStringLiteral("SELECT failed_status, failed_message FROM team_outbox WHERE op_id = 'a'")),
              "409|again");
}

TEST_F(TeamOutboxFixtureTest, retryClearsAFailureExceptARemovedChannel)
{
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("chat"), QString(), false);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("a"), 400, QStringLiteral("bad")));
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("b"), 410, QStringLiteral("gone")));

    EXPECT_FALSE(store().teamRetryFailedOutboxOperation(QString()));
    EXPECT_TRUE(store().teamRetryFailedOutboxOperation(QStringLiteral("a")));
    EXPECT_FALSE(store().teamRetryFailedOutboxOperation(QStringLiteral("a"))) << "no longer failed";
    EXPECT_FALSE(store().teamRetryFailedOutboxOperation(QStringLiteral("b")));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, failed_at IS NULL, failed_status, failed_message FROM team_outbox "
                                  "ORDER BY enqueue_order")),
              "a|1|NULL| / b|0|410|gone");
}

TEST_F(TeamOutboxFixtureTest, removedChannelSetsAsideItsPendingChatOperations)
{
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    addMessage(QStringLiteral("m9"), QStringLiteral("c9"));
    queueWithDependency(QStringLiteral("send"), QStringLiteral("m2"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    queueWithDependency(QStringLiteral("react"), QStringLiteral("reaction:m1:bo"), QStringLiteral("chat"),
                        QStringLiteral("m1"), false);
    queueWithDependency(QStringLiteral("edit"), QStringLiteral("m1"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("rename"), QStringLiteral("c1"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("elsewhere"), QStringLiteral("m9"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("person"), QStringLiteral("c1"), QStringLiteral("people"), QString(), false);

    store().teamQuarantinePendingChatOperations(QStringLiteral("c1"), false);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_outbox WHERE failed_status = 410 ORDER BY enqueue_order")),
              "send / react / edit");
    EXPECT_EQ(value(QStringLiteral("SELECT DISTINCT failed_message FROM team_outbox WHERE failed_status = 410")),
              QStringLiteral("This change was not sent because its channel was removed. Copy any text you need, "
                             "then discard and rebuild."));

    store().teamQuarantinePendingChatOperations(QStringLiteral("c1"), true);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_outbox WHERE failed_status = 410 ORDER BY enqueue_order")),
              "send / react / edit / rename");
}

TEST_F(TeamOutboxFixtureTest, acknowledgementSetsSequenceAndPendingOfChatMessages)
{
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    addMessage(QStringLiteral("m2"), QStringLiteral("c1"));
    exec(QStringLiteral("UPDATE team_chat_messages SET pending = 1"));
    queueWithDependency(QStringLiteral("m1"), QStringLiteral("m1"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    queueWithDependency(QStringLiteral("edit-m1"), QStringLiteral("m1"), QStringLiteral("chat"), QString(), false);
    queueWithDependency(QStringLiteral("m2"), QStringLiteral("m2"), QStringLiteral("chat"), QStringLiteral("c1"), true);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("m2"), 500, QStringLiteral("later")));

    store().teamMarkPushed({{QStringLiteral("m1"), 11}, {QStringLiteral("unknown"), 12}, {QStringLiteral("m2"), 13}});

    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, pushed_seq, failed_at IS NULL FROM team_outbox ORDER BY enqueue_order")),
              "m1|11|1 / edit-m1|NULL|1 / m2|13|1");
    // m1's edit is still pending; m2 has nothing left to send.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, seq, pending FROM team_chat_messages ORDER BY id")),
              "m1|11|1 / m2|13|0");
    store().teamMarkPushed({{QStringLiteral("edit-m1"), 14}});
    EXPECT_EQ(rows(QStringLiteral("SELECT id, seq, pending FROM team_chat_messages ORDER BY id")),
              "m1|11|0 / m2|13|0") << "an edit's acknowledgement never moves the message's sequence";
}

TEST_F(TeamOutboxFixtureTest, demoAcknowledgementCountsOnFromTheHighestKnownSequence)
{
    store().teamMarkDemoPushed({});
    addMessage(QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("ann"), 20);
    setMeta(QStringLiteral("cursor"), QStringLiteral("25"));
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("people"), QString(), false);
    store().teamMarkDemoPushed({QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, pushed_seq FROM team_outbox ORDER BY op_id")), "a|27 / b|26");
}

TEST_F(TeamOutboxFixtureTest, queuedOperationsSurviveReopeningInQueueOrder)
{
    queue(QStringLiteral("chat-1"), QStringLiteral("m1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("create"),
                   {{"channelId", "c1"}, {"body", "hi"}}),
          true);
    queue(QStringLiteral("people-1"), QStringLiteral("p1"), QStringLiteral("people"),
          envelope(QStringLiteral("directoryPerson"), QStringLiteral("p1"), QStringLiteral("set"), {{"name", "A"}}));
    clock().advance(std::chrono::seconds(5));
    queue(QStringLiteral("chat-2"), QStringLiteral("m1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("delete"), {}));

    // Refreshing a queued operation keeps its place, time and feature.
    TeamOutboxOperation refreshed{QStringLiteral("chat-1"), QStringLiteral("m1"), QStringLiteral("people"),
                                  QByteArrayLiteral("{\"v\":1}"), {}, false};
    EXPECT_TRUE(EmailStoreTestAccess::enqueueOutboxOperation(store(), refreshed, TeamOutboxConflict::refresh));
    EXPECT_NE(storeErrorOf([&] { EmailStoreTestAccess::enqueueOutboxOperation(store(), refreshed); }),
              "(no error)") << "the same op id is never queued twice";

    const std::string expected = "chat-1|m1|chat|1|{\"v\":1}||0|1 / "
                                 "people-1|p1|people|2|" + std::string(envelope(QStringLiteral("directoryPerson"),
                                     QStringLiteral("p1"), QStringLiteral("set"), {{"name", "A"}}).constData())
        + "||0|0 / chat-2|m1|chat|3|"
        + std::string(envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("delete"), {})
                          .constData())
        + "||0|0";
    const QString columns = QStringLiteral("SELECT op_id, entity_id, feature, enqueue_order, payload, "
                                           "dependency_entity_id, is_entity_create, requires_channel_lifecycle "
                                           "FROM team_outbox ORDER BY enqueue_order");
    EXPECT_EQ(rows(columns), expected);

    // Another instance on the same file, as after a restart.
    std::unique_ptr<EmailStore> reopened = StoreSeeding::openStore(databasePath());
    EXPECT_EQ(reopened->teamOutboxCount({.chat = true, .people = true}), 3);
    reopened.reset();
    EXPECT_EQ(rows(columns), expected);
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, created_at FROM team_outbox ORDER BY enqueue_order")),
              "chat-1|1772442000 / people-1|1772442000 / chat-2|1772442005");
}

} // namespace
