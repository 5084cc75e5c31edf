#include "TeamChatFixture.h"

#include "domain/JsonDecoding.h"

namespace {

const QString kAccount = QStringLiteral("acct");
const QString kProjectChatBindingsServer = QStringLiteral("https://lab.example.org");
const QString kWorkspace = QStringLiteral("ws");

AddonResourceSource sharedProject(const QString &projectId, const QString &name = QStringLiteral("Project"))
{
    return {QStringLiteral("projects"), QStringLiteral("teamProject"), projectId, name,
            AddonResourceScope::lab(kProjectChatBindingsServer, kWorkspace)};
}

AddonResourceSource privateGrant(const QString &grantId)
{
    return {QStringLiteral("projects"), QStringLiteral("grant"), grantId, QStringLiteral("Grant"),
            AddonResourceScope::privateAccount()};
}

ProjectChatBinding binding(const QString &id, const AddonResourceSource &source, const QString &channel)
{
    ProjectChatBinding result;
    result.id = id;
    result.source = source;
    result.accountID = kAccount;
    result.serverURL = kProjectChatBindingsServer;
    result.workspaceID = kWorkspace;
    result.memberID = QStringLiteral("me");
    result.channelID = channel;
    result.channelOperationID = QStringLiteral("op-") + channel;
    result.name = QStringLiteral("project-") + channel;
    result.channelHLC = TeamChatStoreTest::stamp(1000);
    result.deviceID = QStringLiteral("dev");
    result.selectedMemberIDs = {QStringLiteral("ann"), QStringLiteral("bob")};
    result.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return result;
}

class ProjectChatBindingsTest : public TeamChatStoreTest
{
protected:
    void outboxRow(const QString &opID, const QString &entityID, const QString &dependency = QString(),
                   bool creates = false, std::optional<qint64> pushedSeq = std::nullopt)
    {
        exec("INSERT INTO team_outbox (op_id, entity_id, payload, created_at, pushed_seq, enqueue_order, "
             "dependency_entity_id, is_entity_create) "
             "VALUES (?, ?, x'7b7d', 0, ?, (SELECT COALESCE(MAX(enqueue_order), 0) + 1 FROM team_outbox), ?, ?)",
             {opID, entityID, pushedSeq, dependency, creates});
    }

    void sharedProjectRow(const QString &id, bool removed = false)
    {
        exec("INSERT INTO team_projects (id, title, removed) VALUES (?, 'Title', ?)", {id, removed});
    }

    QStringList paused(bool includePrivate = true, bool includeShared = true)
    {
        QStringList ids = store->projectChatPausedOperationIDs(includePrivate, includeShared).values();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ProjectChatBindingsTest, PreparingTheSameSourceTwiceKeepsTheFirstBinding)
{
    const ProjectChatBinding first = binding(QStringLiteral("b1"), sharedProject(QStringLiteral("p1")),
                                             QStringLiteral("c1"));
    EXPECT_EQ(store->projectChatPrepareBinding(first), first);

    const ProjectChatBinding second = binding(
        QStringLiteral("b2"), sharedProject(QStringLiteral("p1"), QStringLiteral("Renamed project")),
        QStringLiteral("c2"));
    ProjectChatBinding expected = first;
    expected.source = second.source;
    EXPECT_EQ(store->projectChatPrepareBinding(second), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM addon_project_chat_bindings"), 1);
    EXPECT_EQ(value("SELECT source_key FROM addon_project_chat_bindings"),
              QStringLiteral("2:v18:projects11:teamProject2:p13:lab23:%1%2:ws").arg(kProjectChatBindingsServer).arg(kWorkspace.size()));
}

TEST_F(ProjectChatBindingsTest, BindingsOfAWorkspaceLeaveDetachedOnesOut)
{
    ProjectChatBinding a = binding(QStringLiteral("b1"), sharedProject(QStringLiteral("p1")), QStringLiteral("c1"));
    ProjectChatBinding b = binding(QStringLiteral("b2"), privateGrant(QStringLiteral("g1")), QStringLiteral("c2"));
    ProjectChatBinding c = binding(QStringLiteral("b3"), privateGrant(QStringLiteral("g2")), QStringLiteral("c2"));
    for (const ProjectChatBinding &each : {a, b, c})
        store->projectChatPrepareBinding(each);
    exec("UPDATE addon_project_chat_bindings SET source_key = 'detached:' || id WHERE id = 'b3'");

    QList<ProjectChatBinding> listed = store->projectChatBindings(kAccount, kProjectChatBindingsServer, kWorkspace, std::nullopt);
    std::sort(listed.begin(), listed.end(), [](const auto &l, const auto &r) { return l.id < r.id; });
    EXPECT_EQ(listed, (QList<ProjectChatBinding>{a, b}));
    EXPECT_EQ(store->projectChatBindings(kAccount, kProjectChatBindingsServer, kWorkspace, QStringLiteral("c2")),
              QList<ProjectChatBinding>{b});
    EXPECT_TRUE(store->projectChatBindings(kAccount, kProjectChatBindingsServer, QStringLiteral("other"), std::nullopt).isEmpty());

    // A saved step is what the next read sees.
    b.status = ProjectChatBinding::Status::pendingAccess;
    b.completedMemberIDs = {QStringLiteral("ann")};
    b.memberAccessVersions = QMap<QString, qint64>{{QStringLiteral("ann"), 3}};
    store->projectChatSaveBinding(b);
    EXPECT_EQ(store->projectChatBindings(kAccount, kProjectChatBindingsServer, kWorkspace, QStringLiteral("c2")),
              QList<ProjectChatBinding>{b});

    exec("UPDATE addon_project_chat_bindings SET payload = ? WHERE id = 'b1'", {QByteArray("{}")});
    EXPECT_THROW(store->projectChatBindings(kAccount, kProjectChatBindingsServer, kWorkspace, std::nullopt), DecodingError);
}

TEST_F(ProjectChatBindingsTest, OperationStateFollowsTheOutbox)
{
    using Kind = ProjectChatOperationState::Kind;
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")).kind, Kind::notQueued);
    outboxRow(QStringLiteral("op"), QStringLiteral("c1"));
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")).kind, Kind::queued);
    exec("UPDATE team_outbox SET failed_at = 5, failed_message = 'Refused by the lab'");
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")),
              ProjectChatOperationState::failed(QStringLiteral("Refused by the lab")));
    exec("UPDATE team_outbox SET failed_message = x'00'");
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")),
              ProjectChatOperationState::failed(QStringLiteral("The server rejected this operation.")));
    exec("UPDATE team_outbox SET pushed_seq = 4");
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")).kind, Kind::pushed);
    exec("INSERT INTO addon_project_chat_discarded_operations (op_id) VALUES ('op')");
    EXPECT_EQ(store->projectChatOperationState(QStringLiteral("op")),
              ProjectChatOperationState::failed(
                  QStringLiteral("This setup operation was deliberately discarded. It will not be sent again.")));
}

TEST_F(ProjectChatBindingsTest, TheLinkMessageIsQueuedOnlyOnce)
{
    addChannel({QStringLiteral("c1")});
    TeamChatMessage link;
    link.id = QStringLiteral("link-1");
    link.channelId = QStringLiteral("c1");
    link.body = QStringLiteral("Project channel");
    link.senderMemberId = QStringLiteral("me");
    link.sentAt = clock->now();
    const QByteArray payload = envelope(QStringLiteral("chatMessage"), link.id, QStringLiteral("create"), stamp(1),
                                        {{QStringLiteral("channelId"), QStringLiteral("c1")},
                                         {QStringLiteral("body"), link.body}});
    store->projectChatEnqueueLink(link, payload, kGeneral);
    EXPECT_EQ(value("SELECT op_id || '|' || entity_id FROM team_outbox"), "link-1|link-1");

    // Already stored, queued, pushed or discarded: nothing more.
    exec("DELETE FROM team_outbox");
    store->projectChatEnqueueLink(link, payload, kGeneral);
    exec("DELETE FROM team_chat_messages");
    exec("INSERT INTO addon_project_chat_discarded_operations (op_id) VALUES ('link-1')");
    store->projectChatEnqueueLink(link, payload, kGeneral);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_outbox"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM team_chat_messages"), 0);
}

TEST_F(ProjectChatBindingsTest, ARemovedProjectHoldsBackEverythingThatFollowsFromItsChannel)
{
    sharedProjectRow(QStringLiteral("p1"), true);
    ProjectChatBinding bound = binding(QStringLiteral("b1"), sharedProject(QStringLiteral("p1")), QStringLiteral("c1"));
    bound.linkMessageID = QStringLiteral("link");
    store->projectChatPrepareBinding(bound);
    outboxRow(QStringLiteral("op-c1"), QStringLiteral("c1"), QString(), true);
    outboxRow(QStringLiteral("rename"), QStringLiteral("c1"));
    outboxRow(QStringLiteral("msg"), QStringLiteral("msg"), QStringLiteral("c1"), true);
    outboxRow(QStringLiteral("react"), QStringLiteral("reaction:msg:me"), QStringLiteral("msg"));
    outboxRow(QStringLiteral("link"), QStringLiteral("link"), QStringLiteral("c1"), true);
    outboxRow(QStringLiteral("other"), QStringLiteral("other-msg"), QStringLiteral("c9"), true);

    EXPECT_EQ(paused(), (QStringList{"link", "msg", "op-c1", "react", "rename"}));
    const EmailStore::TeamSQLCondition filter =
        EmailStore::projectChatOperationFilter(store->projectChatPausedOperationIDs(true, true));
    EXPECT_EQ(value("SELECT group_concat(op_id) FROM team_outbox o WHERE " + filter.sql, filter.parameters), "other");

    // Restored: nothing is held back.
    exec("UPDATE team_projects SET removed = 0");
    EXPECT_TRUE(paused().isEmpty());
    EXPECT_EQ(paused(true, false), (QStringList{"link", "msg", "op-c1", "react", "rename"}));
    // Once the channel creation was pushed, only the other seed, the link
    // message, is still held: the rest followed from the creation.
    exec("UPDATE team_outbox SET pushed_seq = 1 WHERE op_id = 'op-c1'");
    EXPECT_EQ(paused(true, false), QStringList{"link"});
}

TEST_F(ProjectChatBindingsTest, PrivateBindingsPauseWithoutTheirGrantOrTheAddon)
{
    exec("INSERT INTO grants (id, title) VALUES ('g1', 'Grant')");
    store->projectChatPrepareBinding(binding(QStringLiteral("b1"), privateGrant(QStringLiteral("g1")),
                                             QStringLiteral("c1")));
    store->projectChatPrepareBinding(binding(QStringLiteral("b2"), privateGrant(QStringLiteral("g2")),
                                             QStringLiteral("c2")));
    outboxRow(QStringLiteral("op-c1"), QStringLiteral("c1"), QString(), true);
    outboxRow(QStringLiteral("op-c2"), QStringLiteral("c2"), QString(), true);

    EXPECT_EQ(paused(), QStringList{"op-c2"});
    EXPECT_EQ(paused(false, true), (QStringList{"op-c1", "op-c2"}));
    // A detached binding stays paused even with its grant present.
    exec("UPDATE addon_project_chat_bindings SET source_key = 'detached:b1' WHERE id = 'b1'");
    EXPECT_EQ(paused(), (QStringList{"op-c1", "op-c2"}));
}

TEST_F(ProjectChatBindingsTest, TheFilterIsNeutralWithoutPausedOperations)
{
    const EmailStore::TeamSQLCondition none = EmailStore::projectChatOperationFilter({});
    EXPECT_EQ(none.sql, "1");
    EXPECT_TRUE(none.parameters.isEmpty());
    const EmailStore::TeamSQLCondition ab = EmailStore::projectChatOperationFilter({"b", "a"});
    const EmailStore::TeamSQLCondition ba = EmailStore::projectChatOperationFilter({"a", "b"});
    EXPECT_EQ(ab.sql, ba.sql);
    EXPECT_EQ(ab.parameters.first().textValue(), ba.parameters.first().textValue());
    EXPECT_TRUE(paused().isEmpty());
}

} // namespace
