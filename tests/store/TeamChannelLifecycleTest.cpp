// Which chat operations need a server with channel lifecycle support.
#include "TeamCollabFixture.h"

#include <QJsonDocument>

namespace {

const QString general = QStringLiteral("general-id");

TEST(TeamChannelNameRuleTest, storedNamesAreOneTrimmedLineOfLimitedLength)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("General"), QStringLiteral("General")},
        {QStringLiteral("  Lab bench  "), QStringLiteral("Lab bench")},
        {QStringLiteral("bench\n"), std::nullopt}, // a trailing break would vanish in the trim
        {QStringLiteral("\rbench"), std::nullopt},
        {QStringLiteral("be\u2028nch"), std::nullopt},
        {QStringLiteral("be\u0007nch"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QString(80, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
        {QString(81, QLatin1Char('a')), std::nullopt},
        // 80 characters of four UTF-8 bytes each are 320 bytes.
        {QStringLiteral("\U0001F600").repeated(80), QStringLiteral("\U0001F600").repeated(80)},
        {QStringLiteral("\U0001F600").repeated(80) + QLatin1Char('a'), std::nullopt},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(EmailStore::teamValidatedStoredChannelName(name), expected) << name.toStdString();
}

TEST(TeamChannelIdentifierRuleTest, channelAloneIsFreeOnlyWhenItIsTheValidProtectedOne)
{
    EXPECT_FALSE(EmailStore::teamChannelRequiresLifecycle(general, general));
    EXPECT_TRUE(EmailStore::teamChannelRequiresLifecycle(QStringLiteral("other"), general));
    EXPECT_TRUE(EmailStore::teamChannelRequiresLifecycle(general, std::nullopt));
    EXPECT_TRUE(EmailStore::teamChannelRequiresLifecycle(std::nullopt, general));
    EXPECT_TRUE(EmailStore::teamChannelRequiresLifecycle(QStringLiteral("a b"), QStringLiteral("a b")));
    EXPECT_TRUE(EmailStore::teamChannelRequiresLifecycle(QString(257, QLatin1Char('x')), QString(257, QLatin1Char('x'))));
    EXPECT_FALSE(EmailStore::teamChannelLifecycleRequirement(QByteArrayLiteral("{\"entity\":\"chatMessage\"}"),
                                                             general, general))
        << "no channel operation: the rule does not apply";
    EXPECT_FALSE(EmailStore::teamChannelLifecycleRequirement(QByteArrayLiteral("{}"), general, general));
}

QByteArray messageCreate(const QString &id, const QJsonObject &fields)
{
    return TeamCollabTest::envelope(QStringLiteral("chatMessage"), id, QStringLiteral("create"), fields);
}

QByteArray channelOperation(const QString &kind, const QJsonObject &fields, const QString &id = general)
{
    return TeamCollabTest::envelope(QStringLiteral("chatChannel"), id, kind, fields);
}

QByteArray reaction(const QJsonObject &fields)
{
    return TeamCollabTest::envelope(QStringLiteral("chatReaction"), QStringLiteral("reaction:m1:me"),
                                    QStringLiteral("set"), fields);
}

struct LifecycleCase
{
    const char *name;
    QString feature;
    QString opID;
    QString entityID;
    QByteArray payload;
    bool required;
    QStringList setup = {}; // SQL run first
    std::optional<QString> protectedChannel = general;
};

class TeamLifecycleRuleTest : public TeamCollabTest, public ::testing::WithParamInterface<LifecycleCase>
{
};

const QJsonObject generalCreate{{"name", "General"}, {"description", ""}};

INSTANTIATE_TEST_SUITE_P(
    Operations, TeamLifecycleRuleTest,
    ::testing::Values(
        LifecycleCase{"messageInTheDefaultChannel", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", general}, {"body", "hi"}}), false},
        LifecycleCase{"messageInAnotherChannel", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", "c2"}, {"body", "hi"}}), true},
        LifecycleCase{"messageWithoutChannel", "chat", "m1", "m1", messageCreate("m1", {{"body", "hi"}}), true},
        LifecycleCase{"messageWithInvalidChannel", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", "gen eral"}, {"body", "hi"}}), true},
        LifecycleCase{"messageWithoutBody", "chat", "m1", "m1", messageCreate("m1", {{"channelId", general}}), true},
        LifecycleCase{"messageIdTakenInAnotherChannel", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", general}, {"body", "hi"}}), true,
                      {"INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('m1', 'c2', 'x', 1)"}},
        LifecycleCase{"replyToItselfIsMalformed", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", general}, {"body", "hi"}, {"rootId", "m1"}}), true},
        LifecycleCase{"editOfUnknownMessage", "chat", "e1", "m9",
                      TeamCollabTest::envelope("chatMessage", "m9", "set", {{"body", "new"}}), true},
        LifecycleCase{"editOfStoredDefaultChannelMessage", "chat", "e1", "m9",
                      TeamCollabTest::envelope("chatMessage", "m9", "set", {{"body", "new"}}), false,
                      {"INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('m9', 'general-id', 'x', 1)"}},
        LifecycleCase{"deleteFoundThroughRetainedCreate", "chat", "d1", "m9",
                      TeamCollabTest::envelope("chatMessage", "m9", "delete", {}), false,
                      {"INSERT INTO team_outbox (op_id, entity_id, payload, created_at, enqueue_order) VALUES "
                       "('m9', 'm9', CAST('{\"v\":1,\"entity\":\"chatMessage\",\"entityId\":\"m9\",\"kind\":\"create\","
                       "\"hlc\":\"0000000001000-0000-dev-a\",\"deviceId\":\"dev-a\",\"fields\":{\"channelId\":"
                       "\"general-id\",\"body\":\"b\"}}' AS BLOB), 1, 1000)"}},
        LifecycleCase{"retainedCreatesDisagreeOnTheChannel", "chat", "d1", "m9",
                      TeamCollabTest::envelope("chatMessage", "m9", "delete", {}), true,
                      {"INSERT INTO team_outbox (op_id, entity_id, payload, created_at, enqueue_order) VALUES "
                       "('m9', 'm9', CAST('{\"v\":1,\"entity\":\"chatMessage\",\"entityId\":\"m9\",\"kind\":\"create\","
                       "\"hlc\":\"0000000001000-0000-dev-a\",\"deviceId\":\"dev-a\",\"fields\":{\"channelId\":"
                       "\"general-id\",\"body\":\"b\"}}' AS BLOB), 1, 1000)",
                       "INSERT INTO team_outbox (op_id, entity_id, payload, created_at, enqueue_order) VALUES "
                       "('m9b', 'm9', CAST('{\"v\":1,\"entity\":\"chatMessage\",\"entityId\":\"m9\",\"kind\":\"create\","
                       "\"hlc\":\"0000000001000-0000-dev-a\",\"deviceId\":\"dev-a\",\"fields\":{\"channelId\":"
                       "\"c2\",\"body\":\"b\"}}' AS BLOB), 1, 1001)"}},
        LifecycleCase{"bootstrapCreateOfGeneral", "chat", general, general, channelOperation("create", generalCreate),
                      false},
        LifecycleCase{"generalCreateUnderAnotherOpID", "chat", "op-x", general,
                      channelOperation("create", generalCreate), true},
        LifecycleCase{"generalCreateNamedInOtherCase", "chat", general, general,
                      channelOperation("create", {{"name", "general"}}), true},
        LifecycleCase{"renameOfTheDefaultChannel", "chat", general, general,
                      channelOperation("set", {{"name", "General"}}), true},
        LifecycleCase{"channelOperationWithBooleanVersion", "chat", general, general,
                      QByteArray(channelOperation("create", generalCreate)).replace("\"v\":1", "\"v\":true"), true},
        LifecycleCase{"reactionInDefaultChannel", "chat", "r1", "reaction:m1:me",
                      reaction({{"messageId", "m1"}, {"reaction", "agree"}, {"active", "1"}}), false,
                      {"INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('m1', 'general-id', 'x', 1)"}},
        LifecycleCase{"reactionWithNumericActive", "chat", "r1", "reaction:m1:me",
                      reaction({{"messageId", "m1"}, {"reaction", "agree"}, {"active", 1}}), true,
                      {"INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('m1', 'general-id', 'x', 1)"}},
        LifecycleCase{"reactionOfUnknownKind", "chat", "r1", "reaction:m1:me",
                      reaction({{"messageId", "m1"}, {"reaction", "love"}, {"active", "1"}}), true,
                      {"INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('m1', 'general-id', 'x', 1)"}},
        LifecycleCase{"entityIDDisagreesWithEnvelope", "chat", "m1", "m2",
                      messageCreate("m1", {{"channelId", general}, {"body", "hi"}}), true},
        LifecycleCase{"unknownEntity", "chat", "x1", "x1", TeamCollabTest::envelope("chatPoll", "x1", "create", {}),
                      true},
        LifecycleCase{"notJson", "chat", "x1", "x1", QByteArrayLiteral("garbage"), true},
        LifecycleCase{"otherFeatureWhateverItsPayload", "people", "p1", "p1", QByteArrayLiteral("garbage"), false},
        LifecycleCase{"noProtectedChannel", "chat", "m1", "m1",
                      messageCreate("m1", {{"channelId", general}, {"body", "hi"}}), true, {}, std::nullopt}),
    [](const ::testing::TestParamInfo<LifecycleCase> &info) { return std::string(info.param.name); });

TEST_P(TeamLifecycleRuleTest, preparationPassSetsAndClearsTheFlag)
{
    const LifecycleCase &entry = GetParam();
    for (const QString &statement : entry.setup)
        exec(statement);
    // Stored with the opposite flag, so the pass must write the expected one.
    queue(entry.opID, entry.entityID, entry.feature, entry.payload, !entry.required);
    store().teamPrepareChannelLifecycleOutbox(entry.protectedChannel);
    EXPECT_EQ(value(QStringLiteral("SELECT requires_channel_lifecycle FROM team_outbox WHERE op_id = ?"), {entry.opID}),
              entry.feature == QLatin1String("chat") ? QString::number(entry.required) : QString::number(!entry.required))
        << "the pass only visits unpushed chat rows";
}

using TeamLifecyclePassTest = TeamCollabTest;

TEST_F(TeamLifecyclePassTest, flagClearsOnceTheMessageArrivesInTheDefaultChannel)
{
    queue(QStringLiteral("e1"), QStringLiteral("m5"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatMessage"), QStringLiteral("m5"), QStringLiteral("set"), {{"body", "b"}}));
    store().teamPrepareChannelLifecycleOutbox(general);
    EXPECT_EQ(value(QStringLiteral("SELECT requires_channel_lifecycle FROM team_outbox")), QStringLiteral("1"));
    addMessage(QStringLiteral("m5"), general);
    store().teamPrepareChannelLifecycleOutbox(general);
    EXPECT_EQ(value(QStringLiteral("SELECT requires_channel_lifecycle FROM team_outbox")), QStringLiteral("0"));
    // A pushed row is history: the pass leaves it alone.
    store().teamMarkPushed({{QStringLiteral("e1"), 3}});
    exec(QStringLiteral("UPDATE team_outbox SET requires_channel_lifecycle = 1"));
    store().teamPrepareChannelLifecycleOutbox(general);
    EXPECT_EQ(value(QStringLiteral("SELECT requires_channel_lifecycle FROM team_outbox")), QStringLiteral("1"));
}

} // namespace
