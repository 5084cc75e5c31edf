#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

// Now is Tuesday 10 March 2026, 10:00 in Berlin.
constexpr char today[] = "2026-03-10";

class PeopleRecordsTest : public TaskStoreTest
{
protected:
    static Person person(const QString &id, const QString &name = QStringLiteral("Ann"))
    {
        Person person;
        person.id = id;
        person.name = name;
        return person;
    }

    std::optional<Person> stored(const QString &id)
    {
        for (const Person &person : store->people()) {
            if (person.id == id)
                return person;
        }
        return std::nullopt;
    }

    // Between the cases of one table: the tables a person edit writes.
    void forgetPeople()
    {
        exec("DELETE FROM people; DELETE FROM person_addresses; DELETE FROM person_role_periods; "
             "DELETE FROM person_salary_history");
    }

    std::string periods(const QString &personId)
    {
        return rows("SELECT position, salary_group, start_day, COALESCE(end_day, 'open') FROM person_role_periods "
                    "WHERE person_id = ? ORDER BY start_day, created_at",
                    {personId});
    }
};

TEST_F(PeopleRecordsTest, AddressesAreTrimmedLowerCasedDeduplicatedAndMoveToTheirNewOwner)
{
    Person ann = person("ann");
    ann.addresses = {" Ann@Example.ORG\n", "  ", "ann@example.org", "shared@lab.org"};
    store->addPerson(ann);
    EXPECT_EQ(stored("ann")->addresses, QStringList({"ann@example.org", "shared@lab.org"}));

    Person bob = person("bob", "Bob");
    bob.addresses = {"SHARED@lab.org"};
    store->addPerson(bob);
    EXPECT_EQ(stored("ann")->addresses, QStringList({"ann@example.org"}));
    EXPECT_EQ(stored("bob")->addresses, QStringList({"shared@lab.org"}));
}

TEST_F(PeopleRecordsTest, AssemblyJoinsAddressesCustomValuesAndMailFiguresAndReadsOddCellsAsDefaults)
{
    Person ann = person("ann", "ann");
    ann.addresses = {"a@x.org", "b@x.org"};
    store->addPerson(ann);
    store->addPerson(person("bea", "Bea"));
    store->addPerson(person("cid", "Cid"));
    store->setPersonFieldValue("ann", "room", "  B 2.14 ");

    // Three from a (one with capitals), two from b, one from a blocked
    // address of the person.
    const QDateTime latest = local(2026, 3, 9, 15);
    addEmail("m1", "a@x.org");
    addEmail("m2", "A@X.org");
    addEmail("m3", "a@x.org");
    addEmail("m4", "b@x.org", QStringLiteral("date_received = %1").arg(secs(latest)));
    addEmail("m5", "b@x.org");
    exec("INSERT INTO blocked_senders (address, display_name, created_at) VALUES ('b@x.org', '', 0)");
    exec("UPDATE people SET position = 'astronaut', sort_order = 2.7, photo = x'FFD8', contract_unlimited = 3 "
         "WHERE id = 'bea'");

    const QList<Person> people = store->people();
    ASSERT_EQ(people.size(), 3);
    EXPECT_EQ(people[0].id, "ann"); // names compared ignoring case
    EXPECT_EQ(people[1].id, "bea");
    EXPECT_EQ(people[0].emailCount, 3);
    EXPECT_EQ(people[0].lastContact, local(2026, 3, 9, 10)); // addEmail's date; b's later mail is blocked
    EXPECT_EQ(people[0].custom, (QMap<QString, QString>{{"room", "B 2.14"}}));
    EXPECT_EQ(people[1].position, PersonPosition::none);
    EXPECT_EQ(people[1].sortOrder, 2);
    EXPECT_EQ(people[1].photo, QByteArray::fromHex("FFD8"));
    EXPECT_TRUE(people[1].contractUnlimited);
    EXPECT_EQ(people[1].emailCount, 0);
    EXPECT_FALSE(people[1].lastContact);

    exec("DELETE FROM blocked_senders");
    EXPECT_EQ(stored("ann")->emailCount, 5);
    EXPECT_EQ(stored("ann")->lastContact, latest);
}

TEST_F(PeopleRecordsTest, AMergeWritesOnlyTheFieldsTheEditorChanged)
{
    Person original = person("ann");
    original.salaryGroup = "E13 50%";
    original.notes = "first";
    store->addPerson(original);
    // Someone else saved a new salary group after this editor opened.
    Person other = original;
    other.salaryGroup = "E13 100%";
    store->updatePerson(other, original);

    Person edited = original;
    edited.name = "Ann Lee";
    store->updatePerson(edited, original);

    const Person now = *stored("ann");
    EXPECT_EQ(now.name, "Ann Lee");
    EXPECT_EQ(now.salaryGroup, "E13 100%");
    EXPECT_EQ(now.notes, "first");
    EXPECT_EQ(rows("SELECT value FROM person_salary_history"), "E13 50%"); // from the first save only
}

TEST_F(PeopleRecordsTest, ChangedAddressesFillOnlyABlankInstituteTheUserLeftAlone)
{
    const struct
    {
        const char *name;
        const char *storedInstitute;
        const char *editedInstitute; // the editor's institute; the original had the stored one
        bool changeAddresses;
        const char *expected;
    } cases[] = {{"BlankFilled", " \n", " \n", true, "IMB"},
                 {"UserChoiceKept", "", "Own", true, "Own"},
                 {"StoredKept", "Old", "Old", true, "Old"},
                 {"AddressesUnchanged", "", "", false, ""}};
    QStringList asked;
    store->setInstituteSuggester([&asked](const QStringList &addresses) {
        asked = addresses;
        return QStringLiteral("IMB");
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        forgetPeople();
        asked.clear();
        Person original = person("ann");
        original.institute = c.storedInstitute;
        original.addresses = {"ann@old.org"};
        store->addPerson(original);

        Person edited = original;
        edited.institute = c.editedInstitute;
        if (c.changeAddresses)
            edited.addresses = {"ann@imb.example.org"};
        store->updatePerson(edited, original);

        EXPECT_EQ(stored("ann")->institute, c.expected);
        EXPECT_EQ(asked, QString(c.expected) == "IMB" ? QStringList({"ann@imb.example.org"}) : QStringList());
    }
}

TEST_F(PeopleRecordsTest, EditsOfAnotherOrAMissingPersonAreRefusedWithoutWriting)
{
    store->addPerson(person("ann"));
    EXPECT_EQ(storeErrorOf([&] { store->updatePerson(person("ann", "X"), person("bob")); }),
              "cannot merge edits from a different person");
    EXPECT_EQ(storeErrorOf([&] { store->updatePerson(person("zed", "X"), person("zed")); }),
              "the person no longer exists");

    EXPECT_EQ(storeErrorOf([&] { store->updatePerson(person("zed")); }), "the person no longer exists");
    EXPECT_EQ(storeErrorOf([&] { store->updatePersonPublicationAffiliations("zed", "Uni"); }),
              "the person no longer exists");
    EXPECT_EQ(storeErrorOf([&] { store->updatePersonPhoto("zed", QByteArray("jpeg")); }), "(no error)");
    EXPECT_EQ(count("people", "id = 'zed'"), 0);
    EXPECT_EQ(rows("SELECT name FROM people"), "Ann");

    store->updatePersonPublicationAffiliations("ann", "Uni A\nUni B");
    store->updatePersonPhoto("ann", QByteArray("jpeg"));
    EXPECT_EQ(stored("ann")->publicationAffiliations, "Uni A\nUni B");
    EXPECT_EQ(stored("ann")->photo, QByteArray("jpeg"));
    store->updatePersonPhoto("ann", std::nullopt);
    EXPECT_FALSE(stored("ann")->photo);
}

TEST_F(PeopleRecordsTest, AddingAPersonIsAllOrNothing)
{
    Person ann = person("ann");
    ann.addresses = {"ann@x.org"};
    store->addPerson(ann);
    Person again = person("ann", "Other");
    again.addresses = {"other@x.org"};
    EXPECT_NE(storeErrorOf([&] { store->addPerson(again); }).find("UNIQUE constraint failed"), std::string::npos);
    EXPECT_EQ(rows("SELECT address FROM person_addresses"), "ann@x.org");
}

TEST_F(PeopleRecordsTest, AddingAPersonSeedsAPeriodOnlyForKnownEmployment)
{
    const struct
    {
        const char *name;
        bool entered;
        bool left;
        PersonPosition position;
        const char *salary;
        const char *periods;
    } cases[] = {{"Position", true, false, PersonPosition::postdoc, "", "postdoc||2024-10-01|open"},
                 {"SalaryWithLeaving", true, true, PersonPosition::none, "E13", "|E13|2024-10-01|2026-09-30"},
                 {"NoEmployment", true, false, PersonPosition::none, "", ""},
                 {"NoEntry", false, false, PersonPosition::pi, "W3", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        forgetPeople();
        Person ann = person("ann");
        if (c.entered)
            ann.enteredAt = local(2024, 10, 1, 9);
        if (c.left)
            ann.leftAt = local(2026, 9, 30, 18);
        ann.position = c.position;
        ann.salaryGroup = c.salary;
        store->addPerson(ann);
        EXPECT_EQ(periods("ann"), c.periods);
    }
}

TEST_F(PeopleRecordsTest, SalaryHistoryRecordsOnlyAReplacedNonEmptySalaryGroup)
{
    Person ann = person("ann");
    store->addPerson(ann);

    ann.salaryGroup = "E13 50%";
    store->updatePerson(ann); // from empty: nothing to record
    ann.position = PersonPosition::postdoc;
    store->updatePerson(ann); // position only: nothing
    ann.salaryGroup = "E13 100%";
    store->updatePerson(ann);

    const QList<PersonSalaryEntry> history = store->personSalaryHistory("ann");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].personId, "ann");
    EXPECT_EQ(history[0].value, "E13 50%");
    EXPECT_EQ(history[0].notedDay, today);
    store->deletePersonSalaryEntry(history[0].id);
    EXPECT_TRUE(store->personSalaryHistory("ann").isEmpty());
}

TEST_F(PeopleRecordsTest, APositionChangeWithoutPeriodsBackFillsTheEmploymentSoFar)
{
    const struct
    {
        const char *name;
        std::optional<QDate> entered; // the stored entry day before the edit
        std::optional<QDate> left;    // the edited record's leaving day
        const char *periods;          // after changing postdoc to pi
    } cases[] = {
        {"EnteredEarlier", QDate(2025, 1, 15), std::nullopt, "postdoc||2025-01-15|2026-03-09 / pi||2026-03-10|open"},
        {"EnteredYesterday", QDate(2026, 3, 9), QDate(2026, 12, 31),
         "postdoc||2026-03-09|2026-03-09 / pi||2026-03-10|2026-12-31"},
        {"EnteredToday", QDate(2026, 3, 10), std::nullopt, "pi||2026-03-10|open"},
        {"NoEntryDay", std::nullopt, std::nullopt, "pi||2026-03-10|open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        forgetPeople();
        Person ann = person("ann");
        ann.position = PersonPosition::postdoc;
        store->addPerson(ann);
        // Entry day written afterwards, so that no period exists yet.
        if (c.entered)
            exec("UPDATE people SET entered_at = " + secs(QDateTime(*c.entered, QTime(12, 0), Qt::LocalTime)));
        Person edited = *stored("ann");
        edited.position = PersonPosition::pi;
        if (c.left)
            edited.leftAt = QDateTime(*c.left, QTime(17, 0), Qt::LocalTime);
        store->updatePerson(edited);
        EXPECT_EQ(periods("ann"), c.periods);
    }
}

TEST_F(PeopleRecordsTest, AChangeClosesThePeriodOfEarlierDaysAndSameDayChangesEditTodaysPeriod)
{
    Person ann = person("ann");
    ann.enteredAt = local(2025, 4, 1, 9);
    ann.salaryGroup = "E13 50%";
    store->addPerson(ann);

    ann.salaryGroup = "E13 100%";
    store->updatePerson(ann);
    EXPECT_EQ(periods("ann"), "|E13 50%|2025-04-01|2026-03-09 / |E13 100%|2026-03-10|open");

    ann.position = PersonPosition::postdoc;
    store->updatePerson(ann);
    EXPECT_EQ(periods("ann"), "|E13 50%|2025-04-01|2026-03-09 / postdoc|E13 100%|2026-03-10|open");

    ann.position = PersonPosition::none;
    ann.salaryGroup = "";
    store->updatePerson(ann);
    EXPECT_EQ(periods("ann"), "|E13 50%|2025-04-01|2026-03-09");
    EXPECT_EQ(count("person_role_periods", "start_day = '" + QString(today) + "'"), 0);
}

TEST_F(PeopleRecordsTest, RolePeriodDaysAreValidatedBeforeAnythingIsWritten)
{
    store->addPerson(person("ann"));
    const auto save = [&](const char *id, const char *start, std::optional<QString> end) {
        return storeErrorOf([&] {
            store->savePersonRolePeriod({id, "ann", PersonPosition::phdStudent, "E13", start, end});
        });
    };
    const std::string refusal = "employment period end must not precede its start";
    EXPECT_EQ(save("p1", " 2026-01-01 ", QStringLiteral("2026-01-01")), "(no error)");
    EXPECT_EQ(save("p2", "2026-02-01", QStringLiteral(" \t")), "(no error)");
    EXPECT_EQ(save("p3", "2026-02-01", QStringLiteral("2026-01-31")), refusal);
    EXPECT_EQ(save("p4", "  ", std::nullopt), refusal);
    EXPECT_EQ(rows("SELECT id, start_day, COALESCE(end_day, 'NULL') FROM person_role_periods ORDER BY id"),
              "p1|2026-01-01|2026-01-01 / p2|2026-02-01|NULL");
}

TEST_F(PeopleRecordsTest, EditingPeriodsCopiesThePeriodCoveringTodayIntoThePerson)
{
    store->addPerson(person("ann"));
    store->savePersonRolePeriod({"a", "ann", PersonPosition::postdoc, "E13", "2026-01-01", std::nullopt});
    store->savePersonRolePeriod({"b", "ann", PersonPosition::pi, "W2", "2026-02-01", std::nullopt});
    EXPECT_EQ(rows("SELECT position, salary_group FROM people"), "pi|W2");

    // An update keeps the period's person and creation time.
    const QString created = value("SELECT created_at FROM person_role_periods WHERE id = 'b'");
    clock->advance(std::chrono::hours(1));
    store->savePersonRolePeriod({"b", "bob", PersonPosition::pi, "W3", "2026-02-01", std::nullopt});
    EXPECT_EQ(rows("SELECT person_id FROM person_role_periods WHERE id = 'b'"), "ann");
    EXPECT_EQ(value("SELECT created_at FROM person_role_periods WHERE id = 'b'"), created);

    store->deletePersonRolePeriod("b", "ann");
    EXPECT_EQ(rows("SELECT position, salary_group FROM people"), "postdoc|E13");
    store->deletePersonRolePeriod("a", "someone-else"); // not that person's: stays
    store->deletePersonRolePeriod("a", "ann");
    EXPECT_EQ(rows("SELECT position, salary_group FROM people"), "postdoc|E13");
    EXPECT_EQ(store->personRolePeriods("ann").size(), 0);
}

TEST_F(PeopleRecordsTest, RolePeriodReadersOrderAndSkipRowsWithoutATextId)
{
    // Blobs are the values a TEXT column keeps as they are.
    exec("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, end_day, created_at) "
         "VALUES ('b', 'ann', 'pi', '', '2026-01-01', x'07', 1), ('a', 'ann', 'nonsense', 'E13', '2025-01-01', "
         "'2025-12-31', 2), (x'3432', 'ann', '', '', '2024-01-01', NULL, 3), ('c', 'bob', '', '', '2020-01-01', "
         "NULL, 4)");
    const QList<PersonRolePeriod> ann = store->personRolePeriods("ann");
    ASSERT_EQ(ann.size(), 2);
    EXPECT_EQ(ann[0], (PersonRolePeriod{"a", "ann", PersonPosition::none, "E13", "2025-01-01", "2025-12-31"}));
    EXPECT_EQ(ann[1], (PersonRolePeriod{"b", "ann", PersonPosition::pi, "", "2026-01-01", std::nullopt}));
    QStringList all;
    for (const PersonRolePeriod &period : store->personRolePeriods())
        all << period.id;
    EXPECT_EQ(all, QStringList({"a", "b", "c"}));
}

TEST_F(PeopleRecordsTest, DeletingAPersonRemovesItsRowsAndKeepsItsTasksUnlinked)
{
    Person ann = person("ann");
    ann.addresses = {"ann@x.org"};
    ann.enteredAt = local(2025, 1, 1);
    ann.position = PersonPosition::postdoc;
    store->addPerson(ann);
    store->addPerson(person("bob", "Bob"));
    store->setPersonFieldValue("ann", "f", "v");
    exec("INSERT INTO team_person_links (team_person_id, local_person_id) VALUES ('T1', 'ann'), ('T2', 'bob');"
         "INSERT INTO event_people (event_id, person_id) VALUES ('e', 'ann');"
         "INSERT INTO person_group_members (group_id, person_id) VALUES ('g', 'ann'), ('g', 'bob');"
         "INSERT INTO person_dates (id, person_id, label, day) VALUES ('d', 'ann', 'Defence', '2026-05-01');"
         "INSERT INTO person_salary_history (id, person_id, value, noted_day) VALUES ('s', 'ann', 'E13', '2025-01-01');"
         "INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id, fallback_label) "
         "VALUES ('r', 'todo', 't', 'person', 'ann', 'Ann');"
         "INSERT INTO grant_person_assignments (id, grant_id, person_id) VALUES ('ga', 'G', 'ann');");
    addTodo("t", "", "person_id = 'ann'");

    store->deletePerson("ann");

    for (const char *table : {"person_addresses", "event_people", "person_group_members", "person_field_values",
                              "person_dates", "person_salary_history", "person_role_periods"})
        EXPECT_EQ(count(table, "person_id = 'ann'"), 0) << table;
    EXPECT_EQ(rows("SELECT team_person_id FROM team_person_links"), "T2");
    EXPECT_EQ(count("entity_references"), 0);
    EXPECT_EQ(rows("SELECT id, COALESCE(person_id, 'NULL') FROM todos"), "t|NULL");
    EXPECT_EQ(count("grant_person_assignments"), 1);
    EXPECT_EQ(rows("SELECT id FROM people"), "bob");
}

TEST_F(PeopleRecordsTest, CustomColumnsKeepTheirOrderAndTakeTheirValuesAlongWhenDeleted)
{
    store->addPersonField({"b", "Room", 1});
    clock->advance(std::chrono::seconds(1));
    store->addPersonField({"a", "Phone", 1});
    store->addPersonField({"c", "Badge", 0});
    store->renamePersonField("a", "Mobile");
    QStringList order;
    for (const PersonField &field : store->personFields())
        order << field.id + ":" + field.name;
    EXPECT_EQ(order, QStringList({"c:Badge", "b:Room", "a:Mobile"}));

    store->setPersonFieldValue("ann", "b", " 2.14\n");
    store->setPersonFieldValue("bob", "b", "3.01");
    store->setPersonFieldValue("ann", "a", "123");
    store->setPersonFieldValue("ann", "a", " \n ");
    EXPECT_EQ(rows("SELECT person_id, field_id, value FROM person_field_values ORDER BY person_id"),
              "ann|b|2.14 / bob|b|3.01");
    store->deletePersonField("b");
    EXPECT_EQ(count("person_field_values"), 0);
    EXPECT_EQ(count("person_fields"), 2);
}

} // namespace
