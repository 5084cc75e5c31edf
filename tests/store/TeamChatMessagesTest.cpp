#include "TeamChatFixture.h"

#include "chat/TeamChatDrafts.h"
#include "domain/JsonDecoding.h"
#include "lab/TeamPlasmidDocument.h"

#include <QJsonObject>

namespace {

const char kThreadGone[] = "Local database error: The thread is no longer available for replies.";

TeamChatMessage chatMessage(const QString &id, const QString &channel = kLab, const QString &root = QString())
{
    TeamChatMessage message;
    message.id = id;
    message.channelId = channel;
    message.body = QStringLiteral("Hello ") + id;
    message.senderMemberId = QStringLiteral("me");
    message.senderName = QStringLiteral("Me");
    message.sentAt = QDateTime::fromSecsSinceEpoch(1772440000, Qt::UTC);
    message.mentions = {QStringLiteral("ann")};
    message.mutationHLC = TeamChatStoreTest::stamp(1772440000000);
    message.threadRootID = root;
    return message;
}

QByteArray createPayload(const TeamChatMessage &message)
{
    QJsonObject fields{{QStringLiteral("channelId"), message.channelId}, {QStringLiteral("body"), message.body}};
    if (!message.threadRootID.isEmpty())
        fields.insert(QStringLiteral("rootId"), message.threadRootID);
    return TeamChatStoreTest::envelope(QStringLiteral("chatMessage"), message.id, QStringLiteral("create"),
                                       message.mutationHLC, fields);
}

TeamChatRef attachmentRef(const QString &id)
{
    return {QStringLiteral("attachment"), QStringLiteral("plate.csv"),
            QStringLiteral(R"({"byteCount":12,"contentType":"text\/csv","sha256":"%1"})").arg(QString(64, u'a')), id};
}

TeamChatAttachment attachment(const QString &id)
{
    return {id, QStringLiteral("plate.csv"), QStringLiteral("text/csv"), 12, QString(64, u'a'), 1, std::nullopt};
}

class TeamChatMessagesTest : public TeamChatStoreTest
{
protected:
    void SetUp() override
    {
        TeamChatStoreTest::SetUp();
        addChannel({kLab});
        addChannel({kGeneral, QStringLiteral("General")});
    }

    void send(const TeamChatMessage &message, const QString &opID = QString(),
              const std::optional<TeamChatDraftSubmission> &draft = std::nullopt)
    {
        store->teamEnqueueMessage(message, opID.isEmpty() ? message.id : opID, createPayload(message), kGeneral,
                                  draft);
    }

    TeamChatMutation edit(const QString &messageId, const QString &body, qint64 millis,
                          const QString &author = QStringLiteral("me"))
    {
        return TeamChatMutation::makeEdit(QStringLiteral("edit-%1").arg(millis), messageId, author, stamp(millis), body,
                                          {QStringLiteral("bob")},
                                          QDateTime::fromSecsSinceEpoch(1772441000, Qt::UTC));
    }

    bool enqueueMutation(const TeamChatMutation &mutation)
    {
        const QByteArray payload = envelope(QStringLiteral("chatMessage"), mutation.messageID,
                                            mutation.kind == TeamChatMutation::Kind::edit ? QStringLiteral("set")
                                                                                          : QStringLiteral("delete"),
                                            mutation.hlc, {{QStringLiteral("body"), mutation.body.value_or(QString())}});
        return store->teamEnqueueMessageMutation(mutation, mutation.opID, payload, kGeneral);
    }

    TeamChatReactionMutation reaction(const QString &messageId, const QString &opId, qint64 millis,
                                      TeamChatReactionKind kind = TeamChatReactionKind::question, bool active = true)
    {
        return {opId, messageId, QStringLiteral("me"), kind, active, stamp(millis)};
    }

    bool react(const TeamChatReactionMutation &mutation, const QByteArray &payload = QByteArray())
    {
        const QByteArray body = payload.isEmpty()
            ? envelope(QStringLiteral("chatReaction"), mutation.opID, QStringLiteral("set"), mutation.hlc,
                       {{QStringLiteral("messageId"), mutation.messageID},
                        {QStringLiteral("reaction"), toRaw(mutation.reaction)},
                        {QStringLiteral("active"), mutation.isActive ? QStringLiteral("1") : QStringLiteral("0")}})
            : payload;
        return store->teamEnqueueReactionMutation(mutation, body, kGeneral);
    }
};

TEST_F(TeamChatMessagesTest, SendWritesThePendingMessageAndItsOperationTogether)
{
    TeamChatMessage message = chatMessage(QStringLiteral("m1"));
    message.refs = {attachmentRef(QStringLiteral("file-1"))};
    send(message);

    EXPECT_EQ(value("SELECT channel_id || '|' || body || '|' || pending || '|' || quote(seq) || '|' || create_op_id "
                    "|| '|' || deleted || '|' || quote(edited_at) FROM team_chat_messages WHERE id = 'm1'"),
              "lab|Hello m1|1|NULL|m1|0|NULL");
    EXPECT_EQ(EmailStore::teamDecodeJSONTexts(value("SELECT mentions FROM team_chat_messages")),
              QStringList{QStringLiteral("ann")});
    EXPECT_EQ(EmailStore::teamDecodeJSONRefs(value("SELECT refs FROM team_chat_messages")), message.refs);
    // A root depends on its channel; the channel is not the default one.
    EXPECT_EQ(value("SELECT entity_id || '|' || feature || '|' || dependency_entity_id || '|' || is_entity_create "
                    "|| '|' || requires_channel_lifecycle || '|' || enqueue_order || '|' || quote(pushed_seq) "
                    "FROM team_outbox WHERE op_id = 'm1'"),
              "m1|chat|lab|1|1|1|NULL");
    EXPECT_EQ(value("SELECT payload FROM team_outbox"), QString::fromUtf8(createPayload(message)));
    EXPECT_EQ(value("SELECT created_at FROM team_outbox").toDouble(),
              Json::secondsSince1970(clock->now()));

    send(chatMessage(QStringLiteral("m2"), kGeneral));
    EXPECT_EQ(value("SELECT requires_channel_lifecycle || '|' || enqueue_order FROM team_outbox WHERE op_id = 'm2'"),
              "0|2");
}

TEST_F(TeamChatMessagesTest, PayloadAboveSixtyFourKiBIsRefusedBeforeAnyWrite)
{
    const TeamChatMessage message = chatMessage(QStringLiteral("m1"));
    QByteArray payload(65536, ' '); // the largest envelope accepted
    store->teamEnqueueMessage(message, QStringLiteral("op-fits"), payload, kGeneral, std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox WHERE op_id = 'op-fits'"), 1);

    payload.append(' ');
    EXPECT_EQ(storeErrorOf([&] {
                  store->teamEnqueueMessage(chatMessage(QStringLiteral("m2")), QStringLiteral("op-big"), payload,
                                            kGeneral, std::nullopt);
              }),
              "This collaboration change exceeds the 64 KiB limit. Shorten it and try again.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_messages WHERE id = 'm2'"), 0);
    // No transaction was left open: the next write goes through.
    send(chatMessage(QStringLiteral("m3")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_messages"), 2);
}

TEST_F(TeamChatMessagesTest, SendingAnOperationAgainRefreshesItInPlace)
{
    TeamChatMessage message = chatMessage(QStringLiteral("m1"));
    send(message);
    send(chatMessage(QStringLiteral("m2")));
    // The same operation, now for the default channel: the lifecycle flag
    // stays raised and the row keeps its first place in the queue.
    message.channelId = kGeneral;
    message.body = QStringLiteral("changed");
    send(message);

    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 2);
    EXPECT_EQ(value("SELECT enqueue_order || '|' || requires_channel_lifecycle || '|' || dependency_entity_id "
                    "FROM team_outbox WHERE op_id = 'm1'"),
              "1|1|general-id");
    EXPECT_EQ(value("SELECT payload FROM team_outbox WHERE op_id = 'm1'"), QString::fromUtf8(createPayload(message)));
    EXPECT_EQ(value("SELECT channel_id || '|' || body FROM team_chat_messages WHERE id = 'm1'"), "general-id|changed");
}

TEST_F(TeamChatMessagesTest, ChannelsThatTakeNoMessagesRefuseTheSend)
{
    addChannel({QStringLiteral("placeholder"), QString(), false});
    addChannel({QStringLiteral("unnamed"), QStringLiteral(" ")});
    exec("UPDATE team_channels SET name = '' WHERE id = 'unnamed'");
    addChannel({QStringLiteral("removed"), QString(), true, true});
    addChannel({QStringLiteral("archived"), QString(), true, false, true});
    for (const char *channel : {"missing", "placeholder", "unnamed", "removed", "archived"}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(storeErrorOf([&] { send(chatMessage(QStringLiteral("m"), QString::fromUtf8(channel))); }),
                  "That channel is no longer available.");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_messages"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);
}

TEST_F(TeamChatMessagesTest, RepliesNeedALiveRootOfTheSameChannel)
{
    addChannel({QStringLiteral("other")});
    addMessage({QStringLiteral("root")});
    addMessage({QStringLiteral("foreign"), QStringLiteral("other")});
    addMessage({QStringLiteral("gone"), kLab, QString(), 2, QStringLiteral("ann"), 1000, true});
    addMessage({QStringLiteral("reply"), kLab, QStringLiteral("root")});

    struct Case
    {
        const char *id;
        const char *root;
    };
    for (const Case &refused : {Case{"self", "self"}, Case{"r1", "nothing"}, Case{"r2", "gone"},
                                Case{"r3", "foreign"}, Case{"r4", "reply"}}) {
        SCOPED_TRACE(refused.id);
        EXPECT_EQ(storeErrorOf([&] {
                      send(chatMessage(QString::fromUtf8(refused.id), kLab, QString::fromUtf8(refused.root)));
                  }),
                  kThreadGone);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);

    send(chatMessage(QStringLiteral("ok"), kLab, QStringLiteral("root")));
    // A reply depends on its root.
    EXPECT_EQ(value("SELECT dependency_entity_id FROM team_outbox WHERE op_id = 'ok'"), "root");
    EXPECT_EQ(value("SELECT thread_root_id FROM team_chat_messages WHERE id = 'ok'"), "root");
}

TEST_F(TeamChatMessagesTest, SendClearsTheSubmittedDraftInItsTransaction)
{
    TeamChatDrafts drafts;
    drafts.channelDrafts.insert(kLab, QStringLiteral("Hello m1"));
    drafts.channelDraftMentions.insert(kLab, {{QStringLiteral("Ann"), QStringLiteral("ann")}});
    drafts.channelAttachments.insert(kLab, {attachment(QStringLiteral("sent")), attachment(QStringLiteral("kept"))});
    drafts.channelDrafts.insert(QStringLiteral("elsewhere"), QStringLiteral("untouched"));
    store->teamMergeChatDrafts({}, drafts, QStringLiteral("acct"), QStringLiteral("ws"), {});

    send(chatMessage(QStringLiteral("m1")), QString(),
         TeamChatDraftSubmission{QStringLiteral("acct"), QStringLiteral("ws"), QStringLiteral("Hello m1"),
                                 {QStringLiteral("sent")}});

    const TeamChatDrafts stored = store->teamChatDrafts(QStringLiteral("acct"), QStringLiteral("ws"));
    EXPECT_FALSE(stored.channelDrafts.contains(kLab));
    EXPECT_FALSE(stored.channelDraftMentions.contains(kLab));
    EXPECT_EQ(stored.channelAttachments.value(kLab), QList<TeamChatAttachment>{attachment(QStringLiteral("kept"))});
    EXPECT_EQ(stored.channelDrafts.value(QStringLiteral("elsewhere")), "untouched");
}

TEST_F(TeamChatMessagesTest, UnreadableDraftRollsTheSendBack)
{
    exec("INSERT INTO team_chat_drafts (account_id, workspace_id, payload) VALUES ('acct', 'ws', ?)",
         {QByteArray("not json")});
    EXPECT_THROW(send(chatMessage(QStringLiteral("m1")), QString(),
                      TeamChatDraftSubmission{QStringLiteral("acct"), QStringLiteral("ws"), QStringLiteral("x"), {}}),
                 DecodingError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_messages"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);
}

TEST_F(TeamChatMessagesTest, OnlyTheAuthorEditsAndOnlyForward)
{
    addMessage({QStringLiteral("m1"), kLab, QString(), 5, QStringLiteral("me")});
    exec("UPDATE team_chat_messages SET mutation_hlc = ?", {stamp(2000)});

    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("m1"), QStringLiteral("mine now"), 3000, QStringLiteral("bob"))));
    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("m1"), QStringLiteral("same stamp"), 2000)));
    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("missing"), QStringLiteral("x"), 3000)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);

    EXPECT_TRUE(enqueueMutation(edit(QStringLiteral("m1"), QStringLiteral("better"), 3000)));
    EXPECT_EQ(value("SELECT body || '|' || mentions || '|' || edited_at || '|' || mutation_hlc || '|' || pending "
                    "FROM team_chat_messages"),
              QStringLiteral("better|[\"bob\"]|1772441000.0|%1|1").arg(stamp(3000)));
    EXPECT_EQ(value("SELECT entity_id || '|' || requires_channel_lifecycle FROM team_outbox WHERE op_id = 'edit-3000'"),
              "m1|1");
}

TEST_F(TeamChatMessagesTest, EmptyEditsKeepAMessageOnlyThroughItsFiles)
{
    addMessage({QStringLiteral("text"), kLab, QString(), 5, QStringLiteral("me")});
    MessageRow withFile{QStringLiteral("file"), kLab, QString(), 6, QStringLiteral("me")};
    withFile.refs = EmailStore::teamEncodeJSON(QList<TeamChatRef>{attachmentRef(QStringLiteral("f1"))});
    addMessage(withFile);
    MessageRow withBadFile{QStringLiteral("bad-file"), kLab, QString(), 7, QStringLiteral("me")};
    TeamChatRef upperDigest = attachmentRef(QStringLiteral("f2"));
    upperDigest.detail.replace(QString(64, u'a'), QString(64, u'A'));
    withBadFile.refs = EmailStore::teamEncodeJSON(QList<TeamChatRef>{upperDigest});
    addMessage(withBadFile);

    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("text"), QStringLiteral(" \n\t"), 3000)));
    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("bad-file"), QStringLiteral("  "), 3000)));
    EXPECT_TRUE(enqueueMutation(edit(QStringLiteral("file"), QStringLiteral("  "), 3000)));
    TeamChatMutation noBody = edit(QStringLiteral("text"), QString(), 4000);
    noBody.body.reset();
    EXPECT_FALSE(enqueueMutation(noBody));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 1);
}

TEST_F(TeamChatMessagesTest, EditThatDropsASentPlasmidMapIsRefused)
{
    const QString map = QStringLiteral("Map:\n```plasmid {\"name\":\"pUC\"}\nLOCUS pUC\n```\nbye");
    MessageRow row{QStringLiteral("m1"), kLab, QString(), 5, QStringLiteral("me")};
    row.body = map;
    addMessage(row);

    try {
        const QString changedMap = QStringLiteral("Map:\n```plasmid {\"name\":\"pUC\"}\nLOCUS pUC2\n```");
        enqueueMutation(edit(QStringLiteral("m1"), changedMap, 3000));
        ADD_FAILURE() << "the changed map was accepted";
    } catch (const TeamPlasmidDocument::ValidationError &error) {
        EXPECT_EQ(error.message(), "Sent plasmid maps are snapshots. Use Copy to new draft to share a revision; you "
                                   "can still edit the surrounding message.");
    }
    EXPECT_EQ(value("SELECT body FROM team_chat_messages"), map);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);
    // Prose around the unchanged map may change.
    EXPECT_TRUE(enqueueMutation(edit(QStringLiteral("m1"), QStringLiteral("New intro\n```plasmid {\"name\":\"pUC\"}\n"
                                                                          "LOCUS pUC\n```"),
                                     4000)));
}

TEST_F(TeamChatMessagesTest, DeleteLeavesATombstoneThatNothingChangesAgain)
{
    addMessage({QStringLiteral("m1"), kLab, QString(), 5, QStringLiteral("me")});
    const TeamChatMutation deletion =
        TeamChatMutation::makeDeletion(QStringLiteral("del-1"), QStringLiteral("m1"), QStringLiteral("me"), stamp(1000));
    EXPECT_FALSE(enqueueMutation(TeamChatMutation::makeDeletion(QStringLiteral("del-0"), QStringLiteral("m1"),
                                                                QStringLiteral("bob"), stamp(900))));
    EXPECT_TRUE(enqueueMutation(deletion));
    EXPECT_EQ(value("SELECT deleted || '|' || delete_hlc || '|' || pending FROM team_chat_messages"),
              QStringLiteral("1|%1|1").arg(stamp(1000)));
    EXPECT_FALSE(enqueueMutation(TeamChatMutation::makeDeletion(QStringLiteral("del-2"), QStringLiteral("m1"),
                                                                QStringLiteral("me"), stamp(5000))));
    EXPECT_FALSE(enqueueMutation(edit(QStringLiteral("m1"), QStringLiteral("back"), 6000)));
    EXPECT_EQ(value("SELECT group_concat(op_id) FROM team_outbox"), "del-1");
}

TEST_F(TeamChatMessagesTest, ResponsesFollowTheGreaterClockAndOperationPair)
{
    addMessage({QStringLiteral("m1")});
    EXPECT_TRUE(react(reaction(QStringLiteral("m1"), QStringLiteral("op-b"), 2000)));
    // Same stamp: only the greater op id wins, whatever the order.
    EXPECT_FALSE(react(reaction(QStringLiteral("m1"), QStringLiteral("op-a"), 2000, TeamChatReactionKind::agree)));
    EXPECT_TRUE(
        react(reaction(QStringLiteral("m1"), QStringLiteral("op-c"), 2000, TeamChatReactionKind::acknowledged)));
    // An older replayed response changes nothing and queues nothing.
    EXPECT_FALSE(react(reaction(QStringLiteral("m1"), QStringLiteral("op-z"), 1000, TeamChatReactionKind::disagree)));
    // Clearing leaves an inactive row.
    EXPECT_TRUE(react(reaction(QStringLiteral("m1"), QStringLiteral("op-d"), 3000, TeamChatReactionKind::acknowledged,
                               false)));

    EXPECT_EQ(value("SELECT reaction || '|' || active || '|' || op_id FROM team_chat_reactions"),
              "acknowledged|0|op-d");
    EXPECT_EQ(value("SELECT group_concat(op_id, ',') FROM (SELECT op_id FROM team_outbox ORDER BY enqueue_order)"),
              "op-b,op-c,op-d");
    EXPECT_EQ(value("SELECT entity_id || '|' || dependency_entity_id || '|' || feature FROM team_outbox "
                    "WHERE op_id = 'op-d'"),
              "reaction:m1:me|m1|chat");
}

TEST_F(TeamChatMessagesTest, RepeatedResponseRefreshesItsQueuedRow)
{
    addMessage({QStringLiteral("m1")});
    const TeamChatReactionMutation mutation = reaction(QStringLiteral("m1"), QStringLiteral("op-1"), 2000);
    EXPECT_TRUE(react(mutation));
    exec("UPDATE team_outbox SET feature = 'people'");
    const QByteArray refreshed = envelope(QStringLiteral("chatReaction"), QStringLiteral("op-1"),
                                          QStringLiteral("set"), mutation.hlc,
                                          {{QStringLiteral("messageId"), QStringLiteral("m1")},
                                           {QStringLiteral("reaction"), QStringLiteral("question")},
                                           {QStringLiteral("active"), QStringLiteral("1")},
                                           {QStringLiteral("note"), QStringLiteral("again")}});
    EXPECT_TRUE(react(mutation, refreshed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 1);
    EXPECT_EQ(value("SELECT feature FROM team_outbox"), "chat");
    EXPECT_EQ(value("SELECT payload FROM team_outbox"), QString::fromUtf8(refreshed));
}

TEST_F(TeamChatMessagesTest, ResponsesNeedAReactableMessage)
{
    addChannel({QStringLiteral("archived"), QString(), true, false, true});
    addMessage({QStringLiteral("dead-root"), kLab, QString(), 1, QStringLiteral("ann"), 1000, true});
    addMessage({QStringLiteral("orphan"), kLab, QStringLiteral("dead-root")});
    addMessage({QStringLiteral("shelved"), QStringLiteral("archived")});
    addMessage({QStringLiteral("live")});

    for (const char *id : {"dead-root", "orphan", "shelved", "missing"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(react(reaction(QString::fromUtf8(id), QStringLiteral("op-%1").arg(QString::fromUtf8(id)), 2000)));
    }
    TeamChatReactionMutation anonymous = reaction(QStringLiteral("live"), QStringLiteral("op-anon"), 2000);
    anonymous.authorMemberID.clear();
    EXPECT_FALSE(react(anonymous));
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_reactions"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);
}

TEST_F(TeamChatMessagesTest, JsonColumnsStoreEmptyCollectionsAsEmptyText)
{
    EXPECT_EQ(EmailStore::teamEncodeJSON(QStringList()), QString());
    EXPECT_EQ(EmailStore::teamEncodeJSON(QList<TeamChatRef>()), QString());
    EXPECT_EQ(EmailStore::teamEncodeJSON(QMap<QString, QString>()), QString());
    EXPECT_EQ(EmailStore::teamEncodeJSON(QStringList{QStringLiteral("a"), QStringLiteral("b\"")}),
              QStringLiteral(R"(["a","b\""])"));

    for (const std::optional<QString> &unreadable :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("[1")),
          std::optional<QString>(QStringLiteral("{\"a\":1}")), std::optional<QString>(QStringLiteral("[\"a\",2]"))}) {
        EXPECT_TRUE(EmailStore::teamDecodeJSONTexts(unreadable).isEmpty());
        EXPECT_TRUE(EmailStore::teamDecodeJSONRefs(unreadable).isEmpty());
    }
    const QList<TeamChatRef> refs{attachmentRef(QStringLiteral("x"))};
    EXPECT_EQ(EmailStore::teamDecodeJSONRefs(EmailStore::teamEncodeJSON(refs)), refs);
}

} // namespace
