#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include <QJsonObject>

namespace {

using Field = TeamPersonField;
using TeamPeopleKind = TeamPersonMutation::Kind;

const QString kSelf = QStringLiteral("me");

class TeamPeopleTest : public TeamCollabTest
{
protected:
    void SetUp() override
    {
        TeamCollabTest::SetUp();
        exec(QStringLiteral("DELETE FROM people"));
    }

    static TeamPersonMutation op(const QString &opID, TeamPeopleKind kind, qint64 millis, QMap<Field, QString> fields,
                                 const QString &author = kSelf, const QString &personID = QStringLiteral("p1"))
    {
        return TeamPersonMutation{opID, personID, author, kind, hlc(millis), fields};
    }

    static QByteArray payloadOf(const TeamPersonMutation &m)
    {
        QJsonObject fields;
        for (auto it = m.fields.begin(); it != m.fields.end(); ++it)
            fields.insert(toRaw(it.key()), it.value());
        return envelope(QStringLiteral("directoryPerson"), m.personID, toRaw(m.kind), fields, m.hlc);
    }

    static bool enqueue(const TeamPersonMutation &m)
    {
        return store().teamEnqueuePersonMutation(m, payloadOf(m));
    }

    // A pulled operation, merged as pulled pages do for this member.
    static bool pull(const TeamPersonMutation &m)
    {
        return EmailStoreTestAccess::inTransaction(store(),
                                                   [&] { return store().teamReducePersonMutation(m, kSelf); });
    }

    static QString column(const char *name, const QString &personID = QStringLiteral("p1"))
    {
        return value(QStringLiteral("SELECT %1 FROM team_people WHERE id = ?").arg(QLatin1String(name)), {personID});
    }

    static void addPrivatePerson(const QString &id)
    {
        exec(QStringLiteral("INSERT INTO people (id, name) VALUES (?, 'Private')"), {id});
    }
};

TEST_F(TeamPeopleTest, FieldValuesAreNormalisedOrSkipped)
{
    ASSERT_TRUE(enqueue(op(QStringLiteral("c"), TeamPeopleKind::create, 1000,
                           {{Field::name, QStringLiteral(" Ada ")},
                            {Field::workEmail, QStringLiteral("  Ada@Lab.ORG ")},
                            {Field::position, QStringLiteral("postdoc")},
                            {Field::status, QStringLiteral("Alumni")}, // not a status: skipped
                            {Field::collaborationMemberId, QString()}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT name, work_email, position, status, collaboration_member_id "
                                  "FROM team_people")),
              "Ada|ada@lab.org|postdoc|current|NULL");
    const QList<TeamPerson> people = store().teamPeople(false);
    ASSERT_EQ(people.size(), 1);
    EXPECT_FALSE(people.first().collaborationMemberId.has_value());
    EXPECT_TRUE(people.first().pending);
    EXPECT_EQ(people.first().fieldVersions.value(Field::name), (TeamPersonFieldVersion{hlc(1000), kSelf}));
    EXPECT_FALSE(people.first().fieldVersions.contains(Field::status));

    // A set whose only field does not normalise changes nothing and is not queued.
    EXPECT_FALSE(enqueue(op(QStringLiteral("s"), TeamPeopleKind::set, 2000, {{Field::status, QStringLiteral("Alumni")}})));
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);
    // Position "" means none; an unknown position is skipped.
    EXPECT_TRUE(enqueue(op(QStringLiteral("s2"), TeamPeopleKind::set, 3000, {{Field::position, QString()}})));
    EXPECT_FALSE(enqueue(op(QStringLiteral("s3"), TeamPeopleKind::set, 4000, {{Field::position, QStringLiteral("boss")}})));
    EXPECT_EQ(store().teamPeople(false).first().position, PersonPosition::none);
}

TEST_F(TeamPeopleTest, OnlyArchiveAndRestoreMoveTheArchivedFlag)
{
    ASSERT_TRUE(pull(op(QStringLiteral("c"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Ada")}})));
    EXPECT_FALSE(pull(op(QStringLiteral("s"), TeamPeopleKind::set, 2000, {{Field::archived, QStringLiteral("1")}})));
    EXPECT_TRUE(pull(op(QStringLiteral("a"), TeamPeopleKind::archive, 3000, {{Field::name, QStringLiteral("Renamed")}})));
    EXPECT_EQ(rows(QStringLiteral("SELECT name, archived FROM team_people")), "Ada|1");
    // A restore older than the archive loses; a create replayed later keeps the archive.
    EXPECT_FALSE(pull(op(QStringLiteral("r"), TeamPeopleKind::restore, 2500, {})));
    EXPECT_FALSE(pull(op(QStringLiteral("c"), TeamPeopleKind::create, 1000,
                         {{Field::name, QStringLiteral("Ada")}, {Field::archived, QStringLiteral("0")}})));
    EXPECT_EQ(column("archived"), QStringLiteral("1"));
    EXPECT_TRUE(store().teamPeople(false).isEmpty());
    EXPECT_TRUE(pull(op(QStringLiteral("r2"), TeamPeopleKind::restore, 4000, {})));
    EXPECT_EQ(column("archived"), QStringLiteral("0"));
}

TEST_F(TeamPeopleTest, EqualStampsKeepTheFirstAppliedValue)
{
    ASSERT_TRUE(pull(op(QStringLiteral("c"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Ada")}})));
    EXPECT_TRUE(pull(op(QStringLiteral("x"), TeamPeopleKind::set, 2000, {{Field::institute, QStringLiteral("First")}},
                        QStringLiteral("bob"))));
    EXPECT_FALSE(pull(op(QStringLiteral("y"), TeamPeopleKind::set, 2000, {{Field::institute, QStringLiteral("Second")}},
                         QStringLiteral("cy"))));
    EXPECT_EQ(column("institute"), QStringLiteral("First"));
}

TEST_F(TeamPeopleTest, DuplicateWorkEmailIsRefusedForLocalEditsOnly)
{
    ASSERT_TRUE(pull(op(QStringLiteral("c1"), TeamPeopleKind::create, 1000,
                        {{Field::name, QStringLiteral("Ada")}, {Field::workEmail, QStringLiteral("ada@lab.org")}})));
    const TeamPersonMutation clash = op(QStringLiteral("c2"), TeamPeopleKind::create, 2000,
                                        {{Field::name, QStringLiteral("Bea")},
                                         {Field::workEmail, QStringLiteral(" ADA@lab.org")}},
                                        kSelf, QStringLiteral("p2"));
    EXPECT_EQ(storeErrorOf([&] { enqueue(clash); }),
              "That work email is already used by another person in the Lab Directory.");
    EXPECT_EQ(count(QStringLiteral("team_people"), QStringLiteral("id = 'p2'")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
    EXPECT_TRUE(pull(clash));
}

TEST_F(TeamPeopleTest, TeammateReplacingMyValueLeavesANotice)
{
    ASSERT_TRUE(pull(op(QStringLiteral("c"), TeamPeopleKind::create, 1000,
                        {{Field::name, QStringLiteral("Ada")},
                         {Field::institute, QStringLiteral("Old")},
                         {Field::workEmail, QStringLiteral("ada@lab.org")}})));
    ASSERT_TRUE(pull(op(QStringLiteral("t"), TeamPeopleKind::set, 1500, {{Field::position, QStringLiteral("pi")}},
                        QStringLiteral("third"))));
    clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));

    const struct
    {
        const char *name;
        TeamPersonMutation mutation;
        qsizetype notices;
    } cases[] = {
        {"own edit from another device", op(QStringLiteral("o"), TeamPeopleKind::set, 1800, {{Field::name, QStringLiteral("A")}}), 0},
        {"field last written by a third member",
         op(QStringLiteral("u"), TeamPeopleKind::set, 2000, {{Field::position, QStringLiteral("postdoc")}}, QStringLiteral("bob")), 0},
        {"same value", op(QStringLiteral("v"), TeamPeopleKind::set, 2000, {{Field::workEmail, QStringLiteral("ADA@lab.org")}},
                          QStringLiteral("bob")), 0},
        {"teammate replaces two of my values",
         op(QStringLiteral("w"), TeamPeopleKind::set, 3000,
            {{Field::institute, QStringLiteral("New")}, {Field::name, QStringLiteral("Ada L.")}}, QStringLiteral("bob")),
         2},
    };
    for (const auto &row : cases) {
        const qsizetype before = store().teamFieldOverrides(QStringLiteral("person"), QStringLiteral("p1")).size();
        EXPECT_TRUE(pull(row.mutation)) << row.name;
        EXPECT_EQ(store().teamFieldOverrides(QStringLiteral("person"), QStringLiteral("p1")).size() - before,
                  row.notices)
            << row.name;
    }

    const QList<TeamFieldOverride> notices = store().teamFieldOverrides(QStringLiteral("person"), QStringLiteral("p1"));
    ASSERT_EQ(notices.size(), 2);
    // Newest first: of one operation's notices the larger wire name was recorded last.
    EXPECT_EQ(notices.at(0).field, QStringLiteral("name"));
    EXPECT_EQ(notices.at(0).previousValue, QStringLiteral("A"));
    EXPECT_EQ(notices.at(0).newValue, QStringLiteral("Ada L."));
    EXPECT_EQ(notices.at(1).field, QStringLiteral("institute"));
    EXPECT_EQ(notices.at(1).byMemberID, QStringLiteral("bob"));
    EXPECT_EQ(notices.at(1).createdAt, clock().now());

    store().teamDismissFieldOverride(notices.at(0).id);
    store().teamDismissFieldOverride(notices.at(0).id);
    store().teamDismissFieldOverride(987654);
    EXPECT_EQ(store().teamFieldOverrides(QStringLiteral("person"), QStringLiteral("p1")).size(), 1);
}

TEST_F(TeamPeopleTest, ListingOrderPutsActiveCurrentProfilesFirst)
{
    const auto make = [](const QString &id, const QString &name, const QString &status, bool archived) {
        ASSERT_TRUE(pull(op(QStringLiteral("c-") + id, TeamPeopleKind::create, 1000,
                            {{Field::name, name}, {Field::status, status}}, kSelf, id)));
        if (archived) {
            ASSERT_TRUE(pull(op(QStringLiteral("a-") + id, TeamPeopleKind::archive, 2000, {}, kSelf, id)));
        }
    };
    make(QStringLiteral("z"), QStringLiteral("zed"), QStringLiteral("current"), true);
    make(QStringLiteral("y"), QStringLiteral("Amy"), QStringLiteral("alumni"), false);
    make(QStringLiteral("x"), QStringLiteral("bob"), QStringLiteral("current"), false);
    make(QStringLiteral("w"), QStringLiteral("Bob"), QStringLiteral("current"), false);
    make(QStringLiteral("v"), QStringLiteral("Al"), QStringLiteral("current"), false);
    EXPECT_TRUE(pull(op(QStringLiteral("placeholder"), TeamPeopleKind::set, 3000, {{Field::institute, QStringLiteral("I")}},
                        kSelf, QStringLiteral("ghost"))));

    QStringList ids;
    for (const TeamPerson &person : store().teamPeople(true))
        ids.append(person.id);
    EXPECT_EQ(ids, (QStringList{"v", "w", "x", "y", "z"}));
    EXPECT_EQ(store().teamPeople(false).size(), 4);
}

TEST_F(TeamPeopleTest, LinksBridgeOneProfileToOnePrivatePerson)
{
    addPrivatePerson(QStringLiteral("local-1"));
    addPrivatePerson(QStringLiteral("local-2"));
    ASSERT_TRUE(store().teamPublishPerson(
        op(QStringLiteral("c1"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Ada")}}), QStringLiteral("local-1"),
        payloadOf(op(QStringLiteral("c1"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Ada")}}))));
    ASSERT_TRUE(pull(op(QStringLiteral("c2"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Bea")}}, kSelf,
                        QStringLiteral("p2"))));

    EXPECT_EQ(store().teamPeople(false).first().linkedLocalPersonId, QStringLiteral("local-1"));
    EXPECT_EQ(storeErrorOf([] { store().teamLinkPerson(QStringLiteral("p2"), QStringLiteral("local-1")); }),
              "that private person is already linked to another shared profile");
    EXPECT_EQ(storeErrorOf([] { store().teamLinkPerson(QStringLiteral("p2"), QStringLiteral("nobody")); }),
              "the private person no longer exists");
    EXPECT_FALSE(store().teamLinkPersonIfUnlinked(QStringLiteral("p1"), QStringLiteral("local-2")));
    EXPECT_TRUE(store().teamLinkPersonIfUnlinked(QStringLiteral("p1"), QStringLiteral("local-1")));

    // A link to a deleted private person reads as none.
    exec(QStringLiteral("DELETE FROM people WHERE id = 'local-1'"));
    EXPECT_FALSE(store().teamPeople(false).first().linkedLocalPersonId.has_value());
}

TEST_F(TeamPeopleTest, StaleLinkIsTakenOverOnlyWhenItsProfileCannotComeBack)
{
    addPrivatePerson(QStringLiteral("local-1"));
    ASSERT_TRUE(pull(op(QStringLiteral("c2"), TeamPeopleKind::create, 1000, {{Field::name, QStringLiteral("Bea")}}, kSelf,
                        QStringLiteral("p2"))));
    // The link's profile "gone" is missing from the mirror and still has an
    // operation in flight.
    exec(QStringLiteral("INSERT INTO team_person_links (team_person_id, local_person_id) VALUES ('gone', 'local-1')"));
    queue(QStringLiteral("g"), QStringLiteral("gone"), QStringLiteral("people"), QByteArrayLiteral("{}"));
    EXPECT_EQ(storeErrorOf([] { store().teamLinkPerson(QStringLiteral("p2"), QStringLiteral("local-1")); }),
              "the shared directory is still rebuilding; try again after sync");

    store().teamMarkPushed({{QStringLiteral("g"), 5}});
    setMeta(QStringLiteral("cursor"), QStringLiteral("5"));
    store().teamLinkPerson(QStringLiteral("p2"), QStringLiteral("local-1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT team_person_id, local_person_id FROM team_person_links")), "p2|local-1");
}

} // namespace
