#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

class PersonDatesGroupsTest : public TaskStoreTest
{
protected:
    void addPerson(const QString &id, const QString &name, const QString &assignments = QString())
    {
        exec(QStringLiteral("INSERT INTO people (id, name) VALUES ('%1', '%2')").arg(id, name));
        if (!assignments.isEmpty())
            exec(QStringLiteral("UPDATE people SET %1 WHERE id = '%2'").arg(assignments, id));
    }

    QStringList entryTexts(const QString &from, const QString &to)
    {
        QStringList texts;
        for (const PersonCalendarEntry &entry : store->personCalendarEntries(from, to))
            texts << entry.day + " " + entry.personName + " " + entry.id + " " + entry.label;
        return texts;
    }
};

TEST_F(PersonDatesGroupsTest, DateRangesIncludeBothEndsAndOnlyPeopleWhoExist)
{
    addPerson("ann", "Ann");
    store->addPersonDate({"d0", "ann", "Before", "2026-04-30"});
    store->addPersonDate({"d1", "ann", "Defence", "2026-05-01"});
    store->addPersonDate({"d2", "ann", "Committee", "2026-05-31"});
    store->addPersonDate({"d3", "ann", "After", "2026-06-01"});
    store->addPersonDate({"d4", "gone", "Orphan", "2026-05-15"});
    EXPECT_NE(storeErrorOf([&] { store->addPersonDate({"d1", "ann", "Again", "2026-05-02"}); })
                  .find("UNIQUE constraint failed"),
              std::string::npos);

    QStringList inRange;
    for (const EmailStore::NamedPersonDate &named : store->personDates("2026-05-01", "2026-05-31"))
        inRange << named.date.id + ":" + named.personName;
    EXPECT_EQ(inRange, QStringList({"d1:Ann", "d2:Ann"}));

    store->deletePersonDate("d0");
    QStringList ofAnn;
    for (const PersonDate &date : store->personDates("ann"))
        ofAnn << date.id;
    EXPECT_EQ(ofAnn, QStringList({"d1", "d2", "d3"}));
}

TEST_F(PersonDatesGroupsTest, CalendarEntriesLabelDatesContractEndsAndPeriodStartsAndSortByDayThenName)
{
    const QString contractEnd = secs(local(2026, 5, 10, 23, 30));
    addPerson("ann", "ann", "contract_ends_at = " + contractEnd + ", extension_status = 'planned'");
    addPerson("bob", "Bob", "contract_ends_at = " + contractEnd);
    addPerson("cid", "Cid", "contract_ends_at = " + contractEnd + ", contract_unlimited = 1");
    // 00:30 local time is still the previous day in UTC.
    addPerson("dan", "dan", "contract_ends_at = " + secs(local(2026, 5, 11, 0, 30)) + ", extension_status = 'x'");
    store->addPersonDate({"d", "bob", "Defence", "2026-05-10"});
    exec("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, created_at) VALUES "
         "('r1', 'bob', 'phd_student', '', '2026-05-10', 1), ('r2', 'ann', '', 'E13 65%', '2026-05-11', 1), "
         "('r3', 'bob', 'pi', '', '2026-04-01', 1), ('r4', 'gone', 'pi', '', '2026-05-10', 1)");

    EXPECT_EQ(entryTexts("2026-05-10", "2026-05-11"),
              QStringList({
                  "2026-05-10 ann contract:ann:2026-05-10 Contract ends \u00B7 Extension planned",
                  "2026-05-10 Bob milestone:d Defence",
                  "2026-05-10 Bob contract:bob:2026-05-10 Contract ends",
                  "2026-05-10 Bob role:r1 Starts as PhD Student",
                  "2026-05-11 ann role:r2 Employment period \u00B7 E13 65%",
                  "2026-05-11 dan contract:dan:2026-05-11 Contract ends",
              }));
    EXPECT_TRUE(entryTexts("2026-05-12", "2026-05-31").isEmpty());
}

TEST_F(PersonDatesGroupsTest, ContractStatusesNameTheirStateInTheLabel)
{
    const struct
    {
        const char *status;
        const char *label;
    } cases[] = {{"discussion", "Contract ends \u00B7 Under discussion"},
                 {"planned", "Contract ends \u00B7 Extension planned"},
                 {"confirmed", "Contract ends \u00B7 Extension confirmed"},
                 {"ending", "Contract ends \u00B7 Contract ending"},
                 {"", "Contract ends"}};
    for (const auto &c : cases) {
        exec("DELETE FROM people");
        addPerson("ann", "Ann",
                  "contract_ends_at = " + secs(local(2026, 6, 1, 12)) + ", extension_status = '" + c.status + "'");
        const QList<PersonCalendarEntry> entries = store->personCalendarEntries("2026-06-01", "2026-06-01");
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].label, QString::fromUtf8(c.label)) << c.status;
    }
}

TEST_F(PersonDatesGroupsTest, HandArrangedOrdersWriteListIndexesAndLeaveOtherRowsAlone)
{
    addPerson("a", "A", "sort_order = 7");
    addPerson("b", "B", "sort_order = 8");
    addPerson("c", "C");
    store->setPeopleSortOrder({"c", "a", "missing"});
    EXPECT_EQ(rows("SELECT id, COALESCE(sort_order, 'NULL') FROM people ORDER BY id"), "a|1 / b|8 / c|0");

    store->addPersonField({"f1", "Room", 5});
    store->addPersonField({"f2", "Phone", 6});
    store->setPersonFieldOrder({"f2", "f1"});
    EXPECT_EQ(rows("SELECT id, position FROM person_fields ORDER BY position"), "f2|0 / f1|1");
}

TEST_F(PersonDatesGroupsTest, MembersAreAppendedOnceAndKeepTheirGroupsOrder)
{
    store->addPersonGroup({"g2", "Students", 1});
    store->addPersonGroup({"g1", "Core", 0});
    store->renamePersonGroup("g1", "Core team");
    QStringList groups;
    for (const PersonGroup &group : store->personGroups())
        groups << group.id + ":" + group.name;
    EXPECT_EQ(groups, QStringList({"g1:Core team", "g2:Students"}));

    store->addPersonGroupMember("g1", "ann");
    store->addPersonGroupMember("g1", "bob");
    store->addPersonGroupMember("g1", "ann");
    store->addPersonGroupMember("g2", "ann");
    EXPECT_EQ(rows("SELECT group_id, person_id, position FROM person_group_members ORDER BY group_id, position"),
              "g1|ann|0 / g1|bob|1 / g2|ann|0");

    store->setPersonGroupMemberOrder("g1", {"bob", "ann"});
    EXPECT_EQ(store->personGroupMembers(),
              (QHash<QString, QStringList>{{"g1", {"bob", "ann"}}, {"g2", {"ann"}}}));

    store->removePersonGroupMember("g2", "ann");
    store->deletePersonGroup("g1");
    EXPECT_TRUE(store->personGroupMembers().isEmpty());
    EXPECT_EQ(rows("SELECT id FROM person_groups"), "g2");
}

TEST_F(PersonDatesGroupsTest, EventTagsCacheTheFirstTitleAndListNewestStartsFirst)
{
    store->addEventPerson("e1", "ann", "Kick-off", local(2026, 3, 1, 9));
    clock->advance(std::chrono::seconds(1));
    store->addEventPerson("e1", "bob", "Kick-off", local(2026, 3, 1, 9));
    store->addEventPerson("e1", "ann", "Renamed", local(2026, 3, 2, 9));
    store->addEventPerson("e2", "ann", "Undated", std::nullopt);
    store->addEventPerson("e3", "ann", "Review", local(2026, 4, 1, 9));

    EXPECT_EQ(store->personIds("e1"), QStringList({"ann", "bob"}));
    const QList<PersonMeeting> meetings = store->eventsForPerson("ann");
    ASSERT_EQ(meetings.size(), 3);
    EXPECT_EQ(meetings[0], (PersonMeeting{"e3", "Review", local(2026, 4, 1, 9)}));
    EXPECT_EQ(meetings[1], (PersonMeeting{"e1", "Kick-off", local(2026, 3, 1, 9)}));
    EXPECT_EQ(meetings[2], (PersonMeeting{"e2", "Undated", std::nullopt}));

    store->removeEventPerson("e1", "ann");
    store->addEventPerson("e1", "ann", "Renamed", std::nullopt);
    EXPECT_EQ(rows("SELECT event_title, COALESCE(event_start, 'NULL') FROM event_people "
                   "WHERE event_id = 'e1' AND person_id = 'ann'"),
              "Renamed|NULL");
}

} // namespace
