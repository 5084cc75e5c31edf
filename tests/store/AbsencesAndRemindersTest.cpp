#include "MailRows.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class AbsencesTest : public MailStoreTest
{
protected:
    void addAbsence(const char *emailId, const char *kind, const char *start, const char *end, bool halfDay = false)
    {
        MailRows::run(*store, "INSERT INTO absences (email_id, kind, start_day, end_day, half_day) VALUES (?, ?, ?, ?, ?)",
                      {emailId, kind, start, end, halfDay});
    }
};

struct WindowCase
{
    const char *from;
    const char *to;
    bool found;
};

TEST_F(AbsencesTest, APeriodIsFoundByAnyWindowItOverlaps)
{
    addAbsence("m1", "vacation", "2025-03-01", "2025-03-05");
    const WindowCase cases[] = {
        {"2025-03-05", "2025-03-10", true}, {"2025-03-06", "2025-03-10", false}, {"2025-02-20", "2025-03-01", true},
        {"2025-02-20", "2025-02-28", false}, {"2025-03-02", "2025-03-03", true},
    };
    for (const WindowCase &c : cases) {
        EXPECT_EQ(store->absences(QString::fromLatin1(c.from), QString::fromLatin1(c.to)).size(), c.found ? 1 : 0)
            << c.from << " to " << c.to;
    }
}

TEST_F(AbsencesTest, APeriodFromSeveralMessagesComesBackOnceInStartOrder)
{
    addAbsence("m1", "vacation", "2025-03-10", "2025-03-12");
    addAbsence("m2", "vacation", "2025-03-10", "2025-03-12");
    addAbsence("m3", "vacation", "2025-03-10", "2025-03-12");
    addAbsence("m1", "sick", "2025-03-03", "2025-03-03", true);
    const QList<Absence> found = store->absences(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    EXPECT_EQ(found, (QList<Absence>{{"sick", "2025-03-03", "2025-03-03", true},
                                     {"vacation", "2025-03-10", "2025-03-12", false}}));
}

TEST_F(AbsencesTest, ReceivedSinceRequiresARecentSourceMessage)
{
    const QDateTime since = clock->now().addDays(-7);
    insert({.id = "recent", .received = clock->now().addDays(-1)});
    insert({.id = "old", .received = clock->now().addDays(-30)});
    addAbsence("recent", "vacation", "2025-03-01", "2025-03-02");
    addAbsence("old", "trip", "2025-03-01", "2025-03-02");
    addAbsence("deleted", "course", "2025-03-01", "2025-03-02");

    QStringList kinds;
    for (const Absence &absence : store->absences(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"), since))
        kinds.append(absence.kind);
    EXPECT_EQ(kinds, QStringList{"vacation"});
    EXPECT_EQ(store->absences(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")).size(), 3);
}

TEST_F(AbsencesTest, OddCellsReadAsDefaults)
{
    MailRows::run(*store, "INSERT INTO absences (email_id, kind, start_day, end_day, half_day) "
                          "VALUES ('m1', X'6B', '2025-03-01', '2025-03-01', 0.9), "
                          "('m2', 'half', '2025-03-02', '2025-03-02', 1.5)");
    const QList<Absence> found = store->absences(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0), (Absence{"", "2025-03-01", "2025-03-01", false}));
    EXPECT_EQ(found.at(1), (Absence{"half", "2025-03-02", "2025-03-02", true}));
}

class ReminderOverridesTest : public MailStoreTest
{
protected:
    QDateTime at(int day) const { return QDateTime(QDate(2026, 3, day), QTime(10, 0), Qt::UTC); }
    double storedStart(const char *key)
    {
        return double(count("SELECT CAST(event_start AS INTEGER) FROM event_reminder_overrides WHERE event_id = ?",
                            {key}));
    }
};

TEST_F(ReminderOverridesTest, ChoicesReadBackAndDeletingRestoresTheDefault)
{
    store->setEventReminderOverride(QStringLiteral("ex:1"), EventReminderOverride::leadMinutes(15), at(10));
    store->setEventReminderOverride(QStringLiteral("ex:2"), EventReminderOverride::off(), at(10));
    EXPECT_EQ(store->eventReminderOverride(QStringLiteral("ex:1")), EventReminderOverride::leadMinutes(15));
    EXPECT_EQ(store->eventReminderOverride(QStringLiteral("ex:2")), EventReminderOverride::off());
    EXPECT_EQ(count("SELECT COUNT(*) FROM event_reminder_overrides WHERE event_id = 'ex:2' AND lead_minutes IS NULL"),
              1);
    EXPECT_EQ(store->eventReminderOverrides(),
              (QHash<QString, EventReminderOverride>{{"ex:1", EventReminderOverride::leadMinutes(15)},
                                                      {"ex:2", EventReminderOverride::off()}}));

    store->deleteEventReminderOverride(QStringLiteral("ex:2"));
    store->deleteEventReminderOverride(QStringLiteral("never-set"));
    EXPECT_FALSE(store->eventReminderOverride(QStringLiteral("ex:2")).has_value());
}

TEST_F(ReminderOverridesTest, ALeadTimeThatIsNotANumberReadsAsOff)
{
    MailRows::run(*store, "INSERT INTO event_reminder_overrides (event_id, lead_minutes, event_start) VALUES "
                          "('real', 30.7, 0), ('text', 'soon', 0), (X'6B', 5, 0)");
    EXPECT_EQ(store->eventReminderOverrides(),
              (QHash<QString, EventReminderOverride>{{"real", EventReminderOverride::leadMinutes(30)},
                                                      {"text", EventReminderOverride::off()}}));
}

// A recurring series edited from a past occurrence keeps its latest start,
// so the shared row is not pruned while the series lives on.
TEST_F(ReminderOverridesTest, TheStoredStartOnlyMovesForward)
{
    store->setEventReminderOverride(QStringLiteral("g:series"), EventReminderOverride::leadMinutes(10), at(20));
    clock->advance(1h);
    store->setEventReminderOverride(QStringLiteral("g:series"), EventReminderOverride::leadMinutes(45), at(5));
    EXPECT_EQ(store->eventReminderOverride(QStringLiteral("g:series")), EventReminderOverride::leadMinutes(45));
    EXPECT_EQ(storedStart("g:series"), MailRows::seconds(at(20)));
    EXPECT_EQ(count("SELECT CAST(updated_at AS INTEGER) FROM event_reminder_overrides"),
              clock->now().toSecsSinceEpoch());

    store->touchEventReminderOverrides({{"g:series", at(15)}, {"unknown", at(30)}});
    EXPECT_EQ(storedStart("g:series"), MailRows::seconds(at(20)));
    store->touchEventReminderOverrides({{"g:series", at(25)}});
    EXPECT_EQ(storedStart("g:series"), MailRows::seconds(at(25)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM event_reminder_overrides"), 1); // touching creates nothing
}

TEST_F(ReminderOverridesTest, PruningKeepsARowStartingExactlyAtTheCutoff)
{
    store->setEventReminderOverride(QStringLiteral("before"), EventReminderOverride::off(), at(9).addMSecs(-1));
    store->setEventReminderOverride(QStringLiteral("at"), EventReminderOverride::off(), at(9));
    store->pruneEventReminderOverrides(at(9));
    EXPECT_FALSE(store->eventReminderOverride(QStringLiteral("before")).has_value());
    EXPECT_TRUE(store->eventReminderOverride(QStringLiteral("at")).has_value());
}

} // namespace
