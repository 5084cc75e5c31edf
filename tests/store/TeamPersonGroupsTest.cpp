#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include <QJsonObject>

namespace {

const QString kGroup = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString kOtherGroup = QStringLiteral("0E984725-C51C-4BF4-9960-E1C80E27ABA0");

using TeamPersonGroupsKind = TeamPersonGroupMutation::Kind;

class TeamPersonGroupsTest : public TeamCollabTest
{
protected:
    static TeamPersonGroupMutation mutation(const QString &opID, TeamPersonGroupsKind kind, qint64 millis,
                                            std::optional<QString> name = std::nullopt,
                                            std::optional<TeamPersonGroupMemberReference> member = std::nullopt,
                                            const QString &groupID = kGroup)
    {
        return TeamPersonGroupMutation{opID, groupID, QStringLiteral("ann"), kind, hlc(millis), name, member};
    }

    static TeamPersonGroupMemberReference person(const QString &id)
    {
        return *TeamPersonGroupMemberReference::make(QStringLiteral("person"), id);
    }

    static QByteArray payloadOf(const TeamPersonGroupMutation &m)
    {
        return envelope(QStringLiteral("directoryPerson"), m.groupID, toRaw(m.kind), m.wireFields(), m.hlc);
    }

    static bool reduce(const TeamPersonGroupMutation &m)
    {
        return EmailStoreTestAccess::inTransaction(store(), [&] { return store().teamReducePersonGroupMutation(m); });
    }

    static bool enqueue(const QList<TeamPersonGroupMutation> &batch)
    {
        QList<QByteArray> payloads;
        for (const TeamPersonGroupMutation &m : batch)
            payloads.append(payloadOf(m));
        return store().teamEnqueuePersonGroupMutations(batch, payloads);
    }

    static std::string groupRow(const QString &id = kGroup)
    {
        return rows(QStringLiteral("SELECT name, name_hlc, created_hlc, removed, removed_hlc FROM team_person_groups "
                                   "WHERE id = ?"),
                    {id});
    }
};

TEST_F(TeamPersonGroupsTest, CreateAndAddMemberInOneBatchAreVisibleAndQueuedTogether)
{
    ASSERT_TRUE(enqueue({mutation(QStringLiteral("op-1"), TeamPersonGroupsKind::create, 1000, QStringLiteral("Imaging")),
                         mutation(QStringLiteral("op-2"), TeamPersonGroupsKind::addMember, 1001, std::nullopt, person("p1"))}));

    const EmailStore::TeamPersonGroupSnapshot snapshot = store().teamPersonGroupSnapshot();
    EXPECT_EQ(snapshot.groups, (QList<TeamPersonGroup>{{kGroup, QStringLiteral("Imaging"), true}}));
    EXPECT_EQ(snapshot.members.value(kGroup), (QSet<TeamPersonGroupMemberReference>{person("p1")}));
    EXPECT_EQ(snapshot.pendingIDs, QStringList{kGroup});
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, feature, is_entity_create FROM team_outbox "
                                  "ORDER BY enqueue_order")),
              QStringLiteral("op-1|%1|people|1 / op-2|%1|people|0").arg(kGroup).toStdString());
}

TEST_F(TeamPersonGroupsTest, NameAndCreationStampsMergeIndependently)
{
    // A rename that overtakes the create is kept while the group stays hidden.
    EXPECT_TRUE(reduce(mutation(QStringLiteral("r"), TeamPersonGroupsKind::rename, 3000, QStringLiteral("Renamed"))));
    EXPECT_TRUE(store().teamPersonGroups().isEmpty());
    // The older create only dates the group; its name loses to the rename.
    EXPECT_TRUE(reduce(mutation(QStringLiteral("c1"), TeamPersonGroupsKind::create, 2000, QStringLiteral("Second create"))));
    // A still older create from another device dates it earlier.
    EXPECT_TRUE(reduce(mutation(QStringLiteral("c0"), TeamPersonGroupsKind::create, 1000, QStringLiteral("First create"))));
    EXPECT_EQ(groupRow(),
              QStringLiteral("Renamed|%1|%2|0|").arg(hlc(3000), hlc(1000)).toStdString());
    // Replaying either create changes nothing now.
    EXPECT_FALSE(reduce(mutation(QStringLiteral("c1"), TeamPersonGroupsKind::create, 2000, QStringLiteral("Second create"))));
    EXPECT_EQ(store().teamPersonGroups(), (QList<TeamPersonGroup>{{kGroup, QStringLiteral("Renamed"), false}}));
}

TEST_F(TeamPersonGroupsTest, DeleteHidesForGoodAndOnlyNewerDeletesCount)
{
    ASSERT_TRUE(reduce(mutation(QStringLiteral("c"), TeamPersonGroupsKind::create, 1000, QStringLiteral("Lab"))));
    EXPECT_TRUE(reduce(mutation(QStringLiteral("d1"), TeamPersonGroupsKind::delete_, 2000)));
    EXPECT_FALSE(reduce(mutation(QStringLiteral("d2"), TeamPersonGroupsKind::delete_, 2000)));
    EXPECT_FALSE(reduce(mutation(QStringLiteral("d3"), TeamPersonGroupsKind::delete_, 1500)));
    EXPECT_TRUE(reduce(mutation(QStringLiteral("d4"), TeamPersonGroupsKind::delete_, 2500)));
    // A later rename still updates the stored name, but the group stays hidden.
    EXPECT_TRUE(reduce(mutation(QStringLiteral("r"), TeamPersonGroupsKind::rename, 4000, QStringLiteral("Back"))));
    EXPECT_TRUE(store().teamPersonGroups().isEmpty());
    EXPECT_EQ(groupRow(), QStringLiteral("Back|%1|%2|1|%3").arg(hlc(4000), hlc(1000), hlc(2500)).toStdString());
}

TEST_F(TeamPersonGroupsTest, MembershipRowsKeepTheNewestStampAndTheFirstOfEqualStamps)
{
    ASSERT_TRUE(reduce(mutation(QStringLiteral("c"), TeamPersonGroupsKind::create, 1000, QStringLiteral("Lab"))));
    EXPECT_TRUE(reduce(mutation(QStringLiteral("a1"), TeamPersonGroupsKind::addMember, 2000, std::nullopt, person("p1"))));
    EXPECT_TRUE(reduce(mutation(QStringLiteral("x1"), TeamPersonGroupsKind::removeMember, 3000, std::nullopt, person("p1"))));
    // The older add replayed afterwards changes nothing.
    EXPECT_FALSE(reduce(mutation(QStringLiteral("a1"), TeamPersonGroupsKind::addMember, 2000, std::nullopt, person("p1"))));
    EXPECT_TRUE(store().teamPersonGroupMembers().isEmpty());
    EXPECT_EQ(count(QStringLiteral("team_person_group_members"), QStringLiteral("active = 0")), 1);

    // Same stamp: the first applied stays (these tables keep no op id).
    EXPECT_TRUE(reduce(mutation(QStringLiteral("a2"), TeamPersonGroupsKind::addMember, 5000, std::nullopt, person("p2"))));
    EXPECT_FALSE(reduce(mutation(QStringLiteral("x2"), TeamPersonGroupsKind::removeMember, 5000, std::nullopt, person("p2"))));
    EXPECT_EQ(store().teamPersonGroupMembers().value(kGroup), (QSet<TeamPersonGroupMemberReference>{person("p2")}));
}

TEST_F(TeamPersonGroupsTest, EditOfAMissingGroupRollsBackTheWholeBatch)
{
    const std::string error = storeErrorOf([] {
        enqueue({mutation(QStringLiteral("op-1"), TeamPersonGroupsKind::create, 1000, QStringLiteral("Kept?"), std::nullopt, kOtherGroup),
                 mutation(QStringLiteral("op-2"), TeamPersonGroupsKind::rename, 1001, QStringLiteral("Nope"))});
    });
    EXPECT_EQ(error, "The shared group no longer exists.");
    EXPECT_EQ(count(QStringLiteral("team_person_groups")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
}

TEST_F(TeamPersonGroupsTest, UnchangedOperationIsDroppedUnlessAlreadyQueued)
{
    ASSERT_TRUE(enqueue({mutation(QStringLiteral("op-1"), TeamPersonGroupsKind::create, 2000, QStringLiteral("Lab"))}));
    // An older rename changes nothing and is not queued.
    EXPECT_FALSE(enqueue({mutation(QStringLiteral("op-2"), TeamPersonGroupsKind::rename, 1000, QStringLiteral("Old"))}));
    EXPECT_EQ(count(QStringLiteral("team_outbox"), QStringLiteral("op_id = 'op-2'")), 0);
    // The queued create sent again refreshes its payload in place.
    TeamPersonGroupMutation again = mutation(QStringLiteral("op-1"), TeamPersonGroupsKind::create, 2000, QStringLiteral("Lab"));
    const QByteArray payload = payloadOf(again) + ' ';
    EXPECT_TRUE(store().teamEnqueuePersonGroupMutations({again}, {payload}));
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_outbox WHERE op_id = 'op-1'")),
              QString::fromUtf8(payload));
    EXPECT_EQ(value(QStringLiteral("SELECT enqueue_order FROM team_outbox WHERE op_id = 'op-1'")), QStringLiteral("1"));
}

TEST_F(TeamPersonGroupsTest, RefusedBatchesWriteNothing)
{
    const TeamPersonGroupMutation create = mutation(QStringLiteral("op-1"), TeamPersonGroupsKind::create, 1000, QStringLiteral("Lab"));
    EXPECT_FALSE(store().teamEnqueuePersonGroupMutations({}, {}));
    EXPECT_FALSE(store().teamEnqueuePersonGroupMutations({create}, {}));
    TeamPersonGroupMutation untrimmed = create;
    untrimmed.name = QStringLiteral(" Lab ");
    EXPECT_FALSE(enqueue({untrimmed}));
    TeamPersonGroupMutation notUuid = create;
    notUuid.groupID = QStringLiteral("group-1");
    EXPECT_FALSE(enqueue({notUuid}));

    // 64 KiB exactly is accepted; one byte more fails before anything is written.
    EXPECT_EQ(storeErrorOf([&] { store().teamEnqueuePersonGroupMutations({create}, {QByteArray(65537, ' ')}); }),
              "This collaboration change exceeds the 64 KiB limit. Shorten it and try again.");
    EXPECT_EQ(count(QStringLiteral("team_person_groups")), 0);
    EXPECT_TRUE(store().teamEnqueuePersonGroupMutations({create}, {QByteArray(65536, ' ')}));
}

TEST_F(TeamPersonGroupsTest, PendingIDsCountOnlyUnpushedGroupOperations)
{
    queue(QStringLiteral("g1"), kGroup, QStringLiteral("people"),
          envelope(QStringLiteral("directoryPerson"), kGroup, QStringLiteral("groupRename"), {}));
    queue(QStringLiteral("g2"), kOtherGroup, QStringLiteral("people"),
          envelope(QStringLiteral("directoryPerson"), kOtherGroup, QStringLiteral("groupCreate"), {}));
    queue(QStringLiteral("p1"), QStringLiteral("person-1"), QStringLiteral("people"),
          envelope(QStringLiteral("directoryPerson"), QStringLiteral("person-1"), QStringLiteral("create"), {}));
    queue(QStringLiteral("bad"), QStringLiteral("zzz"), QStringLiteral("people"), QByteArrayLiteral("not json"));
    store().teamMarkPushed({{QStringLiteral("g2"), 7}});

    EXPECT_EQ(store().teamPersonGroupPendingIDs(), QStringList{kGroup});
}

} // namespace
