#include "TeamNoteFixture.h"

#include "domain/JsonDecoding.h"

namespace {

using F = TeamNoteField;

const QString kMe = QStringLiteral("me");

class TeamNotesProjectionTest : public TeamNoteTest
{
protected:
    static void thread(const QString &root, const QString &author, qint64 at, const QStringList &replies = {})
    {
        reduce(op(TeamNoteKind::create, QStringLiteral("c-") + root, root, author, hlc(at * 1000),
                  {{F::text, root.toUpper()}, {F::updatedAt, QString::number(at)}}));
        int offset = 1;
        for (const QString &reply : replies) {
            reduce(op(TeamNoteKind::create, QStringLiteral("c-") + reply, reply, author, hlc((at + offset) * 1000),
                      {{F::text, reply.toUpper()}, {F::parentID, root}, {F::updatedAt, QString::number(at + offset)}}));
            ++offset;
        }
    }

    static QString ids(const QList<TeamNoteItem> &items)
    {
        QStringList list;
        for (const TeamNoteItem &item : items)
            list.append(item.id);
        return list.join(QLatin1Char(' '));
    }

    static TeamNoteItem item(const QString &id, const std::optional<QString> &member = kMe)
    {
        const QList<TeamNoteItem> items = store().teamNotes(true, member, std::nullopt, std::nullopt, id);
        return items.isEmpty() ? TeamNoteItem() : items.first();
    }
};

TEST_F(TeamNotesProjectionTest, DeletedRootsStayOnlyWhileTheyHaveLiveReplies)
{
    thread(QStringLiteral("a"), QStringLiteral("ann"), 100, {QStringLiteral("a1")});
    thread(QStringLiteral("b"), QStringLiteral("ann"), 200);
    reduce(op(TeamNoteKind::delete_, QStringLiteral("d-a"), QStringLiteral("a"), QStringLiteral("ann"), hlc(300000)));
    reduce(op(TeamNoteKind::delete_, QStringLiteral("d-b"), QStringLiteral("b"), QStringLiteral("ann"), hlc(300000)));
    EXPECT_EQ(ids(store().teamNotes(true)), "a a1");
    const TeamNoteItem root = item(QStringLiteral("a"));
    EXPECT_TRUE(root.isDeletedPlaceholder);
    EXPECT_EQ(root.text, QStringLiteral("A"));
    EXPECT_EQ(root.replyCount, 1);
    reduce(op(TeamNoteKind::delete_, QStringLiteral("d-a1"), QStringLiteral("a1"), QStringLiteral("ann"), hlc(300000)));
    EXPECT_EQ(ids(store().teamNotes(true)), "");
}

TEST_F(TeamNotesProjectionTest, ArchivingARootArchivesItsReplies)
{
    thread(QStringLiteral("a"), QStringLiteral("ann"), 100, {QStringLiteral("a1")});
    thread(QStringLiteral("b"), QStringLiteral("ann"), 200);
    reduce(op(TeamNoteKind::archive, QStringLiteral("arch"), QStringLiteral("a"), QStringLiteral("ann"), hlc(300000)));
    EXPECT_TRUE(item(QStringLiteral("a1")).isArchived);
    EXPECT_EQ(ids(store().teamNotes(false)), "b");
    EXPECT_EQ(ids(store().teamNotes(true)), "a a1 b");
}

TEST_F(TeamNotesProjectionTest, RepliesWaitForTheirRootRow)
{
    reduce(create(QStringLiteral("c-r"), QStringLiteral("r"), QStringLiteral("ann"), hlc(1000), QStringLiteral("R"),
                  QStringLiteral("root")));
    EXPECT_EQ(ids(store().teamNotes(true)), "");
    thread(QStringLiteral("root"), QStringLiteral("ann"), 5);
    EXPECT_EQ(ids(store().teamNotes(true)), "root r");
    EXPECT_EQ(item(QStringLiteral("r")).parentID, QStringLiteral("root"));
}

TEST_F(TeamNotesProjectionTest, PinsAndUnreadMarksBelongToTheMember)
{
    thread(QStringLiteral("a"), QStringLiteral("ann"), 100);
    thread(QStringLiteral("b"), QStringLiteral("ann"), 200);
    thread(QStringLiteral("own"), kMe, 50);
    EXPECT_EQ(ids(store().teamNotes(true, kMe)), "b a own");
    EXPECT_TRUE(store().teamSetNotePinned(QStringLiteral("a"), kMe, true));
    EXPECT_EQ(ids(store().teamNotes(true, kMe)), "a b own");
    EXPECT_TRUE(item(QStringLiteral("a")).isPinned);
    EXPECT_TRUE(item(QStringLiteral("a")).isUnread);
    // Only own revisions: never unread.
    EXPECT_FALSE(item(QStringLiteral("own")).isUnread);
    // Blank member: nothing pinned, nothing unread.
    EXPECT_EQ(ids(store().teamNotes(true, QStringLiteral("  "))), "b a own");
    EXPECT_FALSE(item(QStringLiteral("a"), QStringLiteral(" ")).isUnread);

    store().teamMarkNoteThreadRead(QStringLiteral("a"), kMe);
    EXPECT_FALSE(item(QStringLiteral("a")).isUnread);
    reduce(setText(QStringLiteral("s-own"), QStringLiteral("own"), kMe, hlc(900000), QStringLiteral("Mine")));
    EXPECT_FALSE(item(QStringLiteral("own")).isUnread);
    reduce(setText(QStringLiteral("s-a"), QStringLiteral("a"), QStringLiteral("ann"), hlc(900000), QStringLiteral("New")));
    EXPECT_TRUE(item(QStringLiteral("a")).isUnread);

    EXPECT_TRUE(store().teamSetNotePinned(QStringLiteral("a"), kMe, false));
    EXPECT_EQ(rows(QStringLiteral("SELECT pinned, pinned_at, last_read_hlc != '' FROM team_note_member_state")),
              "0|NULL|1");
}

TEST_F(TeamNotesProjectionTest, OnlyExistingRootsArePinned)
{
    thread(QStringLiteral("a"), QStringLiteral("ann"), 100, {QStringLiteral("a1")});
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("a1"), kMe}, {QStringLiteral("nowhere"), kMe}, {QString(), kMe},
        {QStringLiteral("a"), QString()}, {QStringLiteral("a"), QString(257, QLatin1Char('m'))}};
    for (const auto &[root, member] : refused)
        EXPECT_FALSE(store().teamSetNotePinned(root, member, true)) << root.toStdString();
    EXPECT_EQ(count(QStringLiteral("team_note_member_state")), 0);
    // Marking an empty thread read stores the empty marks, and never lowers them.
    exec(QStringLiteral("UPDATE team_note_revisions SET is_current = 0"));
    store().teamMarkNoteThreadRead(QStringLiteral("a"), kMe);
    EXPECT_EQ(rows(QStringLiteral("SELECT last_read_hlc, last_read_observation_order FROM team_note_member_state")), "|0");
    EXPECT_EQ(count(QStringLiteral("team_note_revision_reads")), 0);
}

TEST_F(TeamNotesProjectionTest, PagesCountEveryMatchingThread)
{
    thread(QStringLiteral("a"), QStringLiteral("ann"), 100, {QStringLiteral("a1")});
    thread(QStringLiteral("b"), QStringLiteral("bob"), 200);
    thread(QStringLiteral("c"), QStringLiteral("ann"), 300);
    reduce(op(TeamNoteKind::archive, QStringLiteral("arch"), QStringLiteral("c"), QStringLiteral("ann"), hlc(400000)));

    TeamNotepadQuery query;
    query.rootLimit = 0;
    TeamNotepadPage page = store().teamNotepadPage(query, kMe, {});
    EXPECT_EQ(ids(page.items), "b");
    EXPECT_EQ(std::tuple(page.totalRoots, page.activeRoots, page.archivedRoots), std::tuple(3, 2, 1));

    query.rootLimit = 5;
    EXPECT_EQ(ids(store().teamNotepadPage(query, kMe, {}).items), "c b a");
    query.expandedRootIDs = {QStringLiteral("a")};
    EXPECT_EQ(ids(store().teamNotepadPage(query, kMe, {}).items), "c b a a1");

    // Search reaches replies and authors' names, and opens the threads.
    query.expandedRootIDs.clear();
    query.text = QStringLiteral("a1");
    EXPECT_EQ(ids(store().teamNotepadPage(query, kMe, {}).items), "a a1");
    query.text = QStringLiteral("BÖB");
    page = store().teamNotepadPage(query, kMe, {{QStringLiteral("bob"), QStringLiteral("Bob Böhm")}});
    EXPECT_EQ(ids(page.items), "b");
    reduce(op(TeamNoteKind::delete_, QStringLiteral("d-a1"), QStringLiteral("a1"), QStringLiteral("ann"), hlc(500000)));
    query.text = QStringLiteral("a1");
    EXPECT_EQ(store().teamNotepadPage(query, kMe, {}).totalRoots, 0);

    query.text.clear();
    query.since = Json::fromSecondsSince1970(250);
    EXPECT_EQ(ids(store().teamNotepadPage(query, kMe, {}).items), "c");
    EXPECT_EQ(ids(store().teamNotes(true, kMe, QStringList(), std::nullopt, std::nullopt)), "");
}

TEST_F(TeamNotesProjectionTest, ItemsShowTheirOutboxState)
{
    const auto enqueue = [](const TeamNoteMutation &mutation) {
        return store().teamEnqueueNoteMutationResult(mutation, payloadOf(mutation));
    };
    enqueue(create(QStringLiteral("c-a"), QStringLiteral("a"), kMe, hlc(1000), QStringLiteral("A")));
    enqueue(create(QStringLiteral("c-a1"), QStringLiteral("a1"), kMe, hlc(2000), QStringLiteral("A1"), QStringLiteral("a")));
    thread(QStringLiteral("b"), QStringLiteral("ann"), 5);
    EXPECT_EQ(item(QStringLiteral("a")).syncState, TeamNoteSyncState::pending);
    EXPECT_EQ(item(QStringLiteral("b")).syncState, TeamNoteSyncState::synced);
    store().teamQuarantineOutboxOperation(QStringLiteral("c-a"), 400, QStringLiteral("no"));
    EXPECT_EQ(item(QStringLiteral("a")).syncState, TeamNoteSyncState::failed);
    EXPECT_EQ(item(QStringLiteral("a1")).syncState, TeamNoteSyncState::blocked);
}

TEST_F(TeamNotesProjectionTest, RevisionsReadBackNewestApplicationFirst)
{
    reduce(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("One")));
    reduce(setText(QStringLiteral("s1"), QStringLiteral("n1"), QStringLiteral("ann"), QStringLiteral("x-not-a-time"),
                   QStringLiteral("Two")));
    QList<TeamNoteRevision> revisions = store().teamNoteRevisions(QStringLiteral("n1"), 10);
    ASSERT_EQ(revisions.size(), 2);
    EXPECT_EQ(revisions[0].id, QStringLiteral("s1"));
    EXPECT_TRUE(revisions[0].isCurrent);
    EXPECT_FALSE(revisions[1].isCurrent);
    EXPECT_EQ(revisions[0].previousText, QStringLiteral("One"));
    EXPECT_FALSE(revisions[1].previousText);
    EXPECT_EQ(revisions[1].recordedAt, Json::fromSecondsSince1970(1));
    // A stamp without a time records the note's update time.
    EXPECT_EQ(revisions[0].recordedAt, Json::fromSecondsSince1970(100));
    EXPECT_EQ(store().teamNoteRevisions(QStringLiteral("n1"), 1).size(), 1);
    EXPECT_TRUE(store().teamNoteRevisions(QStringLiteral("n1"), 0).isEmpty());

    exec(QStringLiteral("UPDATE team_note_revisions SET is_current = 0 WHERE op_id = 's1'"));
    revisions = store().teamNoteThreadRevisions(QStringLiteral("n1"), 10);
    EXPECT_FALSE(revisions[0].isCanonical);
    EXPECT_FALSE(revisions[0].isCurrent);
    EXPECT_TRUE(revisions[1].isCurrent);
}

} // namespace
