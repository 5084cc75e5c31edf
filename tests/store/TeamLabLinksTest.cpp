#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include "addons/AddonError.h"

#include <QJsonObject>

namespace {

using Field = TeamLabLinkField;
using TeamLabLinksKind = TeamLabLinkMutation::Kind;

class TeamLabLinksTest : public TeamCollabTest
{
protected:
    static TeamLabLinkMutation create(const QString &opID, qint64 millis, const QString &linkID = QStringLiteral("l1"))
    {
        return TeamLabLinkMutation{opID,
                                   linkID,
                                   QStringLiteral("ann"),
                                   TeamLabLinksKind::create,
                                   hlc(millis),
                                   {{Field::title, QStringLiteral("Protocols")},
                                    {Field::url, QStringLiteral("https://lab.example.org/protocols")},
                                    {Field::createdAt, QStringLiteral("1700000000000")},
                                    {Field::updatedAt, QStringLiteral("1700000000500")}}};
    }

    static TeamLabLinkMutation set(const QString &opID, const QString &stamp, Field field, const QString &value)
    {
        return TeamLabLinkMutation{opID,
                                   QStringLiteral("l1"),
                                   QStringLiteral("bob"),
                                   TeamLabLinksKind::set,
                                   stamp,
                                   {{field, value}, {Field::updatedAt, QStringLiteral("1700000100000")}}};
    }

    static TeamLabLinkMutation remove(const QString &opID, qint64 millis)
    {
        return TeamLabLinkMutation{opID,
                                   QStringLiteral("l1"),
                                   QStringLiteral("bob"),
                                   TeamLabLinksKind::delete_,
                                   hlc(millis),
                                   {{Field::deleted, QStringLiteral("1")},
                                    {Field::updatedAt, QStringLiteral("1700000200000")}}};
    }

    static QByteArray payloadOf(const TeamLabLinkMutation &m)
    {
        QJsonObject fields;
        for (auto it = m.fields.begin(); it != m.fields.end(); ++it)
            fields.insert(toRaw(it.key()), it.value());
        return envelope(QStringLiteral("labLink"), m.itemID, toRaw(m.kind), fields, m.hlc);
    }

    static bool reduce(const TeamLabLinkMutation &m)
    {
        return EmailStoreTestAccess::inTransaction(store(), [&] { return store().teamReduceLabLinkMutation(m); });
    }

    static bool enqueue(const TeamLabLinkMutation &m)
    {
        return store().teamEnqueueLabLinkMutation(m, payloadOf(m));
    }

    static void enableAddon()
    {
        store().addonSetEnabled(QStringLiteral("lab-links"), true, clock().now());
    }

    static QString column(const char *name)
    {
        return value(QStringLiteral("SELECT %1 FROM team_lab_links WHERE id = 'l1'").arg(QLatin1String(name)));
    }
};

TEST_F(TeamLabLinksTest, StagedOperationsApplyInClockOrderOnceTheCreateArrives)
{
    EXPECT_FALSE(reduce(set(QStringLiteral("s2"), hlc(3000), Field::title, QStringLiteral("Later"))));
    EXPECT_FALSE(reduce(set(QStringLiteral("s1"), hlc(2000), Field::title, QStringLiteral("Earlier"))));
    EXPECT_EQ(count(QStringLiteral("team_lab_link_operations"), QStringLiteral("applied = 0")), 2);

    EXPECT_TRUE(reduce(create(QStringLiteral("c"), 1000)));
    EXPECT_EQ(column("title"), QStringLiteral("Later"));
    EXPECT_EQ(column("created_at"), QStringLiteral("1700000000"));
    EXPECT_EQ(column("updated_at"), QStringLiteral("1700000100"));
    EXPECT_EQ(count(QStringLiteral("team_lab_link_operations"), QStringLiteral("applied = 0")), 0);
    EXPECT_FALSE(reduce(create(QStringLiteral("c"), 1000)));
    EXPECT_FALSE(reduce(create(QStringLiteral("c2"), 500)));
}

TEST_F(TeamLabLinksTest, EqualStampsAreSettledByOpIDInEitherOrder)
{
    const TeamLabLinkMutation a = set(QStringLiteral("op-a"), hlc(5000), Field::note, QStringLiteral("A"));
    const TeamLabLinkMutation b = set(QStringLiteral("op-b"), hlc(5000), Field::note, QStringLiteral("B"));
    for (const auto &[first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        store().teamResetLocalData();
        ASSERT_TRUE(reduce(create(QStringLiteral("c"), 1000)));
        reduce(first);
        reduce(second);
        EXPECT_EQ(column("note"), QStringLiteral("B")) << first.opID.toStdString();
    }
}

TEST_F(TeamLabLinksTest, DeleteAlwaysWinsAndEndsTheLink)
{
    ASSERT_TRUE(reduce(create(QStringLiteral("c"), 1000)));
    ASSERT_TRUE(reduce(set(QStringLiteral("s"), hlc(5000), Field::title, QStringLiteral("Newer"))));
    EXPECT_TRUE(reduce(remove(QStringLiteral("d"), 2000)));
    EXPECT_EQ(column("deleted"), QStringLiteral("1"));
    EXPECT_FALSE(reduce(set(QStringLiteral("s2"), hlc(9000), Field::title, QStringLiteral("Too late"))));
    EXPECT_EQ(value(QStringLiteral("SELECT applied FROM team_lab_link_operations WHERE op_id = 's2'")),
              QStringLiteral("1"));
    EXPECT_TRUE(store().teamLabLinks().isEmpty());
}

TEST_F(TeamLabLinksTest, OpIDKeepsItsFirstContent)
{
    ASSERT_TRUE(reduce(create(QStringLiteral("c"), 1000)));
    ASSERT_TRUE(reduce(set(QStringLiteral("s"), hlc(2000), Field::category, QStringLiteral("Methods"))));
    EXPECT_FALSE(reduce(set(QStringLiteral("s"), hlc(2000), Field::category, QStringLiteral("Other"))));
    EXPECT_EQ(column("category"), QStringLiteral("Methods"));
}

TEST_F(TeamLabLinksTest, LocalOperationNeedsTheAddOnAndIsQueuedWithItsEffect)
{
    const TeamLabLinkMutation link = create(QStringLiteral("c"), 1000);
    EXPECT_THROW(enqueue(link), AddonError);
    EXPECT_EQ(count(QStringLiteral("team_lab_links")), 0);

    enableAddon();
    EXPECT_TRUE(enqueue(link));
    EXPECT_TRUE(enqueue(link));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, feature, is_entity_create, dependency_entity_id "
                                  "FROM team_outbox")),
              "c|l1|labLinks|1|");
    // An edit of a link that is not live is refused without staging.
    EXPECT_FALSE(enqueue(TeamLabLinkMutation{QStringLiteral("s0"), QStringLiteral("l9"), QStringLiteral("ann"),
                                             TeamLabLinksKind::set, hlc(2000),
                                             {{Field::note, QStringLiteral("x")},
                                              {Field::updatedAt, QStringLiteral("1")}}}));
    EXPECT_EQ(count(QStringLiteral("team_lab_link_operations"), QStringLiteral("op_id = 's0'")), 0);

    const QList<TeamLabLinkItem> links = store().teamLabLinks();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().syncState, TeamNoteSyncState::pending);
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("c"), 400, QStringLiteral("no")));
    EXPECT_EQ(store().teamLabLinks().first().syncState, TeamNoteSyncState::failed);
}

TEST_F(TeamLabLinksTest, EnvelopeMustSayExactlyWhatTheOperationSays)
{
    const TeamLabLinkMutation m = set(QStringLiteral("s"), hlc(2000), Field::title, QStringLiteral("T"));
    const QByteArray good = payloadOf(m);
    EXPECT_TRUE(EmailStore::teamLabLinkPayload(good, m));
    const QByteArray refused[] = {
        QByteArray(good).replace("\"v\":1", "\"v\":true"),
        QByteArray(good).replace("{\"deviceId\"", "{\"extra\":\"x\",\"deviceId\""),
        QByteArray(good).replace("\"deviceId\":\"dev-a\"", "\"deviceId\":\"dev-b\""),
        QByteArray(good).replace("\"title\":\"T\"", "\"title\":\"U\""),
    };
    for (const QByteArray &payload : refused)
        EXPECT_FALSE(EmailStore::teamLabLinkPayload(payload, m)) << payload.constData();
}

} // namespace
