#include "MailSyncFixture.h"
#include "TaskStoreFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

namespace {

class MailFolderMirrorTest : public MailSyncTest
{
protected:
    static EWSFolder folder(const QString &id, const QString &name, const QString &parent = QStringLiteral("root"))
    {
        EWSFolder folder;
        folder.id = id;
        folder.displayName = name;
        folder.parentId = parent;
        return folder;
    }

    QString missingSince(const QString &folderId)
    {
        return value("SELECT missing_since FROM mail_folders WHERE folder_id = ?", {folderId});
    }
};

TEST_F(MailFolderMirrorTest, AVanishedFolderKeepsTheTimeItFirstWentMissingUntilItIsListedAgain)
{
    addEmail(QStringLiteral("m1"), QStringLiteral("folder:B")); // keeps B from being pruned
    store->replaceMailFolders({folder("A", "Alpha"), folder("B", "Beta")}, QStringLiteral("INBOX"),
                              QStringLiteral("Inbox"));
    EXPECT_EQ(missingSince(QStringLiteral("B")), QStringLiteral("NULL"));

    clock->advance(std::chrono::minutes(5));
    const double wentMissing = now();
    store->replaceMailFolders({folder("A", "Alpha")}, QStringLiteral("INBOX"), QStringLiteral("Inbox"));
    EXPECT_EQ(missingSince(QStringLiteral("B")), QString::number(wentMissing, 'g', 15));

    clock->advance(std::chrono::minutes(5));
    store->replaceMailFolders({folder("A", "Alpha")}, QStringLiteral("INBOX"), QStringLiteral("Inbox"));
    EXPECT_EQ(missingSince(QStringLiteral("B")), QString::number(wentMissing, 'g', 15));

    store->replaceMailFolders({folder("A", "Alpha"), folder("B", "Beta again")}, QStringLiteral("INBOX"),
                              QStringLiteral("Inbox"));
    EXPECT_EQ(table("SELECT folder_id, display_name, missing_since, is_inbox FROM mail_folders ORDER BY folder_id"),
              QStringLiteral("A|Alpha|NULL|0 / B|Beta again|NULL|0 / INBOX|Inbox|NULL|1"));
}

TEST_F(MailFolderMirrorTest, MissingFoldersGoOnlyOnceNoMessageAndNoChildNamesThem)
{
    addEmail(QStringLiteral("m1"), QStringLiteral("folder:child"));
    store->replaceMailFolders({folder("parent", "Parent"), folder("child", "Child", "parent"),
                               folder("empty", "Empty"), folder("self", "Self", "self")},
                              std::nullopt, QString());
    store->replaceMailFolders({}, std::nullopt, QString());
    // The empty folder and the one naming only itself as parent go at once;
    // the child holds mail and the parent holds the child.
    EXPECT_EQ(table("SELECT folder_id FROM mail_folders ORDER BY folder_id"), QStringLiteral("child / parent"));

    exec("DELETE FROM emails WHERE item_id = 'm1'");
    store->replaceMailFolders({}, std::nullopt, QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM mail_folders"), 0);
}

TEST_F(MailFolderMirrorTest, TheInboxRowIsNeverMarkedMissingAndKeepsItsParent)
{
    store->replaceMailFolders({}, QStringLiteral("INBOX"), QStringLiteral("Inbox"));
    EXPECT_EQ(table("SELECT display_name, parent_id, is_inbox FROM mail_folders WHERE folder_id = 'INBOX'"),
              QStringLiteral("Inbox||1"));

    exec("UPDATE mail_folders SET parent_id = 'msgroot' WHERE folder_id = 'INBOX'");
    // Listed among the folders as well: step one renames and re-parents it,
    // the inbox step keeps it the inbox.
    store->replaceMailFolders({folder("INBOX", "Posteingang", "other")}, QStringLiteral("INBOX"),
                              QStringLiteral("Inbox"));
    EXPECT_EQ(table("SELECT display_name, parent_id, is_inbox FROM mail_folders WHERE folder_id = 'INBOX'"),
              QStringLiteral("Inbox|other|1"));

    exec("UPDATE mail_folders SET parent_id = 'msgroot' WHERE folder_id = 'INBOX'");
    store->replaceMailFolders({}, QStringLiteral("INBOX"), QStringLiteral("Inbox"));
    EXPECT_EQ(value("SELECT parent_id FROM mail_folders WHERE folder_id = 'INBOX'"), QStringLiteral("msgroot"));

    for (const std::optional<QString> &noInbox : {std::optional<QString>(), std::optional<QString>(QString())}) {
        store->replaceMailFolders({}, noInbox, QStringLiteral("ignored"));
        EXPECT_EQ(table("SELECT folder_id, display_name, missing_since FROM mail_folders"),
                  QStringLiteral("INBOX|Inbox|NULL"));
    }
}

TEST_F(MailFolderMirrorTest, AFailingReplacementLeavesTheMirrorAsItWas)
{
    store->replaceMailFolders({folder("A", "Alpha")}, std::nullopt, QString());
    exec("CREATE TEMP TRIGGER refuse_folder BEFORE INSERT ON mail_folders WHEN NEW.folder_id = 'poison' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_EQ(storeErrorOf([&] {
                  store->replaceMailFolders({folder("A", "Renamed"), folder("poison", "P")}, std::nullopt, QString());
              }),
              QStringLiteral("Local database error: injected failure"));
    EXPECT_EQ(table("SELECT folder_id, display_name, missing_since FROM mail_folders"), QStringLiteral("A|Alpha|NULL"));
}

struct RemovalCase
{
    int messages;
    const char *error;
};

TEST_F(MailFolderMirrorTest, RemovingAFolderThatStillHoldsMailChangesNothing)
{
    const RemovalCase cases[] = {
        {1, "The folder still contains 1 message locally."},
        {3, "The folder still contains 3 messages locally."},
    };
    for (const RemovalCase &c : cases) {
        SCOPED_TRACE(c.messages);
        exec("DELETE FROM emails");
        store->upsertMailFolder(QStringLiteral("F"), QStringLiteral("Full"), QStringLiteral("root"));
        exec("INSERT OR REPLACE INTO sync_state (folder, state) VALUES ('folder:F', 'state')");
        for (int i = 0; i < c.messages; ++i)
            addEmail(QStringLiteral("m%1").arg(i), QStringLiteral("folder:F"));
        EXPECT_EQ(storeErrorOf([&] { store->removeMailFolder(QStringLiteral("F")); }), QString::fromUtf8(c.error));
        EXPECT_EQ(count("SELECT COUNT(*) FROM mail_folders WHERE folder_id = 'F'"), 1);
        EXPECT_EQ(store->syncState(QStringLiteral("folder:F")), QStringLiteral("state"));
    }
}

TEST_F(MailFolderMirrorTest, RemovingAnEmptyFolderDropsItsRowAndSyncStateOnly)
{
    store->upsertMailFolder(QStringLiteral("F"), QStringLiteral("Old"), QStringLiteral("root"));
    store->upsertMailFolder(QStringLiteral("child"), QStringLiteral("Child"), QStringLiteral("F"));
    exec("INSERT INTO sync_state (folder, state) VALUES ('folder:F', 's'), ('folder:child', 's'), ('inbox', 's')");
    addEmail(QStringLiteral("elsewhere"), QStringLiteral("folder:child"));

    store->removeMailFolder(QStringLiteral("F"));
    store->removeMailFolder(QStringLiteral("unknown"));
    store->renameMailFolder(QStringLiteral("unknown"), QStringLiteral("Nothing"));
    EXPECT_EQ(table("SELECT folder_id, parent_id FROM mail_folders"), QStringLiteral("child|F"));
    EXPECT_EQ(table("SELECT folder FROM sync_state ORDER BY folder"), QStringLiteral("folder:child / inbox"));
}

TEST_F(MailFolderMirrorTest, ReadersOrderByNameAndCountBlockedMailOnlyWhereAsked)
{
    store->upsertMailFolder(QStringLiteral("g"), QStringLiteral("gamma"), QString());
    store->upsertMailFolder(QStringLiteral("a"), QStringLiteral("alpha"), QString());
    store->upsertMailFolder(QStringLiteral("b"), QStringLiteral("Beta"), QString());
    exec("UPDATE mail_folders SET missing_since = 1700000000 WHERE folder_id = 'b'");
    store->renameMailFolder(QStringLiteral("g"), QStringLiteral("Gamma"));

    const QList<MailFolder> folders = store->mailFolders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders.at(0).displayName, QStringLiteral("alpha"));
    EXPECT_EQ(folders.at(1), (MailFolder{QStringLiteral("b"), QStringLiteral("Beta"), QString(), false,
                                         QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)}));
    EXPECT_EQ(folders.at(2).displayName, QStringLiteral("Gamma"));

    addEmail(QStringLiteral("i1"));
    addEmail(QStringLiteral("i2"), QStringLiteral("inbox"));
    addEmail(QStringLiteral("a1"), QStringLiteral("folder:a"));
    addEmail(QStringLiteral("blocked"), QStringLiteral("folder:a"));
    exec("UPDATE emails SET from_email = 'Spam@Example.ORG' WHERE item_id = 'blocked'");
    exec("INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");

    const QHash<QString, qint64> expected{{QStringLiteral("inbox"), 2}, {QStringLiteral("folder:a"), 1}};
    EXPECT_EQ(store->folderEmailCounts(), expected);
    EXPECT_EQ(store->emailCount(QStringLiteral("folder:a")), 2);
    EXPECT_EQ(store->emailCount(QStringLiteral("inbox")), 2);
    EXPECT_EQ(store->emailCount(QStringLiteral("folder:none")), 0);
}

TEST_F(MailFolderMirrorTest, DemoMovesBindAtMost500IdentifiersPerStatement)
{
    QStringList ids;
    exec("BEGIN");
    for (int i = 0; i < 1001; ++i) {
        ids << QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
        addEmail(ids.last());
    }
    exec("COMMIT");

    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->setEmailFolderForDemo(ids, QStringLiteral("folder:archive"));
    EXPECT_EQ(log.countContaining(QStringLiteral("UPDATE emails SET folder")), 3);
    EXPECT_EQ(store->emailCount(QStringLiteral("folder:archive")), 1001);
    store->setEmailFolderForDemo({}, QStringLiteral("inbox"));
    EXPECT_EQ(log.countContaining(QStringLiteral("UPDATE emails SET folder")), 3);
}

} // namespace
