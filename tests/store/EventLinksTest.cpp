#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

class EventLinksTest : public TaskStoreTest
{
protected:
    void addLink(const QString &eventId, const QString &emailId, const std::optional<QDateTime> &start,
                 double createdAt = 1)
    {
        exec(QStringLiteral("INSERT INTO event_email_links (event_id, email_id, event_title, event_start, created_at, "
                            "updated_at) VALUES ('%1', '%2', 'Old title', %3, %4, %4)")
                 .arg(eventId, emailId, start ? secs(*start) : QStringLiteral("NULL"))
                 .arg(createdAt));
    }

    static AgendaEvent event(const QString &id, CalendarSource source, const QString &subject,
                             const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool allDay)
    {
        AgendaEvent agendaEvent;
        agendaEvent.id = id;
        agendaEvent.source = source;
        agendaEvent.subject = subject;
        agendaEvent.start = start;
        agendaEvent.end = end;
        agendaEvent.isAllDay = allDay;
        return agendaEvent;
    }

    static QStringList eventIds(const QList<EventMailLink> &links)
    {
        QStringList ids;
        for (const EventMailLink &link : links)
            ids << link.eventId;
        return ids;
    }
};

TEST_F(EventLinksTest, AMailsEventsListUpcomingThenPastThenUndated)
{
    addLink("undated", "m1", std::nullopt);
    addLink("yesterday", "m1", local(2026, 3, 9, 10));
    addLink("nextWeek", "m1", local(2026, 3, 17, 10));
    addLink("lastMonth", "m1", local(2026, 2, 10, 10));
    addLink("tomorrow", "m1", local(2026, 3, 11, 10));
    addLink("now", "m1", clock->now());
    addLink("tomorrow", "m2", local(2026, 3, 11, 10));
    EXPECT_EQ(eventIds(store->eventMailLinksForEmail(QStringLiteral("m1"))),
              (QStringList{"now", "tomorrow", "nextWeek", "yesterday", "lastMonth", "undated"}));

    addLink("tomorrow", "m0", local(2026, 3, 11, 10), 0.5);
    QStringList sources;
    for (const EventMailLink &link : store->eventMailLinksForEvent(QStringLiteral("tomorrow")))
        sources << link.emailId;
    EXPECT_EQ(sources, (QStringList{"m0", "m1", "m2"}));
}

TEST_F(EventLinksTest, RefreshingCachesCopiesTheAccountsEventsWithoutEditingTasks)
{
    addTodo("linked", "", "event_id = 'e1', event_title = 'Old title', updated_at = 7, user_modified = 0");
    addTodo("otherSource", "", "event_id = 'g1', event_title = 'Old title'");
    addLink("e1", "m1", local(2026, 3, 11, 10));
    addLink("g1", "m1", local(2026, 3, 11, 10));

    const QDateTime start = local(2026, 3, 12, 14);
    store->refreshEventLinkCaches({event("e1", CalendarSource::exchange, "Lab meeting", start, std::nullopt, false),
                                   event("g1", CalendarSource::google, "Google title", start, start, true),
                                   event("nobody", CalendarSource::exchange, "Unused", start, start, false)});

    EXPECT_EQ(rows(QStringLiteral("SELECT event_title, event_start = %1, COALESCE(event_end, 'NULL'), event_is_all_day, "
                                  "updated_at, user_modified FROM todos WHERE id = 'linked'")
                       .arg(secs(start))),
              "Lab meeting|1|NULL|0|7.0|0");
    EXPECT_EQ(rows(QStringLiteral("SELECT event_title, event_is_all_day, updated_at = %1 FROM event_email_links "
                                  "WHERE event_id = 'e1'")
                       .arg(secs(clock->now()))),
              "Lab meeting|0|1");
    EXPECT_EQ(rows("SELECT t.event_title, l.event_title FROM todos t, event_email_links l "
                   "WHERE t.id = 'otherSource' AND l.event_id = 'g1'"),
              "Old title|Old title");

    const std::optional<TodoItem> task = store->todo(QStringLiteral("linked"));
    ASSERT_TRUE(task.has_value());
    EXPECT_EQ(task->eventIsAllDay, std::optional<bool>(false));
    EXPECT_FALSE(task->eventEnd.has_value());
    EXPECT_EQ(task->eventStart, std::optional<QDateTime>(start));
}

TEST_F(EventLinksTest, ClearingADeletedEventUnlinksOnlyItsTasksAndLinks)
{
    addTodo("linked", "", "event_id = 'e1', event_title = 'x', event_start = 5, event_is_all_day = 1");
    addTodo("other", "", "event_id = 'e2', event_title = 'y'");
    addLink("e1", "m1", std::nullopt);
    addLink("e2", "m1", std::nullopt);
    store->clearEventLinks(QStringLiteral("e1"));
    EXPECT_EQ(rows("SELECT id, COALESCE(event_id, '-'), COALESCE(event_title, '-'), COALESCE(event_start, '-'), "
                   "COALESCE(event_is_all_day, '-'), user_modified FROM todos ORDER BY id"),
              "linked|-|-|-|-|1 / other|e2|y|-|-|0");
    EXPECT_EQ(rows("SELECT event_id FROM event_email_links"), "e2");
}

TEST_F(EventLinksTest, TasksOfAnEventListOpenBeforeCompletedAndCountOpenOnes)
{
    addEmail("blockedMail", "spam@example.org");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    addTodo("open", "", "event_id = 'e1', priority_score = 0.1, detection = 'possible'");
    addTodo("done", "", "event_id = 'e1', status = 'completed', priority_score = 0.9, completed_at = 5");
    addTodo("dismissed", "", "event_id = 'e1', status = 'dismissed'");
    addTodo("blocked", "blockedMail", "event_id = 'e1'");
    addTodo("elsewhere", "", "event_id = 'e2'");

    QStringList ids;
    for (const TodoItem &item : store->todosLinkedTo(QStringLiteral("e1")))
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"open", "done"}));
    EXPECT_EQ(store->openTodoCountsByEvent(), (QHash<QString, qint64>{{"e1", 1}, {"e2", 1}}));
}

TEST_F(EventLinksTest, DeadlineWindowIsHalfOpenAndTakesOnlyDatedAcceptedTasks)
{
    const QDateTime start = local(2026, 3, 11);
    const QDateTime end = local(2026, 3, 12);
    const QString deadline = QStringLiteral("confidence = 0.9, deadline_kind = '%1', deadline_date = %2");
    addTodo("atStart", "", deadline.arg("explicit", secs(start)) + ", priority_score = 0.2");
    addTodo("inside", "", deadline.arg("implied", secs(start.addSecs(3600))) + ", priority_score = 0.8");
    addTodo("atEnd", "", deadline.arg("explicit", secs(end)));
    addTodo("unclear", "", deadline.arg("unclear", secs(start.addSecs(3600))));
    addTodo("unsure", "", deadline.arg("explicit", secs(start.addSecs(3600))) + ", confidence = 0.5");
    addTodo("done", "", deadline.arg("explicit", secs(start.addSecs(3600))) + ", status = 'completed'");

    QStringList ids;
    for (const TodoItem &item : store->openTodosWithDeadlinesIn(start, end))
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"inside", "atStart"}));
}

} // namespace
