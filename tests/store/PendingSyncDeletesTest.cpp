#include "MailSyncFixture.h"

#include <gtest/gtest.h>

namespace {

using Finalization = EmailStore::PendingDeleteFinalization;
using Migration = EmailStore::PendingDeleteFinalization::Migration;

class PendingSyncDeletesTest : public MailSyncTest
{
protected:
    // Reports the deletion of `itemId` from `folder`, as a sync page does.
    void reportDeleted(const QString &itemId, const QString &folder = QStringLiteral("inbox"))
    {
        store->applySyncPage({change(SyncChangeKind::delete_, itemId)}, std::nullopt, folder, false,
                             QStringLiteral("state"), true);
    }

    // Another copy of the message, last written `hoursBefore` hours before now.
    void addCopy(const QString &itemId, const QString &folder, const QString &messageId, double hoursBefore)
    {
        addEmail(itemId, folder, messageId);
        exec("UPDATE emails SET updated_at = ? WHERE item_id = ?", {now() - hoursBefore * 3600, itemId});
    }

    Finalization finalize(const std::optional<QStringList> &knownSubfolders = std::nullopt)
    {
        return store->finalizePendingSyncDeletes(knownSubfolders);
    }
};

TEST_F(PendingSyncDeletesTest, AGoneOrLocallyMovedMessageOnlyLeavesTheQueue)
{
    addEmail(QStringLiteral("gone"));
    addEmail(QStringLiteral("moved-by-user"));
    reportDeleted(QStringLiteral("gone"));
    reportDeleted(QStringLiteral("moved-by-user"));
    exec("DELETE FROM emails WHERE item_id = 'gone'");
    exec("UPDATE emails SET folder = 'folder:x' WHERE item_id = 'moved-by-user'");

    Finalization expected;
    expected.moved = 1;
    EXPECT_EQ(finalize(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 0);
    EXPECT_EQ(value("SELECT folder FROM emails"), QStringLiteral("folder:x"));
}

struct CopyCase
{
    const char *name;
    double copyHoursBefore; // when the copy elsewhere was last written
    const char *copyFolder;
    bool migrated;
    bool unresolved;
};

TEST_F(PendingSyncDeletesTest, ACopyInAnotherFolderWrittenWithinSixHoursIsTheMovedMessage)
{
    const CopyCase cases[] = {
        {"written 5 h before", 5, "folder:archive", true, false},
        {"written 7 h before", 7, "folder:archive", false, true},
        {"in the reporting folder", 1, "inbox", false, false},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM emails");
        exec("DELETE FROM email_identity_aliases");
        addEmail(QStringLiteral("old"), QString(), QStringLiteral("<m@example.org>"));
        addCopy(QStringLiteral("new"), QString::fromUtf8(c.copyFolder), QStringLiteral("<m@example.org>"),
                c.copyHoursBefore);
        reportDeleted(QStringLiteral("old"));

        const Finalization result = finalize();
        EXPECT_EQ(result.moved, c.migrated ? 1 : 0);
        const QList<Migration> expectedMigrations =
            c.migrated ? QList<Migration>{{QStringLiteral("old"), QStringLiteral("new")}} : QList<Migration>();
        EXPECT_EQ(result.migratedIDs, expectedMigrations);
        EXPECT_EQ(result.unresolvedIDs, c.unresolved ? QStringList{QStringLiteral("old")} : QStringList());
        const bool deleted = !c.migrated && !c.unresolved;
        EXPECT_EQ(result.deletedIDs, deleted ? QStringList{QStringLiteral("old")} : QStringList());
        EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = 'old'"), c.unresolved ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), c.unresolved ? 1 : 0);
        exec("DELETE FROM pending_sync_deletes");
    }
}

TEST_F(PendingSyncDeletesTest, TwoRecentCopiesLeaveTheDeletionUndecided)
{
    addEmail(QStringLiteral("old"), QString(), QStringLiteral("<m@example.org>"));
    addCopy(QStringLiteral("copy-1"), QStringLiteral("folder:a"), QStringLiteral("<m@example.org>"), 1);
    addCopy(QStringLiteral("copy-2"), QStringLiteral("folder:b"), QStringLiteral("<m@example.org>"), 1);
    reportDeleted(QStringLiteral("old"));

    const Finalization result = finalize();
    EXPECT_EQ(result.unresolved, 1);
    EXPECT_TRUE(result.migratedIDs.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM email_identity_aliases"), 0);
}

TEST_F(PendingSyncDeletesTest, WithoutMessageIdTheMessageIsFoundByItsDescription)
{
    addEmail(QStringLiteral("old"));
    addCopy(QStringLiteral("new"), QStringLiteral("folder:a"), QString(), 1);
    exec("UPDATE emails SET subject = 'Same', date_received = 1770000000.25");
    exec("UPDATE emails SET from_email = 'Ann@Example.ORG' WHERE item_id = 'new'");
    addEmail(QStringLiteral("undated"));
    exec("UPDATE emails SET date_received = NULL, subject = 'Same' WHERE item_id = 'undated'");
    reportDeleted(QStringLiteral("old"));
    reportDeleted(QStringLiteral("undated"));

    const Finalization result = finalize();
    EXPECT_EQ(result.migratedIDs, (QList<Migration>{{QStringLiteral("old"), QStringLiteral("new")}}));
    EXPECT_EQ(result.deletedIDs, QStringList{QStringLiteral("undated")});
    EXPECT_EQ(table("SELECT item_id FROM emails"), QStringLiteral("new"));
}

// An older copy elsewhere may only mean that the new copy has not been
// synchronised yet; it must not keep a message the server deleted visible
// for ever.
TEST_F(PendingSyncDeletesTest, AnUnchangedOlderCopyDefersTheDeletionOnlyWithinTheMatchingWindow)
{
    addEmail(QStringLiteral("deleted"), QString(), QStringLiteral("<m@example.org>"));
    addCopy(QStringLiteral("old-copy"), QStringLiteral("folder:archive"), QStringLiteral("<m@example.org>"), 48);
    reportDeleted(QStringLiteral("deleted"));

    EXPECT_EQ(finalize().unresolvedIDs, QStringList{QStringLiteral("deleted")});
    clock->advance(std::chrono::hours(5));
    EXPECT_EQ(finalize().unresolvedIDs, QStringList{QStringLiteral("deleted")});
    clock->advance(std::chrono::hours(1));

    const Finalization result = finalize();
    EXPECT_EQ(result.deletedIDs, QStringList{QStringLiteral("deleted")});
    EXPECT_EQ(result.unresolved, 0);
    EXPECT_EQ(table("SELECT item_id FROM emails"), QStringLiteral("old-copy"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 0);
}

TEST_F(PendingSyncDeletesTest, ANewCopyArrivingWhileTheDeletionWaitsIsMigrated)
{
    addEmail(QStringLiteral("moved"), QString(), QStringLiteral("<m@example.org>"));
    addCopy(QStringLiteral("old-copy"), QStringLiteral("folder:archive"), QStringLiteral("<m@example.org>"), 48);
    reportDeleted(QStringLiteral("moved"));
    EXPECT_EQ(finalize().unresolved, 1);

    clock->advance(std::chrono::hours(2));
    addCopy(QStringLiteral("new-copy"), QStringLiteral("folder:projects"), QStringLiteral("<m@example.org>"), 0);
    EXPECT_EQ(finalize().migratedIDs, (QList<Migration>{{QStringLiteral("moved"), QStringLiteral("new-copy")}}));
}

TEST_F(PendingSyncDeletesTest, OlderReportsAreSettledFirst)
{
    for (const char *id : {"b", "a", "c"})
        addEmail(QString::fromUtf8(id));
    reportDeleted(QStringLiteral("c"));
    clock->advance(std::chrono::seconds(1));
    reportDeleted(QStringLiteral("b"));
    reportDeleted(QStringLiteral("a"));
    EXPECT_EQ(finalize().deletedIDs, (QStringList{"c", "a", "b"}));
}

TEST_F(PendingSyncDeletesTest, KnownSubfoldersQueueTheMailOfVanishedFolders)
{
    addEmail(QStringLiteral("in-inbox"));
    addEmail(QStringLiteral("in-kept"), QStringLiteral("folder:kept"));
    addEmail(QStringLiteral("in-gone"), QStringLiteral("folder:gone"));
    store->upsertMailFolder(QStringLiteral("gone"), QStringLiteral("Gone"), QString());
    exec("UPDATE mail_folders SET missing_since = 1");

    EXPECT_TRUE(finalize().deletedIDs.isEmpty());
    EXPECT_EQ(finalize(QStringList{QStringLiteral("folder:kept")}).deletedIDs, QStringList{QStringLiteral("in-gone")});
    // The emptied missing folder goes with its last message.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mail_folders"), 0);
    EXPECT_EQ(finalize(QStringList()).deletedIDs, QStringList{QStringLiteral("in-kept")});
    EXPECT_EQ(table("SELECT item_id FROM emails"), QStringLiteral("in-inbox"));
}

TEST_F(PendingSyncDeletesTest, AFailingSettlementRollsBackTheWholeFinalization)
{
    for (const char *id : {"a", "b", "c"}) {
        const QString old = QString::fromUtf8(id);
        addEmail(old, QString(), QStringLiteral("<%1@example.org>").arg(old));
        addCopy(old + QStringLiteral("-new"), QStringLiteral("folder:x"), QStringLiteral("<%1@example.org>").arg(old),
                1);
        reportDeleted(old);
        clock->advance(std::chrono::seconds(1));
    }
    exec("CREATE TEMP TRIGGER fail BEFORE INSERT ON email_identity_aliases WHEN NEW.obsolete_item_id = 'c' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");

    EXPECT_EQ(storeErrorOf([&] { finalize(); }), QStringLiteral("Local database error: injected failure"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_sync_deletes"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM email_identity_aliases"), 0);
}

} // namespace
