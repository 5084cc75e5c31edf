#include "domain/ContractDeadline.h"
#include "domain/Person.h"
#include "domain/PersonDetails.h"
#include "domain/PersonSuggestion.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Wall-clock time in the test's time zone (Europe/Berlin, set by the test main).
QDateTime berlin(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

TEST(PersonPosition, RawTextsTitlesAndOrder)
{
    struct Row
    {
        const char16_t *raw;
        const char16_t *title;
        const char16_t *shortTitle;
    };
    // Every case in declared order.
    const Row expected[] = {
        {u"", u"\u2014", u"\u2014"},
        {u"pi", u"PI", u"PI"},
        {u"senior_scientist", u"Senior Scientist", u"Senior"},
        {u"staff_scientist", u"Staff Scientist", u"Staff Scientist"},
        {u"postdoc", u"Postdoc", u"Postdoc"},
        {u"phd_student", u"PhD Student", u"PhD"},
        {u"student_assistant", u"HiWi / Student Assistant", u"HiWi"},
        {u"master_student", u"Master Student", u"MSc"},
        {u"bachelor_student", u"Bachelor Student", u"BSc"},
        {u"intern", u"Intern", u"Intern"},
        {u"technician", u"Technician", u"Technician"},
        {u"lab_manager", u"Lab Manager", u"Lab manager"},
        {u"administration", u"Administration", u"Administration"},
        {u"guest_scientist", u"Guest Scientist", u"Guest"},
        {u"collaborator", u"Collaborator", u"Collaborator"},
        {u"other", u"Other", u"Other"},
    };
    const QList<PersonPosition> cases = allPersonPositions();
    ASSERT_EQ(cases.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Row &row = expected[i];
        const QString raw = QString::fromUtf16(row.raw);
        EXPECT_EQ(toRaw(cases[i]), raw);
        EXPECT_EQ(fromRaw<PersonPosition>(raw), cases[i]) << raw.toStdString();
        EXPECT_EQ(title(cases[i]), QString::fromUtf16(row.title));
        EXPECT_EQ(shortTitle(cases[i]), QString::fromUtf16(row.shortTitle));
    }
    EXPECT_EQ(cases.first(), PersonPosition::none);
}

TEST(PersonEnumerations, ReadingARawTextIsExact)
{
    // Titles, other letter cases and the other enumerations' spellings are no
    // raw texts.
    EXPECT_EQ(fromRaw<PersonPosition>(QStringLiteral("PhD Student")), std::nullopt);
    EXPECT_EQ(fromRaw<PersonPosition>(QStringLiteral("PI")), std::nullopt);
    EXPECT_EQ(fromRaw<PersonPosition>(QStringLiteral("labManager")), std::nullopt);
    EXPECT_EQ(fromRaw<PersonPosition>(QStringLiteral(" pi")), std::nullopt);

    EXPECT_EQ(fromRaw<PersonFiling>(QStringLiteral("formerMember")), PersonFiling::formerMember);
    EXPECT_EQ(fromRaw<PersonFiling>(QStringLiteral("former_member")), std::nullopt);
    EXPECT_EQ(fromRaw<PersonFiling>(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(allPersonFilings(),
              QList<PersonFiling>({PersonFiling::member, PersonFiling::formerMember, PersonFiling::contact}));
    for (const PersonFiling filing : allPersonFilings())
        EXPECT_EQ(fromRaw<PersonFiling>(toRaw(filing)), filing);

    EXPECT_EQ(fromRaw<ContractExtensionStatus>(QString()), ContractExtensionStatus::none);
    EXPECT_EQ(fromRaw<ContractExtensionStatus>(QStringLiteral("Planned")), std::nullopt);
    const QStringList extensionTexts = {QString(), QStringLiteral("discussion"), QStringLiteral("planned"),
                                        QStringLiteral("confirmed"), QStringLiteral("ending")};
    QStringList written;
    for (const ContractExtensionStatus status : allContractExtensionStatuses())
        written.append(toRaw(status));
    EXPECT_EQ(written, extensionTexts);
}

struct DaysLeftCase
{
    const char *name;
    std::optional<QDateTime> leftAt;
    std::optional<QDateTime> contractEndsAt;
    bool unlimited;
    QDateTime now;
    std::optional<int> expected;
};

TEST(Person, ContractDaysLeftCountsLocalCalendarDays)
{
    const QDateTime now = berlin(2026, 3, 10, 14);
    const DaysLeftCase cases[] = {
        {"left yesterday", berlin(2026, 3, 9, 12), berlin(2026, 4, 10, 12), false, now, std::nullopt},
        {"leaving next week", berlin(2026, 3, 17, 12), berlin(2026, 4, 10, 12), false, now, 31},
        {"left exactly now", now, berlin(2026, 4, 10, 12), false, now, std::nullopt},
        {"permanent with a stored end", std::nullopt, berlin(2026, 4, 10, 12), true, now, std::nullopt},
        {"no end entered", std::nullopt, std::nullopt, false, now, std::nullopt},
        {"ends late today", std::nullopt, berlin(2026, 3, 10, 23, 59), false, now, 0},
        {"ended yesterday", std::nullopt, berlin(2026, 3, 9, 8), false, now, -1},
        // 00:30 in Berlin is still the previous day in UTC.
        {"ends just after local midnight", std::nullopt, berlin(2026, 3, 11, 0, 30), false, now, 1},
        {"last day, just after local midnight", std::nullopt, berlin(2026, 3, 11, 18), false,
         berlin(2026, 3, 11, 0, 30), 0},
        // 29 March 2026 has 23 hours; 35.5 elapsed hours are still two days.
        {"across the spring change", std::nullopt, berlin(2026, 3, 30, 0, 30), false, berlin(2026, 3, 28, 13),
         2},
        // 25 October 2026 has 25 hours.
        {"across the autumn change", std::nullopt, berlin(2026, 10, 26, 0, 30), false,
         berlin(2026, 10, 24, 23, 45), 2},
    };
    for (const DaysLeftCase &row : cases) {
        Person person;
        person.id = QStringLiteral("p1");
        person.enteredAt = berlin(2020, 1, 1, 9);
        person.leftAt = row.leftAt;
        person.contractEndsAt = row.contractEndsAt;
        person.contractUnlimited = row.unlimited;
        EXPECT_EQ(person.contractDaysLeft(row.now), row.expected) << row.name;
    }
}

TEST(Person, GroupMembershipNeedsAnEntryDateAndNoPastLeaving)
{
    const QDateTime now = berlin(2026, 3, 10, 14);
    struct Row
    {
        const char *name;
        std::optional<QDateTime> enteredAt;
        std::optional<QDateTime> leftAt;
        bool expected;
    };
    const Row rows[] = {
        {"no dates", std::nullopt, std::nullopt, false},
        {"no entry, leaving later", std::nullopt, berlin(2026, 5, 1, 0), false},
        {"entered, still there", berlin(2024, 1, 1, 9), std::nullopt, true},
        {"entering in the future", berlin(2026, 6, 1, 9), std::nullopt, true},
        {"leaving later", berlin(2024, 1, 1, 9), berlin(2026, 3, 10, 14, 1), true},
        {"left exactly now", berlin(2024, 1, 1, 9), now, false},
        {"left last year", berlin(2024, 1, 1, 9), berlin(2025, 1, 1, 9), false},
    };
    for (const Row &row : rows) {
        Person person;
        person.enteredAt = row.enteredAt;
        person.leftAt = row.leftAt;
        EXPECT_EQ(person.isGroupMember(now), row.expected) << row.name;
    }
}

TEST(PersonFiling, DatesStartAtTheLocalStartOfToday)
{
    // On the day of the spring change the local day still starts at 00:00 CET.
    const QDateTime now = berlin(2026, 3, 29, 10);
    const QDateTime today(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC);

    EXPECT_EQ(filingDates(PersonFiling::member, now), (PersonFilingDates{today, std::nullopt}));
    EXPECT_EQ(filingDates(PersonFiling::formerMember, now), (PersonFilingDates{today, today}));
    EXPECT_EQ(filingDates(PersonFiling::contact, now), (PersonFilingDates{std::nullopt, std::nullopt}));
}

Person samplePerson()
{
    Person person;
    person.id = QStringLiteral("6F1C1E5A-0000-4000-8000-000000000001");
    person.name = QStringLiteral("Ada Example");
    person.position = PersonPosition::postdoc;
    person.institute = QStringLiteral("Institute");
    person.publicationAffiliations = QStringLiteral("Lab A\nLab B");
    person.enteredAt = berlin(2024, 1, 1, 9);
    person.contractEndsAt = berlin(2027, 1, 1, 0);
    person.extensionStatus = ContractExtensionStatus::discussion;
    person.salaryGroup = QStringLiteral("E13 65%");
    person.photo = QByteArray("\xff\xd8\xff\xe0", 4);
    person.notes = QStringLiteral("notes");
    person.addresses = {QStringLiteral("ada@example.org"), QStringLiteral("a.example@lab.org")};
    person.custom = {{QStringLiteral("phone"), QStringLiteral("123")}};
    person.sortOrder = 3;
    person.emailCount = 12;
    person.lastContact = berlin(2026, 3, 1, 8);
    return person;
}

TEST(Person, EveryFieldTakesPartInEqualityButOnlyTheIdentifierInTheHash)
{
    const Person base = samplePerson();
    EXPECT_EQ(base, samplePerson());
    EXPECT_EQ(qHash(base, 7), qHash(samplePerson(), 7));

    const std::pair<const char *, std::function<void(Person &)>> changes[] = {
        {"name", [](Person &p) { p.name += u'!'; }},
        {"position", [](Person &p) { p.position = PersonPosition::pi; }},
        {"institute", [](Person &p) { p.institute.clear(); }},
        {"affiliations", [](Person &p) { p.publicationAffiliations = QStringLiteral("Lab B\nLab A"); }},
        {"enteredAt", [](Person &p) { p.enteredAt.reset(); }},
        {"leftAt", [](Person &p) { p.leftAt = berlin(2026, 1, 1, 0); }},
        {"contractEndsAt", [](Person &p) { p.contractEndsAt = p.contractEndsAt->addSecs(1); }},
        {"contractUnlimited", [](Person &p) { p.contractUnlimited = true; }},
        {"extensionStatus", [](Person &p) { p.extensionStatus = ContractExtensionStatus::none; }},
        {"salaryGroup", [](Person &p) { p.salaryGroup = QStringLiteral("E13 100%"); }},
        {"photo byte", [](Person &p) { (*p.photo)[3] = '\xe1'; }},
        {"photo empty", [](Person &p) { p.photo = QByteArray(); }},
        {"photo absent", [](Person &p) { p.photo.reset(); }},
        {"notes", [](Person &p) { p.notes.clear(); }},
        {"address order", [](Person &p) { std::swap(p.addresses[0], p.addresses[1]); }},
        {"custom value", [](Person &p) { p.custom[QStringLiteral("phone")] = QStringLiteral("124"); }},
        {"custom key", [](Person &p) { p.custom.insert(QStringLiteral("room"), QString()); }},
        {"sortOrder", [](Person &p) { p.sortOrder.reset(); }},
        {"emailCount", [](Person &p) { p.emailCount = 13; }},
        {"lastContact", [](Person &p) { p.lastContact.reset(); }},
    };
    for (const auto &[field, change] : changes) {
        Person changed = samplePerson();
        change(changed);
        EXPECT_NE(changed, base) << field;
        EXPECT_EQ(qHash(changed, 7), qHash(base, 7)) << field;
    }

    Person other = samplePerson();
    other.id = QStringLiteral("6F1C1E5A-0000-4000-8000-000000000002");
    EXPECT_NE(other, base);
}

TEST(PersonDetails, RecordsHashByAllFields)
{
    const PersonRolePeriod period{QStringLiteral("r1"), QStringLiteral("p1"), PersonPosition::phdStudent,
                                  QStringLiteral("E13"), QStringLiteral("2024-01-01"), std::nullopt};
    PersonRolePeriod ended = period;
    ended.endDay = QStringLiteral("2025-12-31");
    EXPECT_NE(ended, period);
    EXPECT_NE(qHash(ended), qHash(period));

    PersonRolePeriod promoted = period;
    promoted.position = PersonPosition::postdoc;
    EXPECT_NE(qHash(promoted), qHash(period));

    // A meeting is identified by its event, but a changed cached title still
    // makes it a different value.
    const PersonMeeting meeting{QStringLiteral("ev1"), QStringLiteral("Kick-off"), berlin(2026, 3, 2, 10)};
    PersonMeeting renamed = meeting;
    renamed.title = QStringLiteral("Kick-off (moved)");
    EXPECT_NE(renamed, meeting);
    EXPECT_NE(qHash(renamed), qHash(meeting));
    PersonMeeting undated = meeting;
    undated.start.reset();
    EXPECT_NE(qHash(undated), qHash(meeting));

    const PersonSuggestion suggestion{QStringLiteral("bo@example.org"), QStringLiteral("Bo"), 4, 1, std::nullopt};
    PersonSuggestion answered = suggestion;
    answered.sentCount = 2;
    EXPECT_NE(answered, suggestion);
    EXPECT_NE(qHash(answered), qHash(suggestion));
}

TEST(ContractDeadline, DaysLeftCountsCalendarDays)
{
    struct Row
    {
        const char *name;
        QDateTime now;
        QDateTime endsOn;
        int expected;
    };
    const Row rows[] = {
        {"this afternoon", berlin(2026, 3, 10, 9), berlin(2026, 3, 10, 16), 0},
        {"tomorrow morning", berlin(2026, 3, 10, 22), berlin(2026, 3, 11, 7), 1},
        {"yesterday", berlin(2026, 3, 10, 9), berlin(2026, 3, 9, 18), -1},
        {"today, just after local midnight", berlin(2026, 3, 11, 0, 15), berlin(2026, 3, 11, 20), 0},
        {"across the spring change", berlin(2026, 3, 28, 23, 30), berlin(2026, 3, 30, 0, 15), 2},
        {"across the autumn change", berlin(2026, 10, 24, 0, 15), berlin(2026, 10, 26, 23, 45), 2},
        {"without an end time", berlin(2026, 3, 10, 9), QDateTime(), 0},
    };
    for (const Row &row : rows) {
        const ContractDeadline deadline{QStringLiteral("p1"), QStringLiteral("Ada"), row.endsOn};
        EXPECT_EQ(deadline.daysLeft(row.now), row.expected) << row.name;
    }

    // Two deadlines of one person differ when the name or the end differs.
    const ContractDeadline deadline{QStringLiteral("p1"), QStringLiteral("Ada"), berlin(2026, 6, 30, 0)};
    ContractDeadline renamed = deadline;
    renamed.personName = QStringLiteral("Ada L.");
    EXPECT_NE(renamed, deadline);
    EXPECT_NE(qHash(renamed), qHash(deadline));
}

} // namespace
