#include "MailAttachmentFixture.h"

#include "EmailStoreTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Filters = MailAttachmentFilters;

class MailAttachmentIndexTest : public MailAttachmentTest
{
};

TEST_F(MailAttachmentIndexTest, ReconciliationStoresOnlyTheRevisionTheListWasFetchedFor)
{
    struct Case
    {
        const char *emailId;
        std::optional<QString> expectedChangeKey;
        bool stored;
        const char *rowsAfter;
    };
    const Case cases[] = {
        {"m1", QStringLiteral("ck0"), false, "a1|F1"}, // fetched before the message changed
        {"gone", std::nullopt, false, "a1|F1"},        // the message vanished meanwhile
        {"m1", QStringLiteral("ck1"), true, "a2|-"},
        {"m1", std::nullopt, true, "a2|-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.emailId) + " " + c.expectedChangeKey.value_or(QStringLiteral("(none)")).toStdString());
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM mail_attachments; DELETE FROM mail_attachment_index"));
        addMessage(QStringLiteral("m1"));
        index(QStringLiteral("m1"), {file(QStringLiteral("a1"), QStringLiteral("old.pdf"))});
        fileInto(QStringLiteral("a1"), QStringLiteral("F1"));

        EXPECT_EQ(EmailStoreTestAccess::reconcileMailAttachments(*store, QString::fromUtf8(c.emailId),
                                                                 {file(QStringLiteral("a2"), QStringLiteral("new.pdf"))},
                                                                 c.expectedChangeKey),
                  c.stored);
        EXPECT_EQ(attachmentRows(), c.rowsAfter);
        EXPECT_EQ(rows(QStringLiteral("SELECT email_id, change_key FROM mail_attachment_index")), "m1|ck1");
    }
}

TEST_F(MailAttachmentIndexTest, MessageWithoutAttachmentsLosesRowsFoldersAndCheckpoint)
{
    addMessage(QStringLiteral("m1"));
    addMessage(QStringLiteral("m2"));
    index(QStringLiteral("m1"), {file(QStringLiteral("a1"), QStringLiteral("a.pdf")),
                                 file(QStringLiteral("a2"), QStringLiteral("b.pdf"))});
    index(QStringLiteral("m2"), {file(QStringLiteral("b1"), QStringLiteral("c.pdf"))});
    fileInto(QStringLiteral("a1"), QStringLiteral("F1"));

    exec(QStringLiteral("UPDATE emails SET has_attachments = 0 WHERE item_id = 'm1'"));
    index(QStringLiteral("m1"), {file(QStringLiteral("a3"), QStringLiteral("d.pdf"))});

    EXPECT_EQ(attachmentRows(), "b1|-");
    EXPECT_EQ(rows(QStringLiteral("SELECT email_id FROM mail_attachment_index")), "m2");
}

TEST_F(MailAttachmentIndexTest, FolderFollowsAnAttachmentWhoseIdentifierChangedOnlyWhenUnambiguous)
{
    struct Case
    {
        const char *name;
        QList<EWSAttachmentInfo> stored;
        QStringList storedFolders;
        QList<EWSAttachmentInfo> incoming;
        const char *rowsAfter;
    };
    const auto item = [](const QString &id, const QString &name) {
        return EWSAttachmentInfo{id, name, QStringLiteral("application/pdf"), false, 100};
    };
    const Case cases[] = {
        {"same file under a new identifier",
         {file(QStringLiteral("o1"), QStringLiteral("Report.pdf"), 100, QStringLiteral("application/pdf"))},
         {QStringLiteral("F1")},
         {file(QStringLiteral("n1"), QStringLiteral(" report.PDF\n"), 100,
               QStringLiteral("Application/PDF; name=\"report.pdf\""))},
         "n1|F1"},
        {"two identical copies on both sides",
         {file(QStringLiteral("o1"), QStringLiteral("x.pdf")), file(QStringLiteral("o2"), QStringLiteral("x.pdf"))},
         {QStringLiteral("F1"), QStringLiteral("F2")},
         {file(QStringLiteral("n1"), QStringLiteral("x.pdf")), file(QStringLiteral("n2"), QStringLiteral("x.pdf"))},
         "n1|- n2|-"},
        {"one stored copy, two incoming",
         {file(QStringLiteral("o1"), QStringLiteral("x.pdf"))},
         {QStringLiteral("F1")},
         {file(QStringLiteral("n1"), QStringLiteral("x.pdf")), file(QStringLiteral("n2"), QStringLiteral("x.pdf"))},
         "n1|- n2|-"},
        {"another size",
         {file(QStringLiteral("o1"), QStringLiteral("x.pdf"), 100)},
         {QStringLiteral("F1")},
         {file(QStringLiteral("n1"), QStringLiteral("x.pdf"), 101)},
         "n1|-"},
        {"an attached item is not the file",
         {file(QStringLiteral("o1"), QStringLiteral("x.pdf"))},
         {QStringLiteral("F1")},
         {item(QStringLiteral("n1"), QStringLiteral("x.pdf"))},
         "n1|-"},
        {"a kept identifier keeps its own folder",
         {file(QStringLiteral("a1"), QStringLiteral("x.pdf")), file(QStringLiteral("b1"), QStringLiteral("y.pdf"))},
         {QStringLiteral("F1"), QStringLiteral("F2")},
         {file(QStringLiteral("a1"), QStringLiteral("y.pdf"))},
         "a1|F1"},
        {"an unfiled kept identifier takes the inherited folder",
         {file(QStringLiteral("a1"), QStringLiteral("x.pdf")), file(QStringLiteral("b1"), QStringLiteral("y.pdf"))},
         {QString(), QStringLiteral("F2")},
         {file(QStringLiteral("a1"), QStringLiteral("y.pdf"))},
         "a1|F2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM mail_attachments; DELETE FROM mail_attachment_index"));
        addMessage(QStringLiteral("m1"));
        index(QStringLiteral("m1"), c.stored);
        for (qsizetype i = 0; i < c.stored.size(); ++i) {
            if (!c.storedFolders[i].isEmpty())
                fileInto(c.stored[i].id, c.storedFolders[i]);
        }
        index(QStringLiteral("m1"), c.incoming);
        EXPECT_EQ(attachmentRows(), c.rowsAfter);
    }
}

TEST_F(MailAttachmentIndexTest, BackfillQueueAndCoverageFollowTheMessagesChangeKey)
{
    addMessage(QStringLiteral("newer"), 1);
    addMessage(QStringLiteral("older"), 3);
    addMessage(QStringLiteral("none"), 2);
    exec(QStringLiteral("UPDATE emails SET has_attachments = 0 WHERE item_id = 'none'"));
    addMessage(QStringLiteral("blocked"), 2, QStringLiteral("Spam@Example.org"));
    blockSender(QStringLiteral("spam@example.org"));

    const auto candidates = [this](qint64 limit) {
        QStringList texts;
        for (const EmailStore::MailAttachmentBackfillCandidate &candidate :
             store->mailAttachmentBackfillCandidates(limit))
            texts << candidate.itemId + QLatin1Char(':') + candidate.expectedChangeKey;
        return texts.join(QLatin1Char(' ')).toStdString();
    };

    EXPECT_EQ(candidates(10), "newer:ck1 older:ck1");
    EXPECT_EQ(candidates(1), "newer:ck1");
    EXPECT_EQ(candidates(0), "");
    EXPECT_EQ(store->remainingMailAttachmentBackfillCount(), 2);
    EXPECT_EQ(store->mailAttachmentCoverage(), (MailAttachmentCoverage{0, 2}));

    index(QStringLiteral("older"), {file(QStringLiteral("a1"), QStringLiteral("a.pdf"))});
    EXPECT_EQ(candidates(10), "newer:ck1");
    EXPECT_EQ(store->remainingMailAttachmentBackfillCount(), 1);
    EXPECT_EQ(store->mailAttachmentCoverage(), (MailAttachmentCoverage{1, 2}));
    EXPECT_EQ(idsOf(store->mailAttachments({}, 10)), "a1");

    // A server change makes the stored list stale until it is fetched again.
    exec(QStringLiteral("UPDATE emails SET change_key = 'ck2' WHERE item_id = 'older'"));
    EXPECT_EQ(candidates(10), "newer:ck1 older:ck2");
    EXPECT_EQ(store->mailAttachmentCoverage(), (MailAttachmentCoverage{0, 2}));
    EXPECT_EQ(idsOf(store->mailAttachments({}, 10)), "");
    EXPECT_TRUE(store->mailAttachmentPage({}, 10).items.isEmpty());
}

TEST_F(MailAttachmentIndexTest, HiddenAttachmentsAppearInNoReaderAndNoCount)
{
    addMessage(QStringLiteral("visible"), 1);
    addMessage(QStringLiteral("blocked"), 1, QStringLiteral("spam@example.org"));
    addMessage(QStringLiteral("stale"), 1);
    blockSender(QStringLiteral("spam@example.org"));
    index(QStringLiteral("visible"), {file(QStringLiteral("v1"), QStringLiteral("report.pdf")),
                                      EWSAttachmentInfo{QStringLiteral("i1"), QStringLiteral("report.pdf"),
                                                        QStringLiteral("application/pdf"), false, 100}});
    index(QStringLiteral("blocked"), {file(QStringLiteral("b1"), QStringLiteral("report.pdf"))});
    index(QStringLiteral("stale"), {file(QStringLiteral("s1"), QStringLiteral("report.pdf"))});
    exec(QStringLiteral("UPDATE emails SET change_key = 'ck2' WHERE item_id = 'stale'"));
    // Rows left behind by a message that is gone.
    exec(QStringLiteral("INSERT INTO mail_attachments (id, email_id, name) VALUES ('g1', 'gone', 'report.pdf'); "
                        "INSERT INTO mail_attachment_index VALUES ('gone', '', 0)"));
    const MailAttachmentFolder folder = store->createMailAttachmentFolder(QStringLiteral("Reports"));
    store->assignMailAttachments({QStringLiteral("v1"), QStringLiteral("i1"), QStringLiteral("b1"),
                                  QStringLiteral("s1"), QStringLiteral("g1")},
                                 folder.id);

    EXPECT_EQ(idsOf(store->mailAttachments({}, 10)), "v1");
    EXPECT_EQ(idsOf(store->mailAttachmentPage({}, 10).items), "v1");
    EXPECT_EQ(store->mailAttachmentScopeCounts(defaultNow().addDays(-30), 0), (MailAttachmentScopeCounts{1, 1, 1, 0}));
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("none"), QStringLiteral("visible"), 10)), "v1");
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("none"), QStringLiteral("blocked"), 10)), "");
    EXPECT_EQ(idsOf(store->mailAttachmentHistory(QStringLiteral("report.pdf"), defaultNow(), QStringLiteral("none"), 10)),
              "v1");
    EXPECT_EQ(store->mailAttachmentFolders(), (QList<MailAttachmentFolder>{{folder.id, QStringLiteral("Reports"), 0, 1}}));
}

TEST_F(MailAttachmentIndexTest, SearchListAppliesEachFilter)
{
    addMessage(QStringLiteral("m1"), 1, QStringLiteral("ann@example.org"));
    exec(QStringLiteral("UPDATE emails SET from_name = 'Ann Smith' WHERE item_id = 'm1'"));
    addMessage(QStringLiteral("m2"), 5, QStringLiteral("bob@example.org"));
    exec(QStringLiteral("UPDATE emails SET from_name = 'Bob' WHERE item_id = 'm2'"));
    index(QStringLiteral("m1"), {file(QStringLiteral("a1"), QStringLiteral("100%_plan.pdf"), 2000),
                                 file(QStringLiteral("a2"), QStringLiteral("budget.xlsx"), 50, QString())});
    index(QStringLiteral("m2"), {file(QStringLiteral("b1"), QStringLiteral("100 plan.pdf"), 10),
                                 file(QStringLiteral("b2"), QStringLiteral("BUDGET-2.xlsx"), std::nullopt, QString())});
    fileInto(QStringLiteral("a2"), QStringLiteral("F"));

    struct Case
    {
        const char *name;
        std::function<void(Filters &)> set;
        const char *expected;
    };
    const Case cases[] = {
        {"no filter", [](Filters &) {}, "a1 a2 b1 b2"},
        {"percent is literal", [](Filters &f) { f.filenameQuery = QStringLiteral("100%"); }, "a1"},
        {"underscore is literal", [](Filters &f) { f.filenameQuery = QStringLiteral("100%_"); }, "a1"},
        {"backslash is literal", [](Filters &f) { f.filenameQuery = QStringLiteral("\\"); }, ""},
        {"name trimmed, case ignored", [](Filters &f) { f.filenameQuery = QStringLiteral("  budget \n"); }, "a2 b2"},
        {"sender name", [](Filters &f) { f.senderQuery = QStringLiteral("smith"); }, "a1 a2"},
        {"sender address", [](Filters &f) { f.senderQuery = QStringLiteral("BOB@"); }, "b1 b2"},
        {"received after", [](Filters &f) { f.receivedAfter = defaultNow().addDays(-2); }, "a1 a2"},
        {"received before", [](Filters &f) { f.receivedBefore = defaultNow().addDays(-1); }, "b1 b2"},
        {"folder", [](Filters &f) { f.folderId = QStringLiteral("F"); }, "a2"},
        {"unfiled wins over a folder",
         [](Filters &f) {
             f.unfiledOnly = true;
             f.folderId = QStringLiteral("F");
         },
         "a1 b1 b2"},
        {"minimum size", [](Filters &f) { f.minSize = 50; }, "a1 a2"},
        {"kinds", [](Filters &f) { f.types = {MailAttachmentType::spreadsheet}; }, "a2 b2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Filters filters;
        c.set(filters);
        EXPECT_EQ(idsOf(store->mailAttachments(filters, 10)), c.expected);
    }
    EXPECT_EQ(idsOf(store->mailAttachments({}, 2)), "a1 a2");
    EXPECT_EQ(idsOf(store->mailAttachments({}, 0)), "");
}

TEST_F(MailAttachmentIndexTest, KindsFilterReadsPagesOnlyUntilTheLimitIsMet)
{
    addMessage(QStringLiteral("m1"));
    // 1,200 files of one message; only numbers 10, 20 and 700 are PDFs, so
    // the third PDF lies on the second page of 500.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                        "INSERT INTO mail_attachments (id, email_id, name, content_type, is_file, size) "
                        "SELECT printf('x%04d', i), 'm1', printf('f%04d.%s', i, "
                        "CASE WHEN i IN (10, 20, 700) THEN 'pdf' ELSE 'txt' END), '', 1, 1 FROM n; "
                        "INSERT INTO mail_attachment_index VALUES ('m1', 'ck1', 0)"));
    struct Case
    {
        qint64 limit;
        const char *expected;
        int pagesRead;
    };
    const Case cases[] = {
        {2, "x0010 x0020", 1},
        {3, "x0010 x0020 x0700", 2},
        {10, "x0010 x0020 x0700", 3}, // the short last page ends the search
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        Filters filters;
        filters.types = {MailAttachmentType::pdf};
        StatementLog log(EmailStoreTestAccess::connection(*store));
        EXPECT_EQ(idsOf(store->mailAttachments(filters, c.limit)), c.expected);
        EXPECT_EQ(log.countContaining(QStringLiteral("OFFSET")), c.pagesRead);
    }
}

TEST_F(MailAttachmentIndexTest, CopiesWithTheSameNameAndSizeFormOneStack)
{
    struct Case
    {
        const char *name;
        QString firstName;
        std::optional<qint64> firstSize;
        QString secondName;
        std::optional<qint64> secondSize;
        bool oneStack;
    };
    const Case cases[] = {
        {"blank and case ignored", QStringLiteral(" Report.PDF"), 100, QStringLiteral("report.pdf"), 100, true},
        {"another size", QStringLiteral("Report.PDF"), 100, QStringLiteral("report.pdf"), 200, false},
        {"both without size", QStringLiteral("a.pdf"), std::nullopt, QStringLiteral("a.pdf"), std::nullopt, true},
        {"no size is not size 0", QStringLiteral("a.pdf"), std::nullopt, QStringLiteral("a.pdf"), 0, false},
        {"canonically equivalent names", QStringLiteral("caf\u00e9.pdf"), 5, QStringLiteral("cafe\u0301.pdf"), 5,
         true},
        {"different names", QStringLiteral("a.pdf"), 5, QStringLiteral("b.pdf"), 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM emails; DELETE FROM mail_attachments; DELETE FROM mail_attachment_index"));
        addMessage(QStringLiteral("m1"), 1);
        addMessage(QStringLiteral("m2"), 2);
        index(QStringLiteral("m1"), {file(QStringLiteral("c1"), c.firstName, c.firstSize)});
        index(QStringLiteral("m2"), {file(QStringLiteral("c2"), c.secondName, c.secondSize)});

        const MailAttachmentPage page = store->mailAttachmentPage({}, 1);
        EXPECT_EQ(idsOf(page.items), c.oneStack ? "c1 c2" : "c1");
        EXPECT_EQ(page.canLoadMore, !c.oneStack);
    }
}

TEST_F(MailAttachmentIndexTest, PageHoldsWholeStacksUpToTheLimit)
{
    addMessage(QStringLiteral("m1"), 1);
    addMessage(QStringLiteral("m2"), 2);
    addMessage(QStringLiteral("m3"), 3);
    index(QStringLiteral("m1"), {file(QStringLiteral("s1"), QStringLiteral("minutes.pdf"))});
    index(QStringLiteral("m3"), {file(QStringLiteral("s2"), QStringLiteral("Minutes.pdf"))});
    index(QStringLiteral("m2"), {file(QStringLiteral("t1"), QStringLiteral("agenda.pdf"))});

    struct Case
    {
        qint64 limit;
        const char *expected;
        bool canLoadMore;
    };
    const Case cases[] = {
        {1, "s1 s2", true},
        {2, "s1 s2 t1", false},
        {0, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        const MailAttachmentPage page = store->mailAttachmentPage({}, c.limit);
        EXPECT_EQ(idsOf(page.items), c.expected);
        EXPECT_EQ(page.canLoadMore, c.canLoadMore);
    }
    EXPECT_EQ(idsOf(store->mailAttachmentPage({}, std::numeric_limits<qint64>::max()).items), "s1 s2 t1");
}

TEST_F(MailAttachmentIndexTest, PageFollowsTheChosenSort)
{
    addMessage(QStringLiteral("m1"), 1);
    addMessage(QStringLiteral("m2"), 3);
    addMessage(QStringLiteral("m3"), std::nullopt);
    index(QStringLiteral("m1"), {file(QStringLiteral("a"), QStringLiteral("file10.txt"), 10)});
    index(QStringLiteral("m2"), {file(QStringLiteral("b"), QStringLiteral("file2.txt"), std::nullopt)});
    index(QStringLiteral("m3"), {file(QStringLiteral("c"), QStringLiteral("Alpha.txt"), 5)});

    struct Case
    {
        FilesSort sort;
        const char *expected;
    };
    const Case cases[] = {
        {FilesSort::newest, "a b c"},
        {FilesSort::oldest, "b a c"}, // undated last
        {FilesSort::name, "c b a"},   // numbers by value, case ignored
        {FilesSort::size, "a c b"},   // no size counts as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.sort));
        Filters filters;
        filters.sort = c.sort;
        EXPECT_EQ(idsOf(store->mailAttachmentPage(filters, 10).items), c.expected);
    }
}

TEST_F(MailAttachmentIndexTest, PageKindsAreToldFromContentTypeThenExtension)
{
    addMessage(QStringLiteral("m1"));
    index(QStringLiteral("m1"), {file(QStringLiteral("k1"), QStringLiteral("scan.bin"), 1, QStringLiteral("image/png")),
                                 file(QStringLiteral("k2"), QStringLiteral("photo.JPG"), 2, QString()),
                                 file(QStringLiteral("k3"), QStringLiteral("x.png"), 3, QStringLiteral("application/pdf")),
                                 file(QStringLiteral("k4"), QStringLiteral("notes"), 4, QString())});
    struct Case
    {
        QSet<MailAttachmentType> types;
        const char *expected;
    };
    const Case cases[] = {
        {{MailAttachmentType::image}, "k2 k1"},
        {{MailAttachmentType::image, MailAttachmentType::pdf}, "k2 k1 k3"},
        {{MailAttachmentType::other}, "k4"},
        {{}, "k4 k2 k1 k3"},
    };
    for (const Case &c : cases) {
        Filters filters;
        filters.types = c.types;
        filters.sort = FilesSort::name;
        EXPECT_EQ(idsOf(store->mailAttachmentPage(filters, 10).items), c.expected);
    }
}

TEST(MailAttachmentTypeTest, DetectsTheKindFromTypeOrName)
{
    struct Case
    {
        const char *contentType;
        const char *filename;
        MailAttachmentType expected;
    };
    const Case cases[] = {
        {"application/pdf", "a.bin", MailAttachmentType::pdf},
        {"APPLICATION/PDF; name=a", "", MailAttachmentType::pdf},
        {"application/octet-stream", "Budget.XLSX", MailAttachmentType::spreadsheet},
        {"", "slides.pptx", MailAttachmentType::presentation},
        {"text/calendar", "invite", MailAttachmentType::calendar},
        {"audio/mpeg", "", MailAttachmentType::audio},
        {"", "clip.mov", MailAttachmentType::video},
        {"", "archive.tar.gz", MailAttachmentType::archive},
        {"", "letter.docx", MailAttachmentType::document},
        {"", "README", MailAttachmentType::other},
        {"", "trailing.", MailAttachmentType::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.contentType) + " " + c.filename);
        EXPECT_EQ(MailAttachmentTypes::detect(QString::fromUtf8(c.contentType), QString::fromUtf8(c.filename)),
                  c.expected);
    }
}

TEST_F(MailAttachmentIndexTest, ScopeCountsCountRows)
{
    addMessage(QStringLiteral("m1"), 1);
    addMessage(QStringLiteral("m2"), 40);
    addMessage(QStringLiteral("m3"), std::nullopt);
    const qint64 tenMiB = 10 * 1024 * 1024;
    index(QStringLiteral("m1"), {file(QStringLiteral("a"), QStringLiteral("big.mov"), 2 * tenMiB),
                                 file(QStringLiteral("a2"), QStringLiteral("big.mov"), 2 * tenMiB)});
    index(QStringLiteral("m2"), {file(QStringLiteral("b"), QStringLiteral("exact.zip"), tenMiB)});
    index(QStringLiteral("m3"), {file(QStringLiteral("c"), QStringLiteral("unknown.txt"), std::nullopt)});
    fileInto(QStringLiteral("a"), QStringLiteral("F"));

    EXPECT_EQ(store->mailAttachmentScopeCounts(defaultNow().addDays(-30), tenMiB),
              (MailAttachmentScopeCounts{4, 2, 3, 3}));
}

TEST_F(MailAttachmentIndexTest, SiblingsAreTheOtherFilesOfTheMessage)
{
    addMessage(QStringLiteral("m1"));
    index(QStringLiteral("m1"), {file(QStringLiteral("s2"), QStringLiteral("b.pdf")),
                                 file(QStringLiteral("s1"), QStringLiteral("A.pdf")),
                                 file(QStringLiteral("s3"), QStringLiteral("c.pdf"))});
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("s2"), QStringLiteral("m1"), 10)), "s1 s3");
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("s2"), QStringLiteral("m1"), 1)), "s1");
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("s2"), QString(), 10)), "");
    EXPECT_EQ(idsOf(store->mailAttachmentSiblings(QStringLiteral("s2"), QStringLiteral("m1"), 0)), "");
}

TEST_F(MailAttachmentIndexTest, HistoryListsEarlierCopiesOfTheSameName)
{
    addMessage(QStringLiteral("m5"), 5);
    addMessage(QStringLiteral("m4"), 4);
    addMessage(QStringLiteral("m3"), 3);
    addMessage(QStringLiteral("undated"), std::nullopt);
    index(QStringLiteral("m5"), {file(QStringLiteral("h5"), QStringLiteral("Plan.pdf"))});
    index(QStringLiteral("m4"), {file(QStringLiteral("h4"), QStringLiteral("  plan.PDF  "))});
    index(QStringLiteral("m3"), {file(QStringLiteral("h3"), QStringLiteral("plan.pdf")),
                                 file(QStringLiteral("other"), QStringLiteral("plan.pdf.zip"))});
    index(QStringLiteral("undated"), {file(QStringLiteral("hu"), QStringLiteral("plan.pdf"))});

    struct Case
    {
        const char *name;
        QString filename;
        std::optional<QDateTime> before;
        const char *excluding;
        qint64 limit;
        const char *expected;
    };
    const Case cases[] = {
        {"before a date, newest first", QStringLiteral(" PLAN.pdf\n"), defaultNow(), "h3", 10, "h4 h5"},
        {"strictly before", QStringLiteral("plan.pdf"), defaultNow().addDays(-4), "none", 10, "h5"},
        {"limit", QStringLiteral("plan.pdf"), defaultNow(), "none", 1, "h3"},
        {"without a date only undated copies", QStringLiteral("plan.pdf"), std::nullopt, "none", 10, "hu"},
        {"blank name", QStringLiteral("  "), defaultNow(), "none", 10, ""},
        {"no limit", QStringLiteral("plan.pdf"), defaultNow(), "none", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(store->mailAttachmentHistory(c.filename, c.before, QString::fromUtf8(c.excluding), c.limit)),
                  c.expected);
    }
}

} // namespace
