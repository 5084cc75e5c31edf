#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

class TaskBoardTest : public TaskStoreTest
{
protected:
    QStringList columnNames()
    {
        QStringList names;
        for (const TodoColumn &column : store->todoColumns())
            names << QStringLiteral("%1@%2").arg(column.name).arg(column.position);
        return names;
    }

    // id:column:position for every task, by id.
    std::string placement()
    {
        return rows("SELECT id || ':' || COALESCE(column_id, '-') || ':' || COALESCE(board_position, '-') "
                    "FROM todos ORDER BY id");
    }
};

TEST_F(TaskBoardTest, ColumnsAppendAfterTheHighestPositionAndTieByCreation)
{
    store->addTodoColumn(QStringLiteral("Inbox"));
    EXPECT_EQ(columnNames(), QStringList{"Inbox@0"});
    exec(QStringLiteral("INSERT INTO todo_columns (id, name, position, created_at) VALUES ('far', 'Far', 5, %1)")
             .arg(secs(clock->now().addDays(-1))));
    store->addTodoColumn(QStringLiteral("Inbox")); // names are not unique
    EXPECT_EQ(columnNames(), (QStringList{"Inbox@0", "Far@5", "Inbox@6"}));
    EXPECT_EQ(value("SELECT length(id) = 36 AND id = upper(id) FROM todo_columns WHERE position = 6"),
              QStringLiteral("1"));

    // Equal positions: the older column first.
    exec(QStringLiteral("INSERT INTO todo_columns (id, name, position, created_at) VALUES ('old', 'Old', 5, %1)")
             .arg(secs(clock->now().addDays(-3))));
    EXPECT_EQ(columnNames(), (QStringList{"Inbox@0", "Old@5", "Far@5", "Inbox@6"}));

    store->renameTodoColumn(QStringLiteral("far"), QStringLiteral("Later"));
    const QList<TodoColumn> columns = store->todoColumns();
    store->setTodoColumnOrder({columns.at(3).id, QStringLiteral("far"), QStringLiteral("unknown")});
    EXPECT_EQ(columnNames(), (QStringList{"Inbox@0", "Inbox@0", "Later@1", "Old@5"}));
}

TEST_F(TaskBoardTest, DeletingAColumnReturnsItsMembersAndUndoPutsThemBack)
{
    exec(QStringLiteral("INSERT INTO todo_columns (id, name, position, created_at) VALUES ('c', 'Doing', 2, %1)")
             .arg(secs(clock->now().addDays(-5))));
    addTodo("a", "", "column_id = 'c', board_position = 1, updated_at = 11");
    addTodo("b", "", "column_id = 'c', board_position = 0, updated_at = 12");
    addTodo("unplaced", "", "column_id = 'c', updated_at = 13");
    addTodo("elsewhere", "", "column_id = 'd', board_position = 0");
    const std::string before = placement();

    QList<EmailStore::TodoColumnMember> members = store->deleteTodoColumn(QStringLiteral("c"));
    std::sort(members.begin(), members.end(),
              [](const auto &x, const auto &y) { return x.todoId < y.todoId; });
    EXPECT_EQ(members, (QList<EmailStore::TodoColumnMember>{{"a", 1}, {"b", 0}, {"unplaced", std::nullopt}}));
    EXPECT_EQ(placement(), "a:-:- / b:-:- / elsewhere:d:0 / unplaced:-:-");
    EXPECT_EQ(count("todo_columns"), 0);
    // Deleting takes tasks out of a column without making them the user's.
    EXPECT_EQ(rows("SELECT group_concat(updated_at || '/' || user_modified) FROM todos WHERE id != 'elsewhere'"),
              "11.0/0,12.0/0,13.0/0");

    clock->advance(std::chrono::minutes(1));
    store->restoreTodoColumn({"c", "Doing", 2}, members);
    EXPECT_EQ(placement(), before);
    EXPECT_EQ(rows("SELECT id, name, position, created_at = " + secs(clock->now()) + " FROM todo_columns"),
              "c|Doing|2|1");

    EXPECT_TRUE(store->deleteTodoColumn(QStringLiteral("unknown")).isEmpty());
    EXPECT_EQ(count("todo_columns"), 1);
}

TEST_F(TaskBoardTest, MovingATaskUnplacesItAndMayFileItUnderAProject)
{
    exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant')");
    const QString link = TodoProjectLink{TodoProjectLink::Kind::privateGrant, "G-1", "", ""}.encoded();
    addTodo("t", "", QStringLiteral("column_id = 'a', board_position = 4, project_link = '%1'").arg(link));

    store->setTodoColumn(QStringLiteral("t"), QStringLiteral("b"), std::nullopt);
    EXPECT_EQ(placement(), "t:b:-");
    EXPECT_EQ(rows("SELECT project_link = '" + link + "', user_modified FROM todos"), "1|1");

    store->setTodoColumn(QStringLiteral("t"), std::nullopt, TodoProjectLink{TodoProjectLink::Kind::none, "", "", ""});
    EXPECT_EQ(placement(), "t:-:-");
    EXPECT_EQ(value("SELECT json_extract(project_link, '$.kind') FROM todos"), QStringLiteral("none"));

    // A refused link aborts the whole move.
    EXPECT_EQ(storeErrorOf([&] {
                  store->setTodoColumn(QStringLiteral("t"), QStringLiteral("c"),
                                       TodoProjectLink{TodoProjectLink::Kind::privateGrant, "G-9", "", ""});
              }),
              "Choose an available private project");
    EXPECT_EQ(placement(), "t:-:-");
}

TEST_F(TaskBoardTest, StoringTheOrderAfterADragPlacesTheListAndMovesTheDraggedTask)
{
    exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant')");
    addTodo("A", "", "column_id = 'old', board_position = 0, updated_at = 1");
    addTodo("B", "", "column_id = 'c', board_position = 0, updated_at = 1");
    addTodo("C", "", "column_id = 'c', board_position = 1, updated_at = 1");
    addTodo("D", "", "column_id = 'c', board_position = 7, updated_at = 1");

    store->setTodoBoardOrder(QStringLiteral("c"), {"B", "A", "C"}, QStringLiteral("A"),
                             TodoProjectLink{TodoProjectLink::Kind::privateGrant, "G-1", "", ""});
    EXPECT_EQ(placement(), "A:c:1 / B:c:0 / C:c:2 / D:c:7");
    EXPECT_EQ(rows("SELECT id, updated_at = 1, user_modified, json_extract(project_link, '$.id') FROM todos "
                   "ORDER BY id"),
              "A|0|1|G-1 / B|1|0|NULL / C|1|0|NULL / D|1|0|NULL");

    EXPECT_EQ(storeErrorOf([&] {
                  store->setTodoBoardOrder(QStringLiteral("c"), {"D", "C"}, QStringLiteral("D"),
                                           TodoProjectLink{TodoProjectLink::Kind::unavailable, "", "", ""});
              }),
              "Choose an available project");
    EXPECT_EQ(placement(), "A:c:1 / B:c:0 / C:c:2 / D:c:7");
}

TEST_F(TaskBoardTest, ClearingAnOrderTouchesOnlyThatColumn)
{
    addTodo("loose", "", "board_position = 3");
    addTodo("placed", "", "column_id = 'c', board_position = 2");
    store->clearTodoBoardOrder(std::nullopt);
    EXPECT_EQ(placement(), "loose:-:- / placed:c:2");
    store->clearTodoBoardOrder(QStringLiteral("c"));
    EXPECT_EQ(placement(), "loose:-:- / placed:c:-");
}

} // namespace
