// The badge, progress, recap and people figures: what each counts, and that
// blocked senders stay out except where the figure says otherwise.
#include "MailRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using MailRows::local;

class MailCountsTest : public MailStoreTest
{
protected:
    // Now is 2 March 2026, 09:00 UTC; "since" lies a day before.
    QDateTime since() const { return clock->now().addDays(-1); }
    QDateTime recent() const { return clock->now().addSecs(-3600); }
    QDateTime old() const { return clock->now().addDays(-10); }

    void seedStatuses()
    {
        store->blockSender(QStringLiteral("spam@example.org"), QString());
        insert({.id = "p1", .received = recent(), .aiStatus = "pending"});
        insert({.id = "p2", .received = recent(), .aiStatus = "pending"});
        insert({.id = "d1", .received = recent(), .aiStatus = "processed"});
        insert({.id = "f1", .received = recent(), .aiStatus = "failed"});
        insert({.id = "oldPending", .received = old(), .aiStatus = "pending"});
        insert({.id = "sent", .received = recent(), .outgoing = true, .aiStatus = "pending"});
        insert({.id = "sentFailed", .received = recent(), .outgoing = true, .aiStatus = "failed"});
        insert({.id = "blockedPending", .fromEmail = "Spam@Example.org", .received = recent(), .aiStatus = "pending"});
        insert({.id = "blockedFailed", .fromEmail = "spam@example.org", .received = recent(), .aiStatus = "failed"});
    }
};

TEST_F(MailCountsTest, CountsLeaveBlockedAndOutgoingMailOutOfTheStatusFigures)
{
    seedStatuses();
    // Without a bound: every row in total, outgoing and blocked included.
    EXPECT_EQ(store->counts(), (EmailStore::MailCounts{9, 3, 1}));
    // With one: only incoming rows since then, blocked included in total.
    EXPECT_EQ(store->counts(since()), (EmailStore::MailCounts{6, 2, 1}));
}

TEST_F(MailCountsTest, ScopeCountsAndProgressAgreeOnWhatIsEligible)
{
    seedStatuses();
    const EmailStore::MailboxScopeCounts scope = store->mailboxScopeCounts(since());
    EXPECT_EQ(scope, (EmailStore::MailboxScopeCounts{9, 7, 4, 1, 2, 1}));
    EXPECT_EQ(store->aiProgress(since()), (EmailStore::AIProgressCounts{4, 1, 2, 1}));
    // Widening the bound takes in the old pending message on both.
    EXPECT_EQ(store->aiProgress(old()), (EmailStore::AIProgressCounts{5, 1, 3, 1}));
    EXPECT_EQ(store->mailboxScopeCounts(old()).pending, 3);
}

TEST_F(MailCountsTest, AnEmptyMailboxCountsZero)
{
    EXPECT_EQ(store->counts(), EmailStore::MailCounts{});
    EXPECT_EQ(store->mailboxScopeCounts(since()), EmailStore::MailboxScopeCounts{});
    EXPECT_EQ(store->teamMailCount(), 0);
    EXPECT_TRUE(store->personGroupMailCounts().isEmpty());
}

struct RecapMail
{
    const char *name;
    MailRow row;
    bool received;
    bool actionItem;
    bool spam;
};

// One message at a time, so each rule is seen on its own.
TEST_F(MailCountsTest, RecapRulesTakeTheFirstMatchingVerdict)
{
    const QDateTime from = local(2026, 2, 23);
    const QDateTime to = local(2026, 3, 2);
    const QDateTime inWeek = local(2026, 2, 25, 10);
    const RecapMail cases[] = {
        {"plain", {.received = inWeek}, true, false, false},
        {"noActionBeatsScore", {.received = inWeek, .actionLabel = "no_action", .actionScore = 0.95}, true, false, false},
        {"scoreAtThreshold", {.received = inWeek, .actionScore = 0.7}, true, true, false},
        {"actionLabel", {.received = inWeek, .actionLabel = "action_required", .actionScore = 0.1}, true, true, false},
        {"detectedTask", {.received = inWeek, .todoDetection = "todo"}, true, true, false},
        {"hamBeatsScore", {.received = inWeek, .spamLabel = "ham", .spamScore = 0.99}, true, false, false},
        {"spamAtThreshold", {.received = inWeek, .spamScore = 0.8}, true, false, true},
        {"spamLabel", {.received = inWeek, .spamLabel = "spam"}, true, false, true},
        {"blockedStillCounts", {.fromEmail = "spam@example.org", .received = inWeek, .spamLabel = "spam"}, true, false,
         true},
        {"outgoing", {.received = inWeek, .outgoing = true, .actionScore = 0.9}, false, false, false},
        {"atEnd", {.received = to, .actionScore = 0.9}, false, false, false},
        {"atStart", {.received = from, .spamScore = 0.9}, true, false, true},
    };
    store->blockSender(QStringLiteral("spam@example.org"), QString());
    for (const RecapMail &c : cases) {
        SCOPED_TRACE(c.name);
        MailRows::run(*store, "DELETE FROM emails");
        MailRow row = c.row;
        row.id = QStringLiteral("m");
        insert(row);
        const WeeklyRecapStats stats = store->weeklyRecapStats(from, to);
        EXPECT_EQ(stats.received, c.received ? 1 : 0);
        EXPECT_EQ(stats.actionItems, c.actionItem ? 1 : 0);
        EXPECT_EQ(stats.spamFiltered, c.spam ? 1 : 0);
    }
}

TEST_F(MailCountsTest, RecapCountsProcessedMailTaggedActionsAndCompletedTasks)
{
    const QDateTime from = local(2026, 2, 23);
    const QDateTime to = local(2026, 3, 2);
    const QDateTime inWeek = local(2026, 2, 25, 10);
    store->blockSender(QStringLiteral("spam@example.org"), QString());
    insert({.id = "tagged", .received = inWeek, .aiStatus = "processed"});
    MailRows::insertTag(*store, "tagged", "ACTION REQUIRED");
    insert({.id = "untagged", .received = inWeek, .aiStatus = "processed"});
    MailRows::insertTag(*store, "untagged", "Action Required", "removed");
    insert({.id = "blocked", .fromEmail = "spam@example.org", .received = inWeek});

    const auto task = [&](const char *id, const char *emailId, const char *status,
                          std::optional<QDateTime> completedAt) {
        MailRows::run(*store, "INSERT INTO todos (id, email_id, status, completed_at) VALUES (?, ?, ?, ?)",
                      {id, emailId, status,
                       completedAt ? SQLValue(MailRows::seconds(*completedAt)) : SQLValue::null()});
    };
    task("atStart", "tagged", "completed", from);
    task("atEnd", "tagged", "completed", to);
    task("open", "tagged", "open", inWeek);
    task("ofBlockedSender", "blocked", "completed", inWeek);
    task("mailGone", "deleted-message", "completed", inWeek);
    task("neverStamped", "tagged", "completed", std::nullopt);

    const WeeklyRecapStats stats = store->weeklyRecapStats(from, to);
    EXPECT_EQ(stats.start, from);
    EXPECT_EQ(stats.end, to);
    EXPECT_EQ(stats.received, 3);
    EXPECT_EQ(stats.processed, 2);
    EXPECT_EQ(stats.actionItems, 1);
    EXPECT_EQ(stats.tasksCompleted, 2); // atStart and mailGone
    EXPECT_FALSE(stats.previousProcessed.has_value());
    EXPECT_EQ(stats.notesWritten, 0);

    // A task without a completion time counts only in a window from 1970.
    EXPECT_EQ(store->weeklyRecapStats(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), from).tasksCompleted, 1);
}

class PeopleMailCountsTest : public MailCountsTest
{
protected:
    void SetUp() override
    {
        MailCountsTest::SetUp();
        store->blockSender(QStringLiteral("blocked@lab.example"), QString());
        // Now is 2 March 2026: Ann is a member, Ben left in January, Cleo
        // leaves next year, Dan never entered, Bo is blocked.
        MailRows::run(*store, "INSERT INTO people (id, name, entered_at, left_at) VALUES "
                              "('ann', 'Ann', 1577836800, NULL), ('ben', 'Ben', 1577836800, 1767225600), "
                              "('cleo', 'Cleo', 1577836800, 1798761600), ('dan', 'Dan', NULL, NULL), "
                              "('bo', 'Bo', 1577836800, NULL)");
        MailRows::run(*store, "INSERT INTO person_addresses (address, person_id) VALUES "
                              "('ann@lab.example', 'ann'), ('ann@home.example', 'ann'), "
                              "('ben@lab.example', 'ben'), ('cleo@lab.example', 'cleo'), "
                              "('dan@lab.example', 'dan'), ('blocked@lab.example', 'bo')");
        MailRows::run(*store, "INSERT INTO person_group_members (group_id, person_id) VALUES "
                              "('students', 'ann'), ('students', 'dan'), ('alumni', 'ben'), ('alumni', 'bo'), "
                              "('postdocs', 'cleo'), ('empty', 'nobody')");
        insert({.id = "a1", .fromEmail = "Ann@Lab.Example"});
        insert({.id = "a2", .fromEmail = "ann@home.example", .folder = "inbox"});
        insert({.id = "a3", .fromEmail = "ann@lab.example", .folder = "sentitems"});
        insert({.id = "b1", .fromEmail = "ben@lab.example"});
        insert({.id = "c1", .fromEmail = "cleo@lab.example", .folder = "folder:X"});
        insert({.id = "d1", .fromEmail = "dan@lab.example"});
        insert({.id = "x1", .fromEmail = "blocked@lab.example"});
        insert({.id = "s1", .fromEmail = "stranger@example.org"});
    }
};

TEST_F(PeopleMailCountsTest, TeamMailComesFromCurrentMembersOnly)
{
    EXPECT_EQ(store->teamMailCount(), 4); // a1, a2, a3, c1
    EXPECT_EQ(store->teamMailCount(QStringLiteral("inbox")), 2);
    EXPECT_EQ(store->teamMailCount(QStringLiteral("folder:X")), 1);
    // Cleo's departure date passes.
    clock->setNow(QDateTime(QDate(2027, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(store->teamMailCount(), 3);
}

TEST_F(PeopleMailCountsTest, GroupCountsCountEachMemberMessageOnceAndSkipEmptyGroups)
{
    EXPECT_EQ(store->personGroupMailCounts(),
              (QHash<QString, qint64>{{"students", 4}, {"alumni", 1}, {"postdocs", 1}}));
    // The inbox takes in mail without a folder.
    EXPECT_EQ(store->personGroupMailCounts(QStringLiteral("inbox")),
              (QHash<QString, qint64>{{"students", 3}, {"alumni", 1}}));
}

TEST_F(PeopleMailCountsTest, MembersAddressesMatchSendersBeyondAsciiInAnyCase)
{
    Person erik;
    erik.id = QStringLiteral("erik");
    erik.name = QStringLiteral("Erik Ärger");
    erik.enteredAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    erik.addresses = {QStringLiteral("ÄRGER@Lab.Example")};
    store->addPerson(erik);
    MailRows::run(*store, "INSERT INTO person_group_members (group_id, person_id) VALUES ('postdocs', 'erik')");
    insert({.id = "e1", .fromEmail = "ÄRGER@lab.example"});
    insert({.id = "e2", .fromEmail = "ärger@LAB.example"});

    EXPECT_EQ(count("SELECT COUNT(*) FROM person_addresses WHERE address = 'ärger@lab.example'"), 1);
    EXPECT_EQ(store->teamMailCount(), 6);
    EXPECT_EQ(store->personGroupMailCounts().value(QStringLiteral("postdocs")), 3);
    SearchFilters team(clock->now());
    team.sidebar = SidebarSelection::team();
    const QStringList found = MailRows::ids(store->search(team, 100));
    EXPECT_TRUE(found.contains(QStringLiteral("e1")) && found.contains(QStringLiteral("e2"))) << found.join(u',').toStdString();
    const QList<Person> everyone = store->people();
    const auto record = std::find_if(everyone.cbegin(), everyone.cend(),
                                     [&](const Person &person) { return person.id == erik.id; });
    ASSERT_NE(record, everyone.cend());
    EXPECT_EQ(record->emailCount, 2);
}

} // namespace
