#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

using TaskLinksKind = TodoProjectLink::Kind;

class TaskLinksTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant one')");
        exec("INSERT INTO team_projects (id) VALUES ('P-live')");
        exec("INSERT INTO team_projects (id, removed) VALUES ('P-removed', 1)");
        addTodo("t", "");
    }

    void bindWorkspace()
    {
        exec(R"(INSERT INTO team_sync_meta (key, value) VALUES ('workspace-binding-v1',
                '{"serverURL":"https://lab.example.org","workspaceID":"W1"}'))");
    }
};

struct LinkCase
{
    const char *name;
    TodoProjectLink link;
    bool bound;           // the account is bound to https://lab.example.org / W1
    const char *refusal;  // "" when the link is stored
};

class ProjectLinkValidationTest : public TaskLinksTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(ProjectLinkValidationTest, RefusesLinksThatMayNotBeSetAndStoresTheOthers)
{
    if (GetParam().bound)
        bindWorkspace();
    const std::string error = storeErrorOf([&] { store->setTodoProject(QStringLiteral("t"), GetParam().link); });
    EXPECT_EQ(error, *GetParam().refusal ? GetParam().refusal : "(no error)");
    if (*GetParam().refusal) {
        EXPECT_EQ(rows("SELECT COALESCE(project_link, 'NULL'), user_modified FROM todos"), "NULL|0");
    } else {
        EXPECT_EQ(value("SELECT project_link FROM todos"), GetParam().link.encoded());
        EXPECT_EQ(value("SELECT user_modified FROM todos"), QStringLiteral("1"));
        EXPECT_EQ(store->todo(QStringLiteral("t"))->projectLink, GetParam().link);
    }
}

const QString kTaskLinksServer = QStringLiteral("https://lab.example.org");

INSTANTIATE_TEST_SUITE_P(
    Links, ProjectLinkValidationTest,
    ::testing::Values(
        LinkCase{"NoneEmpty", {TaskLinksKind::none, "", "", ""}, false, ""},
        LinkCase{"NoneWithId", {TaskLinksKind::none, "G-1", "", ""}, false, "Invalid project relationship"},
        LinkCase{"GrantExists", {TaskLinksKind::privateGrant, "G-1", "", ""}, false, ""},
        LinkCase{"GrantMissing", {TaskLinksKind::privateGrant, "G-9", "", ""}, false, "Choose an available private project"},
        LinkCase{"GrantWithServer", {TaskLinksKind::privateGrant, "G-1", kTaskLinksServer, ""}, true,
                 "Choose an available private project"},
        LinkCase{"SharedLive", {TaskLinksKind::sharedProject, "P-live", kTaskLinksServer, "W1"}, true, ""},
        LinkCase{"SharedUnbound", {TaskLinksKind::sharedProject, "P-live", kTaskLinksServer, "W1"}, false,
                 "Choose an available project in the current lab"},
        LinkCase{"SharedOtherWorkspace", {TaskLinksKind::sharedProject, "P-live", kTaskLinksServer, "W2"}, true,
                 "Choose an available project in the current lab"},
        LinkCase{"SharedRemoved", {TaskLinksKind::sharedProject, "P-removed", kTaskLinksServer, "W1"}, true,
                 "Choose an available project in the current lab"},
        LinkCase{"SharedUnknown", {TaskLinksKind::sharedProject, "P-none", kTaskLinksServer, "W1"}, true,
                 "Choose an available project in the current lab"},
        LinkCase{"Unavailable", {TaskLinksKind::unavailable, "", "", ""}, false, "Choose an available project"}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return info.param.name; });

TEST_F(TaskLinksTest, SettingAProjectOnAMissingTaskIsRefused)
{
    EXPECT_EQ(storeErrorOf([&] {
                  store->setTodoProject(QStringLiteral("gone"), {TaskLinksKind::privateGrant, "G-1", "", ""});
              }),
              "This task is no longer available");
}

TEST_F(TaskLinksTest, GrantCountsTakeOpenAcceptedTasksOfUnblockedSenders)
{
    const QString grant1 = TodoProjectLink{TaskLinksKind::privateGrant, "G-1", "", ""}.encoded();
    const QString grant2 = TodoProjectLink{TaskLinksKind::privateGrant, "G-2", "", ""}.encoded();
    const QString accepted = QStringLiteral("confidence = 0.9, project_link = '%1'");
    addEmail("blockedMail", "spam@example.org");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    addTodo("a", "", accepted.arg(grant1));
    addTodo("b", "", accepted.arg(grant1));
    addTodo("c", "", accepted.arg(grant2));
    addTodo("suggestion", "", QStringLiteral("detection = 'possible', project_link = '%1'").arg(grant1));
    addTodo("completed", "", accepted.arg(grant1) + ", status = 'completed'");
    addTodo("blocked", "blockedMail", accepted.arg(grant1));
    addTodo("damaged", "", "confidence = 0.9, project_link = 'privateGrant G-1'");
    addTodo("none", "", accepted.arg(TodoProjectLink{TaskLinksKind::none, "", "", ""}.encoded()));

    const QHash<QString, qint64> counts = store->privateProjectTodoCounts();
    EXPECT_EQ(counts, (QHash<QString, qint64>{{"G-1", 2}, {"G-2", 1}}));
}

TEST_F(TaskLinksTest, PersonLinksListDelegatedTasksDatedFirst)
{
    addEmail("m1");
    exec("INSERT INTO email_tags (email_id, tag) VALUES ('m1', 'Lab')");
    addTodo("undated", "m1", "person_id = 'p1', priority_score = 0.9");
    addTodo("later", "", QStringLiteral("person_id = 'p1', deadline_date = %1").arg(secs(local(2026, 3, 20))));
    addTodo("sooner", "", QStringLiteral("person_id = 'p1', deadline_date = %1").arg(secs(local(2026, 3, 12))));
    addTodo("closed", "", "person_id = 'p1', status = 'completed'");
    store->setTodoPerson(QStringLiteral("t"), QStringLiteral("p1"));
    store->setTodoPerson(QStringLiteral("missing"), QStringLiteral("p1"));

    const QList<TodoItem> delegated = store->todosDelegated(QStringLiteral("p1"));
    QStringList order;
    for (const TodoItem &item : delegated)
        order << item.id;
    EXPECT_EQ(order.mid(0, 2), (QStringList{"sooner", "later"}));
    EXPECT_EQ(order.mid(2), (QStringList{"undated", "t"}));
    EXPECT_TRUE(delegated.at(2).emailTags.isEmpty());
    EXPECT_EQ(value("SELECT user_modified FROM todos WHERE id = 't'"), QStringLiteral("1"));

    store->setTodoPerson(QStringLiteral("t"), std::nullopt);
    EXPECT_EQ(value("SELECT COALESCE(person_id, 'NULL') FROM todos WHERE id = 't'"), QStringLiteral("NULL"));
}

TEST_F(TaskLinksTest, NoteLinksKeepOwnershipAndFindTheNewestLiveTask)
{
    store->setTodoNote(QStringLiteral("t"), QStringLiteral("n1"));
    EXPECT_EQ(rows("SELECT note_id, user_modified, updated_at IS NOT NULL FROM todos"), "n1|0|1");

    addTodo("older", "", QStringLiteral("note_id = 'n1', created_at = %1").arg(secs(local(2026, 3, 1))));
    addTodo("newest", "", QStringLiteral("note_id = 'n1', status = 'backlog', created_at = %1").arg(secs(local(2026, 3, 9))));
    addTodo("finished", "", QStringLiteral("note_id = 'n1', status = 'completed', created_at = %1").arg(secs(clock->now())));
    addTodo("rejected", "", QStringLiteral("note_id = 'n1', status = 'dismissed', created_at = %1").arg(secs(clock->now())));
    ASSERT_TRUE(store->todoForNote(QStringLiteral("n1")).has_value());
    EXPECT_EQ(store->todoForNote(QStringLiteral("n1"))->id, QStringLiteral("newest"));
    EXPECT_FALSE(store->todoForNote(QStringLiteral("n2")).has_value());

    store->setTodoNote(QStringLiteral("t"), std::nullopt);
    EXPECT_EQ(value("SELECT COALESCE(note_id, 'NULL') FROM todos WHERE id = 't'"), QStringLiteral("NULL"));
}

TEST_F(TaskLinksTest, DependenciesAreStoredOncePerPairInEitherDirection)
{
    store->addTodoDependency(QStringLiteral("A"), QStringLiteral("B"));
    store->addTodoDependency(QStringLiteral("A"), QStringLiteral("B"));
    store->addTodoDependency(QStringLiteral("B"), QStringLiteral("A"));
    QList<TodoDependency> pairs = store->todoDependencies();
    std::sort(pairs.begin(), pairs.end(),
              [](const TodoDependency &a, const TodoDependency &b) { return a.blocker < b.blocker; });
    EXPECT_EQ(pairs, (QList<TodoDependency>{{"A", "B"}, {"B", "A"}}));
}

} // namespace
