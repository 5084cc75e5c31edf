#include "TaskStoreFixture.h"

#include "store/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class TaskCommentsAttachmentsTest : public TaskStoreTest
{
protected:
    void SetUp() override
    {
        TaskStoreTest::SetUp();
        QDir(store->attachmentFiles().rootDirectory).removeRecursively();
    }

    // Writes a stored copy below the attachment folder.
    QString writeCopy(const QString &relPath)
    {
        const QString file = store->attachmentFiles().rootDirectory + "/" + relPath;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("content");
        return file;
    }

    bool copyExists(const QString &relPath)
    {
        return QFile::exists(store->attachmentFiles().rootDirectory + "/" + relPath);
    }

    static EmailStore::NewAttachment copy(const QString &relPath, std::optional<QString> todoId,
                                          std::optional<QString> eventId = std::nullopt)
    {
        EmailStore::NewAttachment attachment;
        attachment.todoId = std::move(todoId);
        attachment.eventId = std::move(eventId);
        attachment.filename = relPath.section('/', -1);
        attachment.relPath = relPath;
        return attachment;
    }

    std::string queued() { return rows("SELECT rel_path FROM attachment_file_gc ORDER BY rel_path"); }

    static EmailStore::TodoFeedbackRecord commentFeedback(const QString &emailId)
    {
        EmailStore::TodoFeedbackRecord feedback;
        feedback.emailId = emailId;
        feedback.fromEmail = "Ann@Example.org";
        feedback.event = TodoFeedbackEvent::commentAdded;
        return feedback;
    }
};

TEST_F(TaskCommentsAttachmentsTest, CommentsFollowTheMessagesCurrentIdAndLeaveAFeedbackRow)
{
    addEmail("new-id");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) "
         "VALUES ('old-id', 'new-id', 0)");
    addTodo("t", "new-id");

    EXPECT_EQ(store->addComment("old-id", QStringLiteral("t"), "Call back", commentFeedback("old-id")), "new-id");
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(store->addComment("", std::nullopt, "Loose note", commentFeedback("")), "");
    EXPECT_EQ(rows("SELECT COALESCE(todo_id, 'NULL'), email_id, event FROM todo_feedback ORDER BY id"),
              "t|new-id|comment_added / NULL||comment_added");

    const QList<TodoComment> comments = store->comments("old-id");
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0].emailId, "new-id");
    EXPECT_EQ(comments[0].todoId, "t");
    EXPECT_EQ(comments[0].text, "Call back");
    EXPECT_EQ(comments[0].createdAt, defaultNow());
    ASSERT_EQ(store->comments("").size(), 1);
    EXPECT_EQ(store->comments("")[0].text, "Loose note");

    store->updateComment(comments[0].id, "Called");
    store->deleteComment(store->comments("")[0].id);
    EXPECT_EQ(rows("SELECT text FROM comments"), "Called");
}

TEST_F(TaskCommentsAttachmentsTest, CommentsOnAnUnknownMessageAreRefusedAndNothingIsWritten)
{
    EXPECT_EQ(storeErrorOf([&] { store->addComment("nowhere", std::nullopt, "x", commentFeedback("nowhere")); }),
              "the message no longer exists");
    EXPECT_EQ(storeErrorOf([&] { store->comments("nowhere"); }), "the message no longer exists");
    EXPECT_EQ(count("comments"), 0);
    EXPECT_EQ(count("todo_feedback"), 0);
}

TEST_F(TaskCommentsAttachmentsTest, UnsafeCopyPathsAndMissingTasksAreRefusedWithoutWriting)
{
    addTodo("t", "");
    for (const char *path : {"", "single.pdf", "a/../b.pdf", "a//b.pdf", "/abs/b.pdf", "./a/b.pdf", "a/.."}) {
        EXPECT_EQ(storeErrorOf([&] { store->insertAttachment(copy(path, QStringLiteral("t"))); }),
                  "invalid stored attachment path")
            << path;
        EXPECT_EQ(storeErrorOf([&] { store->enqueueAttachmentFileForCleanup(path); }),
                  "invalid stored attachment path")
            << path;
    }
    EmailStore::NewAttachment withoutPath = copy("c/x.pdf", QStringLiteral("t"));
    withoutPath.relPath.reset();
    EXPECT_EQ(storeErrorOf([&] { store->insertAttachment(withoutPath); }), "invalid stored attachment path");
    EXPECT_EQ(storeErrorOf([&] { store->insertAttachment(copy("c/x.pdf", QStringLiteral("gone"))); }),
              "the task no longer exists");
    EXPECT_EQ(count("attachments"), 0);
    EXPECT_EQ(count("attachment_file_gc"), 0);
    EXPECT_EQ(value("SELECT user_modified FROM todos"), "0");
}

TEST_F(TaskCommentsAttachmentsTest, AttachingToATaskMakesItTheUsersAndToAnEventTouchesNoTask)
{
    addTodo("t", "");
    addTodo("u", "");
    EmailStore::NewAttachment link;
    link.eventId = "ex:E1";
    link.kind = AttachmentKind::link;
    link.filename = "notes.txt";
    link.bookmark = QByteArray("\x01\x02", 2);
    link.lastPath = "/home/ann/notes.txt";
    const QString linkId = store->insertAttachment(link);
    EXPECT_EQ(rows("SELECT id, user_modified FROM todos ORDER BY id"), "t|0 / u|0");

    EmailStore::NewAttachment mailCopy = copy("c1/report.pdf", QStringLiteral("t"));
    mailCopy.contentType = "application/pdf";
    mailCopy.size = 2048;
    mailCopy.origin = AttachmentOrigin::mail;
    const QString copyId = store->insertAttachment(mailCopy);
    EXPECT_EQ(rows("SELECT id, user_modified FROM todos ORDER BY id"), "t|1 / u|0");
    EXPECT_EQ(copyId.size(), 36);

    const QList<AttachmentItem> ofTask = store->attachmentsForTodo("t");
    ASSERT_EQ(ofTask.size(), 1);
    EXPECT_EQ(ofTask[0], (AttachmentItem{copyId, "t", std::nullopt, AttachmentKind::copy, "report.pdf",
                                         "application/pdf", 2048, "c1/report.pdf", std::nullopt, std::nullopt,
                                         defaultNow(), AttachmentOrigin::mail}));
    const QList<AttachmentItem> ofEvent = store->attachmentsForEvent("ex:E1");
    ASSERT_EQ(ofEvent.size(), 1);
    EXPECT_EQ(ofEvent[0].id, linkId);
    EXPECT_EQ(ofEvent[0].kind, AttachmentKind::link);
    EXPECT_EQ(ofEvent[0].bookmark, QByteArray("\x01\x02", 2));

    store->updateAttachmentBookmark(linkId, QByteArray("new"), "/home/ann/moved.txt");
    EXPECT_EQ(store->attachmentsForEvent("ex:E1")[0].lastPath, "/home/ann/moved.txt");
    EXPECT_EQ(store->attachmentCountsByTodo(), (QHash<QString, qint64>{{"t", 1}}));
}

TEST_F(TaskCommentsAttachmentsTest, OddStoredKindsAndOriginsReadAsLinkAndUser)
{
    exec("INSERT INTO attachments (id, todo_id, kind, filename, size, created_at, origin) VALUES "
         "('a', 't', 'Copy', 'a.pdf', 12.9, 1, 'Mail'), ('b', 't', 'copy', 'b.pdf', 'big', 2, 'mail')");
    const QList<AttachmentItem> items = store->attachmentsForTodo("t");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].kind, AttachmentKind::link);
    EXPECT_EQ(items[0].origin, AttachmentOrigin::user);
    EXPECT_EQ(items[0].size, 12);
    EXPECT_EQ(items[1].kind, AttachmentKind::copy);
    EXPECT_EQ(items[1].origin, AttachmentOrigin::mail);
    EXPECT_FALSE(items[1].size);
}

TEST_F(TaskCommentsAttachmentsTest, DeletingACopyQueuesItsFileUntilTheDrainRemovesIt)
{
    addTodo("t", "");
    writeCopy("c1/report.pdf");
    const QString id = store->insertAttachment(copy("c1/report.pdf", QStringLiteral("t")));

    store->deleteAttachment(id);
    EXPECT_EQ(count("attachments"), 0);
    EXPECT_EQ(queued(), "c1/report.pdf");
    EXPECT_TRUE(copyExists("c1/report.pdf"));

    store->drainAttachmentFileGarbage();
    EXPECT_EQ(count("attachment_file_gc"), 0);
    EXPECT_FALSE(QFileInfo::exists(store->attachmentFiles().rootDirectory + "/c1"));
}

TEST_F(TaskCommentsAttachmentsTest, ASharedCopyOutlivesEveryRowButTheLast)
{
    addTodo("t", "");
    addTodo("u", "");
    writeCopy("c1/shared.pdf");
    const QString first = store->insertAttachment(copy("c1/shared.pdf", QStringLiteral("t")));
    const QString second = store->insertAttachment(copy("c1/shared.pdf", QStringLiteral("u")));

    store->deleteAttachment(first);
    EXPECT_EQ(queued(), "");
    store->drainAttachmentFileGarbage();
    EXPECT_TRUE(copyExists("c1/shared.pdf"));

    store->deleteAttachment(second);
    EXPECT_EQ(queued(), "c1/shared.pdf");
    store->drainAttachmentFileGarbage();
    EXPECT_FALSE(copyExists("c1/shared.pdf"));
}

TEST_F(TaskCommentsAttachmentsTest, AnEventPurgeQueuesASharedPathOnceAndNoLinks)
{
    store->insertAttachment(copy("c1/a.pdf", std::nullopt, QStringLiteral("ex:E1")));
    store->insertAttachment(copy("c1/a.pdf", std::nullopt, QStringLiteral("ex:E1")));
    EmailStore::NewAttachment link;
    link.eventId = "ex:E1";
    link.kind = AttachmentKind::link;
    link.filename = "mine.txt";
    store->insertAttachment(link);
    store->insertAttachment(copy("c2/b.pdf", std::nullopt, QStringLiteral("ex:E2")));

    store->deleteEventAttachments("ex:E1");
    EXPECT_EQ(queued(), "c1/a.pdf");
    EXPECT_EQ(rows("SELECT event_id FROM attachments"), "ex:E2");
}

TEST_F(TaskCommentsAttachmentsTest, AFailedPurgeLeavesRowsAndQueueAsTheyWere)
{
    store->insertAttachment(copy("c1/a.pdf", std::nullopt, QStringLiteral("ex:E1")));
    store->insertAttachment(copy("c2/b.pdf", std::nullopt, QStringLiteral("ex:E1")));
    exec("CREATE TRIGGER fail_queue AFTER INSERT ON attachment_file_gc WHEN NEW.rel_path = 'c2/b.pdf' "
         "BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
    const std::string error = storeErrorOf([&] { store->deleteEventAttachments("ex:E1"); });
    exec("DROP TRIGGER fail_queue");
    EXPECT_EQ(error, "queue refused");
    EXPECT_EQ(count("attachments"), 2);
    EXPECT_EQ(queued(), "");
}

TEST_F(TaskCommentsAttachmentsTest, AttachingAQueuedPathAgainTakesItOutOfTheQueue)
{
    addTodo("t", "");
    writeCopy("c1/again.pdf");
    store->enqueueAttachmentFileForCleanup("c1/again.pdf");
    store->enqueueAttachmentFileForCleanup("c1/again.pdf");
    EXPECT_EQ(queued(), "c1/again.pdf");
    store->insertAttachment(copy("c1/again.pdf", QStringLiteral("t")));
    EXPECT_EQ(queued(), "");
    store->drainAttachmentFileGarbage();
    EXPECT_TRUE(copyExists("c1/again.pdf"));
}

TEST_F(TaskCommentsAttachmentsTest, TheDrainTriesEveryFileAndKeepsTheFailuresQueued)
{
    QStringList removed;
    EmailStore failing(path("mail.sqlite"), false,
                       [&removed](const QString &relPath) {
                           if (relPath == u"c2/locked.pdf")
                               throw FileSystemError(QStringLiteral("remove"), relPath,
                                                     QStringLiteral("Permission denied"));
                           removed << relPath;
                       },
                       clock);
    exec("INSERT INTO attachment_file_gc (rel_path, queued_at) VALUES ('c3/in-use.pdf', 1), ('c2/locked.pdf', 2), "
         "('../escape/x.pdf', 3), ('c1/ok.pdf', 4), (x'35', 5);"
         "INSERT INTO attachments (id, kind, filename, rel_path) VALUES ('a', 'copy', 'in-use.pdf', 'c3/in-use.pdf')");

    QStringList failures;
    try {
        failing.drainAttachmentFileGarbage();
        ADD_FAILURE() << "the drain reported no failure";
    } catch (const AttachmentFileCleanupError &error) {
        failures = error.failures();
    }
    const QString locked = FileSystemError("remove", "c2/locked.pdf", QStringLiteral("Permission denied"))
                               .localizedDescription();
    EXPECT_EQ(failures, QStringList({"c2/locked.pdf: " + locked, "../escape/x.pdf: invalid stored attachment path"}));
    EXPECT_EQ(removed, QStringList({"c1/ok.pdf"}));
    // The copy still named by a row leaves the queue without being removed.
    EXPECT_EQ(rows("SELECT rel_path FROM attachment_file_gc ORDER BY queued_at"),
              "c2/locked.pdf / ../escape/x.pdf / 5");

    store->clearAttachmentFileGarbageAfterRemovingAllFiles();
    EXPECT_EQ(count("attachment_file_gc"), 0);
}

TEST_F(TaskCommentsAttachmentsTest, FileNameSearchTakesWildcardsLiterallyAndListsNewestFirst)
{
    for (const char *name : {"50%_off.pdf", "50% off.pdf", "500_off.pdf", "a\\b.txt", "plain.txt"}) {
        EmailStore::NewAttachment link;
        link.eventId = "e";
        link.kind = AttachmentKind::link;
        link.filename = name;
        store->insertAttachment(link);
        clock->advance(std::chrono::seconds(1));
    }
    const auto names = [&](const QString &text, qint64 limit) {
        QStringList found;
        for (const AttachmentItem &item : store->attachmentsMatching(text, limit))
            found << item.filename;
        return found;
    };
    EXPECT_EQ(names("%_", 10), QStringList({"50%_off.pdf"}));
    EXPECT_EQ(names("A\\B", 10), QStringList({"a\\b.txt"}));
    EXPECT_EQ(names("", 3), QStringList({"plain.txt", "a\\b.txt", "500_off.pdf"}));
}

} // namespace
