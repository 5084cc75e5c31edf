#include "MailAttachmentFixture.h"

#include "EmailStoreTestAccess.h"

#include "domain/UuidText.h"

#include <gtest/gtest.h>

namespace {

class MailAttachmentFoldersTest : public MailAttachmentTest
{
protected:
    // "name@position" per listed folder.
    std::string folderList()
    {
        QStringList texts;
        for (const MailAttachmentFolder &folder : store->mailAttachmentFolders())
            texts << QStringLiteral("%1@%2#%3").arg(folder.name).arg(folder.position).arg(folder.attachmentCount);
        return texts.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(MailAttachmentFoldersTest, FoldersAreCreatedTrimmedAfterTheLastPosition)
{
    EXPECT_EQ(storeErrorOf([&] { store->createMailAttachmentFolder(QStringLiteral(" \n\t ")); }),
              "folder name cannot be empty");
    EXPECT_EQ(count(QStringLiteral("mail_attachment_folders")), 0);

    const MailAttachmentFolder first = store->createMailAttachmentFolder(QStringLiteral("  Invoices  "));
    EXPECT_EQ(first.name, QStringLiteral("Invoices"));
    EXPECT_EQ(first.position, 0);
    EXPECT_EQ(first.attachmentCount, 0);
    EXPECT_TRUE(UuidText::read(first.id).has_value());
    const MailAttachmentFolder second = store->createMailAttachmentFolder(QStringLiteral("Invoices"));
    EXPECT_EQ(second.position, 1);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(value(QStringLiteral("SELECT created_at = updated_at AND created_at = %1 FROM mail_attachment_folders "
                                   "WHERE id = ?")
                        .arg(secs(defaultNow())),
                    {second.id}),
              QStringLiteral("1"));

    store->deleteMailAttachmentFolder(first.id);
    EXPECT_EQ(store->createMailAttachmentFolder(QStringLiteral("Contracts")).position, 2);
    EXPECT_EQ(folderList(), "Invoices@1#0 Contracts@2#0");
}

TEST_F(MailAttachmentFoldersTest, FoldersAreListedByPositionThenNameThenIdentifier)
{
    exec(QStringLiteral("INSERT INTO mail_attachment_folders (id, name, position) VALUES "
                        "('f3', 'beta', 1), ('f2', 'Alpha', 1), ('f1', 'zeta', 0), ('f4', 'alpha', 1), "
                        "('f5', 'odd', 2.9), ('f6', 'text', 'x')"));
    EXPECT_EQ(folderList(), "zeta@0#0 Alpha@1#0 alpha@1#0 beta@1#0 odd@2#0 text@0#0");
}

TEST_F(MailAttachmentFoldersTest, RenamingTrimsAndIgnoresUnknownFolders)
{
    const MailAttachmentFolder folder = store->createMailAttachmentFolder(QStringLiteral("Old"));
    clock->advance(std::chrono::minutes(5));
    store->renameMailAttachmentFolder(folder.id, QStringLiteral("  New\n"));
    EXPECT_EQ(folderList(), "New@0#0");
    EXPECT_EQ(value(QStringLiteral("SELECT updated_at = %1 FROM mail_attachment_folders").arg(secs(clock->now()))),
              QStringLiteral("1"));
    EXPECT_EQ(storeErrorOf([&] { store->renameMailAttachmentFolder(folder.id, QStringLiteral("   ")); }),
              "folder name cannot be empty");
    EXPECT_EQ(storeErrorOf([&] { store->renameMailAttachmentFolder(QStringLiteral("unknown"), QStringLiteral("X")); }),
              "(no error)");
    EXPECT_EQ(folderList(), "New@0#0");
}

TEST_F(MailAttachmentFoldersTest, DeletingAFolderUnfilesItsAttachments)
{
    addMessage(QStringLiteral("m1"));
    index(QStringLiteral("m1"), {file(QStringLiteral("a1"), QStringLiteral("a.pdf")),
                                 file(QStringLiteral("a2"), QStringLiteral("b.pdf"))});
    const MailAttachmentFolder kept = store->createMailAttachmentFolder(QStringLiteral("Kept"));
    const MailAttachmentFolder doomed = store->createMailAttachmentFolder(QStringLiteral("Doomed"));
    store->assignMailAttachments({QStringLiteral("a1")}, doomed.id);
    store->assignMailAttachments({QStringLiteral("a2")}, kept.id);
    EXPECT_EQ(store->mailAttachmentScopeCounts(defaultNow(), 0).unfiled, 0);

    store->deleteMailAttachmentFolder(doomed.id);
    store->deleteMailAttachmentFolder(QStringLiteral("unknown"));

    EXPECT_EQ(attachmentRows(), "a1|- a2|" + kept.id.toStdString());
    EXPECT_EQ(store->mailAttachmentScopeCounts(defaultNow(), 0).unfiled, 1);
    EXPECT_EQ(folderList(), "Kept@0#1");
}

TEST_F(MailAttachmentFoldersTest, FilingIsAllOrNothing)
{
    addMessage(QStringLiteral("m1"));
    index(QStringLiteral("m1"), {file(QStringLiteral("a1"), QStringLiteral("a.pdf")),
                                 file(QStringLiteral("a2"), QStringLiteral("b.pdf"))});
    const MailAttachmentFolder folder = store->createMailAttachmentFolder(QStringLiteral("Reports"));
    const MailAttachmentFolder gone = store->createMailAttachmentFolder(QStringLiteral("Gone"));
    store->deleteMailAttachmentFolder(gone.id);
    const std::string filed = folder.id.toStdString();

    struct Case
    {
        const char *name;
        QStringList ids;
        std::optional<QString> folderId;
        const char *error;
        std::string rowsAfter;
    };
    const Case cases[] = {
        {"one attachment vanished", {QStringLiteral("a1"), QStringLiteral("vanished")}, folder.id,
         "one or more attachments changed; reload and try again", "a1|- a2|-"},
        {"the folder was deleted", {QStringLiteral("a1")}, gone.id, "the attachment folder no longer exists",
         "a1|- a2|-"},
        {"a repeated identifier counts once", {QStringLiteral("a1"), QStringLiteral("a1"), QStringLiteral("a2")},
         folder.id, "(no error)", "a1|" + filed + " a2|" + filed},
        {"without a folder the files leave every folder", {QStringLiteral("a2")}, std::nullopt, "(no error)",
         "a1|" + filed + " a2|-"},
        {"an empty list does nothing", {}, gone.id, "(no error)", "a1|" + filed + " a2|-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storeErrorOf([&] { store->assignMailAttachments(c.ids, c.folderId); }), c.error);
        EXPECT_EQ(attachmentRows(), c.rowsAfter);
    }
}

TEST_F(MailAttachmentFoldersTest, FilingCountsAndWritesFiveHundredIdentifiersPerStatement)
{
    addMessage(QStringLiteral("m1"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                        "INSERT INTO mail_attachments (id, email_id, name) SELECT printf('x%04d', i), 'm1', 'f' FROM n"));
    QStringList ids;
    for (int i = 1; i <= 1001; ++i)
        ids << QStringLiteral("x%1").arg(i, 4, 10, QLatin1Char('0'));
    const MailAttachmentFolder folder = store->createMailAttachmentFolder(QStringLiteral("All"));

    StatementLog log(EmailStoreTestAccess::connection(*store));
    store->assignMailAttachments(ids, folder.id);
    EXPECT_EQ(log.countContaining(QStringLiteral("SELECT COUNT(*) AS found")), 3);
    EXPECT_EQ(log.countContaining(QStringLiteral("UPDATE mail_attachments")), 3);
    EXPECT_EQ(count(QStringLiteral("mail_attachments"), QStringLiteral("local_folder_id = '%1'").arg(folder.id)), 1001);
}

TEST_F(MailAttachmentFoldersTest, FolderCountsShowOnlyVisibleAttachments)
{
    addMessage(QStringLiteral("visible"));
    addMessage(QStringLiteral("blocked"), 1, QStringLiteral("spam@example.org"));
    addMessage(QStringLiteral("stale"));
    blockSender(QStringLiteral("spam@example.org"));
    index(QStringLiteral("visible"), {file(QStringLiteral("v1"), QStringLiteral("a.pdf"))});
    index(QStringLiteral("blocked"), {file(QStringLiteral("b1"), QStringLiteral("a.pdf"))});
    index(QStringLiteral("stale"), {file(QStringLiteral("s1"), QStringLiteral("a.pdf"))});
    exec(QStringLiteral("UPDATE emails SET change_key = 'ck2' WHERE item_id = 'stale'"));
    const MailAttachmentFolder shown = store->createMailAttachmentFolder(QStringLiteral("Shown"));
    const MailAttachmentFolder blocked = store->createMailAttachmentFolder(QStringLiteral("Blocked"));
    const MailAttachmentFolder stale = store->createMailAttachmentFolder(QStringLiteral("Stale"));
    // Hidden attachments may still be filed.
    store->assignMailAttachments({QStringLiteral("v1")}, shown.id);
    store->assignMailAttachments({QStringLiteral("b1")}, blocked.id);
    store->assignMailAttachments({QStringLiteral("s1")}, stale.id);

    EXPECT_EQ(folderList(), "Shown@0#1 Blocked@1#0 Stale@2#0");
}

} // namespace
