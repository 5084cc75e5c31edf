#include "FakeClock.h"
#include "StoreSeeding.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

#include <functional>

using SchemaTesting::RawDatabase;

namespace {

class MailFilingLogTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        clock = std::make_shared<FakeClock>(kFakeClockStart);
        store = StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")), clock);
        db = std::make_unique<RawDatabase>(path(QStringLiteral("mail.sqlite")));
    }

    static EmailStore::NewMailFiling filing(const QString &messageId, const QString &from = QStringLiteral("inbox"),
                                            const QString &to = QStringLiteral("folder:projects"))
    {
        return {messageId, QStringLiteral("Subject"), QStringLiteral("Ann"), QStringLiteral("Project"), from, to};
    }

    static std::string messageOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const StoreError &error) {
            return error.message().toStdString();
        }
        return "(no error)";
    }

    // id:state:undone for every row, in id order.
    std::string rows()
    {
        QStringList lines;
        for (const QStringList &row : db->rows("SELECT id, state, undone_at IS NOT NULL FROM mail_filing_log ORDER BY id"))
            lines << row.join(QLatin1Char(':'));
        return lines.join(QStringLiteral(" ")).toStdString();
    }

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;
    std::unique_ptr<RawDatabase> db;
};

TEST_F(MailFilingLogTest, ReservationsAreSettledUndoneOnceAndListed)
{
    StoreSeeding::insertEmail(*db, QStringLiteral("m1"), QStringLiteral("<a@x>"));
    StoreSeeding::insertEmail(*db, QStringLiteral("m2"), QStringLiteral("<b@x>"), QStringLiteral("sentitems"));

    const QList<qint64> ids = store->reserveMailFilings(
        {filing(QStringLiteral("<a@x>")), filing(QStringLiteral("<b@x>"), QStringLiteral("sentitems"))});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(rows(), "1:pending:0 2:pending:0");
    EXPECT_TRUE(store->hasUndoneOrPendingMailFiling(QStringLiteral("<a@x>")));
    EXPECT_TRUE(store->recentMailFilings(10).isEmpty());

    clock->advance(std::chrono::seconds(30));
    store->settleMailFilingReservations({ids[0]}, {ids[1]});
    EXPECT_EQ(rows(), "1:confirmed:0");
    EXPECT_FALSE(store->hasUndoneOrPendingMailFiling(QStringLiteral("<a@x>")));

    const QList<MailFilingEntry> listed = store->recentMailFilings(10);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first(), (MailFilingEntry{ids[0], QStringLiteral("<a@x>"), QStringLiteral("Subject"),
                                                QStringLiteral("Ann"), QStringLiteral("Project"), QStringLiteral("inbox"),
                                                QStringLiteral("folder:projects"), kFakeClockStart.addSecs(30), std::nullopt}));

    store->beginMailFilingUndo(ids[0]);
    EXPECT_EQ(messageOf([&] { store->beginMailFilingUndo(ids[0]); }), "the filing entry is no longer available for undo");
    EXPECT_TRUE(store->recentMailFilings(10).isEmpty());
    clock->advance(std::chrono::seconds(30));
    store->settleMailFilingUndo(ids[0], true);
    EXPECT_EQ(store->recentMailFilings(10).first().undoneAt, kFakeClockStart.addSecs(60));
    EXPECT_EQ(messageOf([&] { store->beginMailFilingUndo(ids[0]); }), "the filing entry is no longer available for undo");
    EXPECT_EQ(messageOf([&] { store->settleMailFilingUndo(ids[0], false); }), "the filing undo could not be settled");
    // An undone message is never filed automatically again.
    EXPECT_TRUE(store->hasUndoneOrPendingMailFiling(QStringLiteral("<a@x>")));
    EXPECT_EQ(messageOf([&] { store->reserveMailFilings({filing(QStringLiteral("<a@x>"))}); }),
              "the message already has an unsettled or undone filing");
}

struct RefusedReservationCase
{
    const char *description;
    const char *messageId;
    const char *fromFolder;
    const char *message;
};

class RefusedReservationTest : public MailFilingLogTest, public ::testing::WithParamInterface<RefusedReservationCase>
{
};

TEST_P(RefusedReservationTest, RollsBackTheWholeBatch)
{
    StoreSeeding::insertEmail(*db, QStringLiteral("ok"), QStringLiteral("<ok@x>"));
    StoreSeeding::insertEmail(*db, QStringLiteral("twin1"), QStringLiteral("<twin@x>"));
    StoreSeeding::insertEmail(*db, QStringLiteral("twin2"), QStringLiteral("<twin@x>"), QStringLiteral("folder:f"));
    StoreSeeding::insertEmail(*db, QStringLiteral("busy"), QStringLiteral("<busy@x>"));
    StoreSeeding::exec(*db, "INSERT INTO mail_filing_log (internet_message_id, from_folder, to_folder, moved_at, state) "
                            "VALUES ('<busy@x>', 'inbox', 'folder:f', 1, 'pending')");

    const std::string message = messageOf([&] {
        store->reserveMailFilings({filing(QStringLiteral("<ok@x>")),
                                   filing(QString::fromUtf8(GetParam().messageId), QString::fromUtf8(GetParam().fromFolder))});
    });

    EXPECT_EQ(message, GetParam().message) << GetParam().description;
    EXPECT_EQ(StoreSeeding::count(*db, "SELECT COUNT(*) FROM mail_filing_log WHERE internet_message_id = '<ok@x>'"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReservationTest,
    ::testing::Values(
        RefusedReservationCase{"blank Message-ID", " \n", "inbox",
                               "mail without a stable Internet Message-ID cannot be filed automatically"},
        RefusedReservationCase{"unknown message", "<none@x>", "inbox",
                               "the message identity is missing, duplicated, or no longer in its source folder"},
        RefusedReservationCase{"two copies", "<twin@x>", "inbox",
                               "the message identity is missing, duplicated, or no longer in its source folder"},
        RefusedReservationCase{"other folder", "<ok@x>", "sentitems",
                               "the message identity is missing, duplicated, or no longer in its source folder"},
        RefusedReservationCase{"pending filing", "<busy@x>", "inbox",
                               "the message already has an unsettled or undone filing"}));

TEST_F(MailFilingLogTest, SettlementIsACompareAndSetOnPendingRows)
{
    StoreSeeding::insertEmail(*db, QStringLiteral("m1"), QStringLiteral("<a@x>"));
    StoreSeeding::insertEmail(*db, QStringLiteral("m2"), QStringLiteral("<b@x>"));
    const QList<qint64> first = store->reserveMailFilings({filing(QStringLiteral("<a@x>"))});
    store->settleMailFilingReservations(first, {});
    const QList<qint64> second = store->reserveMailFilings({filing(QStringLiteral("<b@x>"))});

    EXPECT_EQ(messageOf([&] { store->settleMailFilingReservations(second, second); }),
              "a filing reservation was settled more than once");
    EXPECT_EQ(messageOf([&] { store->settleMailFilingReservations(second + first, {}); }),
              "a filing reservation is no longer pending");
    // The failed call rolled back its confirmation of the second row.
    EXPECT_EQ(rows(), "1:confirmed:0 2:pending:0");
}

TEST_F(MailFilingLogTest, ListingOrdersByTimeThenNewerIdAndHonoursTheLimit)
{
    StoreSeeding::exec(*db, "INSERT INTO mail_filing_log (id, internet_message_id, from_folder, to_folder, moved_at, state) "
                            "VALUES (1, '<a>', 'inbox', 'f', 50, 'confirmed'), (2, '<b>', 'inbox', 'f', 50, 'confirmed'), "
                            "(3, '<c>', 'inbox', 'f', 90, 'confirmed'), (4, '<d>', 'inbox', 'f', 99, 'pending'), "
                            "(5, '<e>', 'inbox', 'f', 99, 'undo_pending')");
    QList<qint64> ids;
    for (const MailFilingEntry &entry : store->recentMailFilings(3))
        ids << entry.id;
    EXPECT_EQ(ids, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(store->recentMailFilings(1).size(), 1);
}

struct ReconcileCase
{
    const char *description;
    const char *state;
    QStringList folders; // where copies of the message lie now ("" = no folder)
    const char *after;   // state:undone, or "deleted"
};

class FilingReconcileTest : public MailFilingLogTest, public ::testing::WithParamInterface<ReconcileCase>
{
};

TEST_P(FilingReconcileTest, SettlesByWhereTheMessageLiesNow)
{
    int n = 0;
    for (const QString &folder : GetParam().folders)
        StoreSeeding::insertEmail(*db, QStringLiteral("copy%1").arg(++n), QStringLiteral("<m@x>"), folder);
    db->rows("INSERT INTO mail_filing_log (internet_message_id, from_folder, to_folder, moved_at, state) "
             "VALUES ('<m@x>', 'inbox', 'folder:target', 1, ?)",
             {QString::fromUtf8(GetParam().state)});

    store->reconcilePendingMailFilings();

    const QList<QStringList> after = db->rows("SELECT state, undone_at IS NOT NULL FROM mail_filing_log");
    const std::string result = after.isEmpty() ? "deleted" : after.first().join(QLatin1Char(':')).toStdString();
    EXPECT_EQ(result, GetParam().after) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilingReconcileTest,
    ::testing::Values(
        ReconcileCase{"moved", "pending", {QStringLiteral("folder:target")}, "confirmed:0"},
        ReconcileCase{"never moved (no folder is the inbox)", "pending", {QString()}, "deleted"},
        ReconcileCase{"in both folders", "pending", {QStringLiteral("inbox"), QStringLiteral("folder:target")},
                      "pending:0"},
        ReconcileCase{"in neither", "pending", {QStringLiteral("folder:other")}, "pending:0"},
        ReconcileCase{"twice in the target", "pending", {QStringLiteral("folder:target"), QStringLiteral("folder:target")},
                      "pending:0"},
        ReconcileCase{"undo went through", "undo_pending", {QStringLiteral("inbox")}, "confirmed:1"},
        ReconcileCase{"undo did not happen", "undo_pending", {QStringLiteral("folder:target")}, "confirmed:0"}));

TEST_F(MailFilingLogTest, TheMessageIsFoundOnlyWhenItsOneCopyLiesInTheFolder)
{
    StoreSeeding::insertEmail(*db, QStringLiteral("m1"), QStringLiteral("<a@x>"));
    StoreSeeding::insertEmail(*db, QStringLiteral("t1"), QStringLiteral("<twin@x>"), QStringLiteral("folder:f"));
    StoreSeeding::insertEmail(*db, QStringLiteral("t2"), QStringLiteral("<twin@x>"), QStringLiteral("folder:f"));

    const std::optional<Email> found = store->emailCurrentlyIn(QStringLiteral("inbox"), QStringLiteral("<a@x>"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id.toStdString(), "m1");
    EXPECT_EQ(found->folder.toStdString(), "inbox");
    EXPECT_FALSE(store->emailCurrentlyIn(QStringLiteral("folder:f"), QStringLiteral("<a@x>")));
    EXPECT_FALSE(store->emailCurrentlyIn(QStringLiteral("folder:f"), QStringLiteral("<twin@x>")));
    EXPECT_FALSE(store->emailCurrentlyIn(QStringLiteral("inbox"), QString()));
    EXPECT_FALSE(store->hasUndoneOrPendingMailFiling(QString()));
}

} // namespace
