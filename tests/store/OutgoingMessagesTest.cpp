#include "EmailStoreTestAccess.h"
#include "FakeClock.h"
#include "StoreSeeding.h"
#include "TempDir.h"

#include "domain/JsonDecoding.h"
#include "store/EmailStore.h"
#include "store/OutgoingMailError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using SchemaTesting::RawDatabase;

namespace {

OutgoingMessage newMessage(const QString &operationId, OutgoingStatus status = OutgoingStatus::draft,
                           const QDateTime &updatedAt = kFakeClockStart)
{
    OutgoingMessage message;
    message.operationId = operationId;
    message.messageKind = OutgoingMessageKind::newMessage;
    message.subject = QStringLiteral("Subject ") + operationId;
    message.toRecipients = QStringLiteral("ann@example.org");
    message.body = QStringLiteral("Body");
    message.status = status;
    message.createdAt = kFakeClockStart;
    message.updatedAt = updatedAt;
    return message;
}

// "ok" or the error's kind/sentence.
std::string outcome(const std::function<void()> &operation)
{
    try {
        operation();
        return "ok";
    } catch (const OutgoingMailError &error) {
        return "OutgoingMailError: " + std::string(error.what());
    } catch (const StoreError &error) {
        return error.message().toStdString();
    }
}

class OutgoingMessagesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        clock = std::make_shared<FakeClock>(kFakeClockStart.addSecs(3600));
        store = StoreSeeding::openStore(databasePath(), clock);
        db = std::make_unique<RawDatabase>(databasePath());
    }

    QString databasePath() const { return path(QStringLiteral("mail.sqlite")); }

    // A row as the delivery would leave it, written straight into the table.
    void seedRow(const QString &operationId, OutgoingStatus status, const char *extraAssignments = nullptr)
    {
        store->saveOutgoingMessage(newMessage(operationId));
        db->rows("UPDATE outgoing_messages SET status = ? WHERE operation_id = ?", {toRaw(status), operationId});
        if (extraAssignments)
            StoreSeeding::exec(*db, QByteArray("UPDATE outgoing_messages SET ") + extraAssignments
                                        + " WHERE operation_id = '" + operationId.toUtf8() + "'");
    }

    std::string column(const QString &operationId, const char *name)
    {
        return db->value(QByteArray("SELECT ") + name + " FROM outgoing_messages WHERE operation_id = ?", {operationId})
            .toStdString();
    }

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;
    std::unique_ptr<RawDatabase> db;
};

TEST_F(OutgoingMessagesTest, ARowReadsBackAsTheRecordThatWasSaved)
{
    OutgoingMessage message = newMessage(QStringLiteral("op-1"), OutgoingStatus::savedDraft);
    message.referenceItemId = QStringLiteral("not-checked-for-new-messages");
    message.ccRecipients = QStringLiteral("cc@example.org");
    message.bccRecipients = QStringLiteral("bcc@example.org");
    message.recipientSummary = QStringLiteral("To: ann@example.org");
    message.replyAll = true;
    message.serverDraftId = QStringLiteral("draft-1");
    message.serverDraftChangeKey = QStringLiteral("ck-1");
    message.lastError = QStringLiteral("earlier failure");
    message.sentAt = kFakeClockStart.addSecs(5);
    message.serverDraftBody = QStringLiteral("Body");
    message.replyRecipientsEdited = true;

    store->saveOutgoingMessage(message);

    EXPECT_EQ(store->outgoingMessage(QStringLiteral("op-1")), message);
    EXPECT_FALSE(store->outgoingMessage(QStringLiteral("op-2")));
}

TEST_F(OutgoingMessagesTest, AnEmptyOperationIdIsRefused)
{
    EXPECT_EQ(outcome([&] { store->saveOutgoingMessage(newMessage(QString())); }),
              "outgoing operation id cannot be empty");
    EXPECT_EQ(StoreSeeding::count(*db, "SELECT COUNT(*) FROM outgoing_messages"), 0);
    // Blanks are content, not emptiness.
    EXPECT_EQ(outcome([&] { store->saveOutgoingMessage(newMessage(QStringLiteral(" "))); }), "ok");
}

TEST_F(OutgoingMessagesTest, AReplyNamesTheAnsweredMessageAsItIsStoredNow)
{
    StoreSeeding::insertEmail(*db, QStringLiteral("moved-id"), QStringLiteral("<m@x>"), QString(), QStringLiteral("ck-now"));
    StoreSeeding::exec(*db, "INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) "
                            "VALUES ('old-id', 'moved-id', 1)");
    OutgoingMessage reply = newMessage(QStringLiteral("op-reply"));
    reply.messageKind = OutgoingMessageKind::reply;
    reply.referenceItemId = QStringLiteral("old-id");
    reply.referenceChangeKey = QStringLiteral("ck-then");

    store->saveOutgoingMessage(reply);
    EXPECT_EQ(column(QStringLiteral("op-reply"), "reference_item_id"), "moved-id");
    EXPECT_EQ(column(QStringLiteral("op-reply"), "reference_change_key"), "ck-now");
    // Listing by the old identifier finds it through the alias.
    EXPECT_EQ(store->outgoingMessages(std::nullopt, QStringLiteral("old-id")).size(), 1);
    EXPECT_EQ(store->latestOutgoingDraft(QStringLiteral("old-id"))->operationId.toStdString(), "op-reply");

    reply.operationId = QStringLiteral("op-orphan");
    reply.referenceItemId = QStringLiteral("deleted-id");
    EXPECT_EQ(outcome([&] { store->saveOutgoingMessage(reply); }), "the message no longer exists");
    EXPECT_FALSE(store->outgoingMessage(QStringLiteral("op-orphan")));
}

struct UpsertCase
{
    const char *description;
    OutgoingStatus stored;
    OutgoingStatus saved;
    int savedAgeSeconds; // relative to the stored updatedAt
    OutgoingStatus statusAfter;
    bool contentReplaced;
};

class OutgoingUpsertTest : public OutgoingMessagesTest, public ::testing::WithParamInterface<UpsertCase>
{
};

TEST_P(OutgoingUpsertTest, AnOlderOrLowerWriteLoses)
{
    const UpsertCase &c = GetParam();
    OutgoingMessage stored = newMessage(QStringLiteral("op"), c.stored);
    stored.lastError = QStringLiteral("stored error");
    stored.serverDraftId = QStringLiteral("draft-1");
    store->saveOutgoingMessage(stored);

    OutgoingMessage saved = newMessage(QStringLiteral("op"), c.saved, kFakeClockStart.addSecs(c.savedAgeSeconds));
    saved.subject = QStringLiteral("New subject");
    saved.createdAt = kFakeClockStart.addDays(1);
    store->saveOutgoingMessage(saved);

    const OutgoingMessage after = *store->outgoingMessage(QStringLiteral("op"));
    EXPECT_EQ(toRaw(after.status).toStdString(), toRaw(c.statusAfter).toStdString()) << c.description;
    EXPECT_EQ(after.subject == QStringLiteral("New subject"), c.contentReplaced) << c.description;
    // The error follows the status: kept with it, or replaced (here: cleared).
    EXPECT_EQ(after.lastError.has_value(), after.status == c.stored && c.stored != c.saved) << c.description;
    EXPECT_EQ(after.serverDraftId, QStringLiteral("draft-1")) << c.description;
    EXPECT_EQ(after.createdAt, kFakeClockStart) << c.description;
    EXPECT_EQ(after.updatedAt, kFakeClockStart.addSecs(std::max(0, c.savedAgeSeconds))) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutgoingUpsertTest,
    ::testing::Values(
        UpsertCase{"older save changes nothing", OutgoingStatus::draft, OutgoingStatus::failed, -1,
                   OutgoingStatus::draft, false},
        UpsertCase{"equal time counts as newer", OutgoingStatus::draft, OutgoingStatus::savedDraft, 0,
                   OutgoingStatus::savedDraft, true},
        UpsertCase{"newer draft on a sending row keeps sending", OutgoingStatus::sending, OutgoingStatus::draft, 10,
                   OutgoingStatus::sending, true},
        UpsertCase{"a newer queued save on an unknown delivery keeps it", OutgoingStatus::deliveryUnknown,
                   OutgoingStatus::queued, 10, OutgoingStatus::deliveryUnknown, true},
        UpsertCase{"newer draft on a sent row keeps sent", OutgoingStatus::sent, OutgoingStatus::draft, 10,
                   OutgoingStatus::sent, true},
        UpsertCase{"a sending row may become sent", OutgoingStatus::sending, OutgoingStatus::sent, 10,
                   OutgoingStatus::sent, true}));

struct StatusChangeCase
{
    const char *description;
    OutgoingStatus stored;
    const char *storedSentAt; // SQL value
    OutgoingStatus requested;
    std::optional<QDateTime> sentAt;
    bool written;
    const char *sentAtAfter; // "now": the clock's time
};

class SetOutgoingStatusTest : public OutgoingMessagesTest, public ::testing::WithParamInterface<StatusChangeCase>
{
};

TEST_P(SetOutgoingStatusTest, WritesUnlessASentRowWouldLeaveSent)
{
    const StatusChangeCase &c = GetParam();
    seedRow(QStringLiteral("op"), c.stored,
            (QByteArray("last_error = 'old', sent_at = ") + c.storedSentAt).constData());
    const std::string updatedBefore = column(QStringLiteral("op"), "updated_at");

    EmailStore::OutgoingStatusChange change;
    change.sentAt = c.sentAt;
    EXPECT_EQ(store->setOutgoingStatus(QStringLiteral("op"), c.requested, change), c.written) << c.description;

    const std::string now = QString::number(Json::secondsSince1970(clock->now()), 'f', 1).toStdString();
    EXPECT_EQ(column(QStringLiteral("op"), "sent_at"), std::string(c.sentAtAfter) == "now" ? now : c.sentAtAfter)
        << c.description;
    if (c.written) {
        EXPECT_EQ(column(QStringLiteral("op"), "status"), toRaw(c.requested).toStdString());
        EXPECT_EQ(column(QStringLiteral("op"), "last_error"), "NULL") << "an absent error clears the stored one";
        EXPECT_EQ(column(QStringLiteral("op"), "updated_at"), now);
    } else {
        EXPECT_EQ(column(QStringLiteral("op"), "status"), "sent");
        EXPECT_EQ(column(QStringLiteral("op"), "updated_at"), updatedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetOutgoingStatusTest,
    ::testing::Values(
        StatusChangeCase{"sent row refuses failed", OutgoingStatus::sent, "100", OutgoingStatus::failed, std::nullopt,
                         false, "100.0"},
        StatusChangeCase{"sent without a time stores now", OutgoingStatus::sending, "NULL", OutgoingStatus::sent,
                         std::nullopt, true, "now"},
        StatusChangeCase{"sent again keeps the first time", OutgoingStatus::sent, "100", OutgoingStatus::sent,
                         std::nullopt, true, "100.0"},
        StatusChangeCase{"a given time wins", OutgoingStatus::sending, "100", OutgoingStatus::sent,
                         QDateTime::fromSecsSinceEpoch(200, QTimeZone::utc()), true, "200.0"},
        StatusChangeCase{"other changes leave sent_at alone", OutgoingStatus::queued, "NULL", OutgoingStatus::sending,
                         std::nullopt, true, "NULL"}));

TEST_F(OutgoingMessagesTest, StatusChangesKeepServerFieldsThatAreNotGiven)
{
    seedRow(QStringLiteral("op"), OutgoingStatus::savedDraft,
            "server_draft_id = 'd1', server_draft_change_key = 'ck1', server_draft_body = 'b1'");
    EmailStore::OutgoingStatusChange change;
    change.serverDraftChangeKey = QStringLiteral("ck2");
    store->setOutgoingStatus(QStringLiteral("op"), OutgoingStatus::sending, change);
    EXPECT_EQ(column(QStringLiteral("op"), "server_draft_id"), "d1");
    EXPECT_EQ(column(QStringLiteral("op"), "server_draft_change_key"), "ck2");
    EXPECT_EQ(column(QStringLiteral("op"), "server_draft_body"), "b1");
    EXPECT_EQ(outcome([&] { store->setOutgoingStatus(QStringLiteral("missing"), OutgoingStatus::sent); }),
              "outgoing operation not found");
}

struct OutgoingClaimCase
{
    OutgoingStatus stored;
    const char *outcome;
    OutgoingStatus statusAfter;
};

class OutgoingClaimTest : public OutgoingMessagesTest, public ::testing::WithParamInterface<OutgoingClaimCase>
{
};

TEST_P(OutgoingClaimTest, OnlyAnEditableRowIsClaimed)
{
    seedRow(QStringLiteral("op"), GetParam().stored, "last_error = 'old', server_draft_id = 'd1', sent_at = 100");
    std::optional<OutgoingMessage> claimed;
    EXPECT_EQ(outcome([&] { claimed = store->claimOutgoingMessage(QStringLiteral("op")); }), GetParam().outcome);
    const OutgoingMessage after = *store->outgoingMessage(QStringLiteral("op"));
    EXPECT_EQ(toRaw(after.status).toStdString(), toRaw(GetParam().statusAfter).toStdString());
    EXPECT_EQ(after.serverDraftId, QStringLiteral("d1"));
    EXPECT_TRUE(after.sentAt.has_value());
    if (claimed) {
        EXPECT_EQ(*claimed, after);
    }
    // A claim clears the error; a refused or sent row keeps it.
    const bool queuedNow = GetParam().statusAfter == OutgoingStatus::queued && GetParam().stored != OutgoingStatus::queued;
    EXPECT_EQ(after.lastError, queuedNow ? std::nullopt : std::optional<QString>(QStringLiteral("old")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutgoingClaimTest,
    ::testing::Values(
        OutgoingClaimCase{OutgoingStatus::draft, "ok", OutgoingStatus::queued},
        OutgoingClaimCase{OutgoingStatus::savedDraft, "ok", OutgoingStatus::queued},
        OutgoingClaimCase{OutgoingStatus::failed, "ok", OutgoingStatus::queued},
        OutgoingClaimCase{OutgoingStatus::queued, "OutgoingMailError: This message is already being sent.",
                  OutgoingStatus::queued},
        OutgoingClaimCase{OutgoingStatus::sending, "OutgoingMailError: This message is already being sent.",
                  OutgoingStatus::sending},
        OutgoingClaimCase{OutgoingStatus::deliveryUnknown,
                  "OutgoingMailError: Exchange may already have sent this message. Check delivery before trying "
                  "anything that could create a duplicate.",
                  OutgoingStatus::deliveryUnknown},
        OutgoingClaimCase{OutgoingStatus::sent, "ok", OutgoingStatus::sent}));

TEST_F(OutgoingMessagesTest, ClaimingAMissingRowAndRequiringStatuses)
{
    EXPECT_EQ(outcome([&] { store->claimOutgoingMessage(QStringLiteral("none")); }),
              "OutgoingMailError: This local draft no longer exists.");
    seedRow(QStringLiteral("q"), OutgoingStatus::queued);
    seedRow(QStringLiteral("s"), OutgoingStatus::sent);
    EXPECT_EQ(outcome([&] { store->requireOutgoingStatus(QStringLiteral("q"), OutgoingStatus::queued); }), "ok");
    EXPECT_EQ(outcome([&] { store->requireOutgoingStatus(QStringLiteral("q"), OutgoingStatus::sending); }),
              "OutgoingMailError: This message is already being sent.");
    EXPECT_EQ(outcome([&] { store->requireOutgoingStatus(QStringLiteral("s"), OutgoingStatus::sent); }),
              "OutgoingMailError: This message was already sent.");
    EXPECT_EQ(outcome([&] { store->requireOutgoingStatus(QStringLiteral("none"), OutgoingStatus::draft); }),
              "OutgoingMailError: This local draft no longer exists.");
}

TEST_F(OutgoingMessagesTest, TwoConnectionsNeverBothClaimOneMessage)
{
    constexpr int messages = 40;
    for (int i = 0; i < messages; ++i)
        store->saveOutgoingMessage(newMessage(QStringLiteral("op-%1").arg(i)));
    const auto second = StoreSeeding::openStore(databasePath(), clock);

    std::atomic<int> ready{0};
    const auto claimAll = [&](EmailStore &instance, QList<bool> &won) {
        ++ready;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < messages; ++i) {
            try {
                instance.claimOutgoingMessage(QStringLiteral("op-%1").arg(i));
                won.append(true);
            } catch (const OutgoingMailError &error) {
                EXPECT_EQ(error.kind(), OutgoingMailError::Kind::sendAlreadyInProgress);
                won.append(false);
            }
        }
    };
    QList<bool> firstWon;
    QList<bool> secondWon;
    std::thread a([&] { claimAll(*store, firstWon); });
    std::thread b([&] { claimAll(*second, secondWon); });
    a.join();
    b.join();

    ASSERT_EQ(firstWon.size(), messages);
    ASSERT_EQ(secondWon.size(), messages);
    for (int i = 0; i < messages; ++i)
        EXPECT_NE(firstWon[i], secondWon[i]) << "message " << i;
}

struct InterleavedClaim
{
    EmailStore *rival = nullptr;
    EmailStore *blocker = nullptr;
    int busyCalls = 0;
    std::string rivalOutcome;
};

// Runs on the first claimant's connection when it meets the blocker's write
// lock: the blocker lets go and the rival claims the same message before the
// first claimant goes on.
int claimWhileFirstWaits(void *context, int)
{
    auto *state = static_cast<InterleavedClaim *>(context);
    if (++state->busyCalls == 1) {
        EmailStoreTestAccess::run(*state->blocker, "COMMIT");
        state->rivalOutcome = outcome([&] { state->rival->claimOutgoingMessage(QStringLiteral("op")); });
    }
    return state->busyCalls < 100 ? 1 : 0;
}

TEST_F(OutgoingMessagesTest, AClaimMadeWhileAnotherWaitsForTheLockWinsAlone)
{
    store->saveOutgoingMessage(newMessage(QStringLiteral("op")));
    const auto rival = StoreSeeding::openStore(databasePath(), clock);
    const auto blocker = StoreSeeding::openStore(databasePath(), clock);
    InterleavedClaim state;
    state.rival = rival.get();
    state.blocker = blocker.get();
    sqlite3_busy_handler(EmailStoreTestAccess::connection(*store), claimWhileFirstWaits, &state);
    EmailStoreTestAccess::run(*blocker, "BEGIN IMMEDIATE");

    // The first claim reads nothing it acts on before it holds the lock: a
    // check made before the rival's claim would send the message twice.
    const std::string first = outcome([&] { store->claimOutgoingMessage(QStringLiteral("op")); });

    ASSERT_GE(state.busyCalls, 1);
    EXPECT_EQ(state.rivalOutcome, "ok");
    EXPECT_EQ(first, "OutgoingMailError: This message is already being sent.");
    EXPECT_EQ(column(QStringLiteral("op"), "status"), "queued");
}

TEST_F(OutgoingMessagesTest, ARacingFailureNeverOverwritesADeliveredMessage)
{
    constexpr int messages = 200;
    for (int i = 0; i < messages; ++i)
        seedRow(QStringLiteral("op-%1").arg(i), OutgoingStatus::sending);
    const auto second = StoreSeeding::openStore(databasePath(), clock);

    std::atomic<int> ready{0};
    const auto setAll = [&](EmailStore &instance, OutgoingStatus status) {
        ++ready;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < messages; ++i)
            instance.setOutgoingStatus(QStringLiteral("op-%1").arg(i), status);
    };
    std::thread delivered([&] { setAll(*store, OutgoingStatus::sent); });
    std::thread failed([&] { setAll(*second, OutgoingStatus::failed); });
    delivered.join();
    failed.join();

    // Whichever came first, "sent" is where every row ends.
    EXPECT_EQ(StoreSeeding::count(*db, "SELECT COUNT(*) FROM outgoing_messages WHERE status = 'sent'"), messages);
}

TEST_F(OutgoingMessagesTest, ASentRowSeenByAnotherConnectionIsNeverMovedBack)
{
    seedRow(QStringLiteral("op"), OutgoingStatus::sending);
    const auto second = StoreSeeding::openStore(databasePath(), clock);
    EXPECT_TRUE(second->setOutgoingStatus(QStringLiteral("op"), OutgoingStatus::sent));
    EmailStore::OutgoingStatusChange failure;
    failure.lastError = QStringLiteral("timeout");
    EXPECT_FALSE(store->setOutgoingStatus(QStringLiteral("op"), OutgoingStatus::failed, failure));
    EXPECT_EQ(column(QStringLiteral("op"), "status"), "sent");
    EXPECT_EQ(column(QStringLiteral("op"), "last_error"), "NULL");
}

TEST_F(OutgoingMessagesTest, ListingOrdersFiltersAndLimits)
{
    store->saveOutgoingMessage(newMessage(QStringLiteral("b"), OutgoingStatus::draft, kFakeClockStart.addSecs(10)));
    store->saveOutgoingMessage(newMessage(QStringLiteral("a"), OutgoingStatus::failed, kFakeClockStart.addSecs(10)));
    store->saveOutgoingMessage(newMessage(QStringLiteral("c"), OutgoingStatus::sent, kFakeClockStart.addSecs(20)));
    OutgoingMessage older = newMessage(QStringLiteral("d"), OutgoingStatus::draft, kFakeClockStart.addSecs(10));
    older.createdAt = kFakeClockStart.addSecs(-5);
    store->saveOutgoingMessage(older);

    const auto ids = [](const QList<OutgoingMessage> &messages) {
        QStringList list;
        for (const OutgoingMessage &message : messages)
            list << message.operationId;
        return list.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(ids(store->outgoingMessages()), "c,a,b,d");
    EXPECT_EQ(ids(store->outgoingMessages(QList<OutgoingStatus>{OutgoingStatus::draft, OutgoingStatus::failed})),
              "a,b,d");
    EXPECT_EQ(ids(store->outgoingMessages(std::nullopt, std::nullopt, 2)), "c,a");
    EXPECT_EQ(ids(store->outgoingMessages(QList<OutgoingStatus>{})), "");
    EXPECT_EQ(ids(store->outgoingMessages(std::nullopt, std::nullopt, 0)), "");
}

TEST_F(OutgoingMessagesTest, OpeningASavedDraftRecordsTheBodyTheServerHolds)
{
    seedRow(QStringLiteral("op"), OutgoingStatus::savedDraft, "server_draft_id = 'd1', server_draft_body = NULL");
    const OutgoingMessage opened = *store->outgoingMessageForComposer(QStringLiteral("op"));
    EXPECT_EQ(opened.serverDraftBody, QStringLiteral("Body"));
    EXPECT_EQ(column(QStringLiteral("op"), "server_draft_body"), "Body");

    seedRow(QStringLiteral("local"), OutgoingStatus::draft);
    EXPECT_FALSE(store->outgoingMessageForComposer(QStringLiteral("local"))->serverDraftBody);
    EXPECT_FALSE(store->outgoingMessageForComposer(QStringLiteral("none")));
}

struct EditableCase
{
    OutgoingStatus stored;
    const char *outcome;
};

class OutgoingEditableSaveTest : public OutgoingMessagesTest, public ::testing::WithParamInterface<EditableCase>
{
};

TEST_P(OutgoingEditableSaveTest, OnlyEditableRowsTakeAnEditorsSave)
{
    seedRow(QStringLiteral("op"), GetParam().stored,
            "server_draft_id = 'd1', server_draft_change_key = 'ck1', server_draft_body = 'server body', "
            "sent_item_id = 's1'");
    OutgoingMessage edit = newMessage(QStringLiteral("op"), OutgoingStatus::draft, kFakeClockStart.addDays(-1));
    edit.subject = QStringLiteral("Edited");
    edit.createdAt = kFakeClockStart.addDays(5);

    EXPECT_EQ(outcome([&] { store->saveEditableOutgoingMessage(edit); }), GetParam().outcome);

    const OutgoingMessage after = *store->outgoingMessage(QStringLiteral("op"));
    const bool saved = std::string(GetParam().outcome) == "ok";
    EXPECT_EQ(after.subject == QStringLiteral("Edited"), saved);
    EXPECT_EQ(after.createdAt, kFakeClockStart);
    EXPECT_EQ(after.serverDraftId, QStringLiteral("d1"));
    EXPECT_EQ(after.serverDraftBody, QStringLiteral("server body"));
    EXPECT_EQ(after.sentItemId, QStringLiteral("s1"));
    if (saved) {
        EXPECT_EQ(after.updatedAt, clock->now());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutgoingEditableSaveTest,
    ::testing::Values(EditableCase{OutgoingStatus::draft, "ok"}, EditableCase{OutgoingStatus::failed, "ok"},
                      EditableCase{OutgoingStatus::queued, "OutgoingMailError: This message is already being sent."},
                      EditableCase{OutgoingStatus::deliveryUnknown,
                                   "OutgoingMailError: Exchange may already have sent this message. Check delivery "
                                   "before trying anything that could create a duplicate."},
                      EditableCase{OutgoingStatus::sent, "OutgoingMailError: This message was already sent."}));

TEST_F(OutgoingMessagesTest, StartUpSettlesRowsLeftInFlight)
{
    EXPECT_EQ(store->recoverInterruptedOutgoingMessages(), (EmailStore::InterruptedOutgoingCounts{0, 0}));
    seedRow(QStringLiteral("sending-1"), OutgoingStatus::sending);
    seedRow(QStringLiteral("sending-2"), OutgoingStatus::sending);
    seedRow(QStringLiteral("queued"), OutgoingStatus::queued);
    seedRow(QStringLiteral("draft"), OutgoingStatus::draft);

    EXPECT_EQ(store->recoverInterruptedOutgoingMessages(), (EmailStore::InterruptedOutgoingCounts{2, 1}));

    EXPECT_EQ(column(QStringLiteral("sending-1"), "status"), "deliveryUnknown");
    EXPECT_EQ(column(QStringLiteral("sending-1"), "last_error"),
              "Quorvex stopped while Exchange was sending this message. Delivery could not be confirmed; check Sent "
              "Items before retrying.");
    EXPECT_EQ(column(QStringLiteral("queued"), "status"), "failed");
    EXPECT_EQ(column(QStringLiteral("queued"), "last_error"), "Quorvex stopped before this queued message was sent.");
    EXPECT_EQ(column(QStringLiteral("draft"), "status"), "draft");
    // A message that may have gone out cannot be claimed again.
    EXPECT_EQ(outcome([&] { store->claimOutgoingMessage(QStringLiteral("sending-1")); }).rfind("OutgoingMailError: Exchange", 0),
              0u);
}

TEST_F(OutgoingMessagesTest, ForgettingTheDraftVersionSparesSentRowsAndTheUpdateTime)
{
    seedRow(QStringLiteral("draft"), OutgoingStatus::savedDraft, "server_draft_change_key = 'ck'");
    seedRow(QStringLiteral("sent"), OutgoingStatus::sent, "server_draft_change_key = 'ck'");
    const std::string updated = column(QStringLiteral("draft"), "updated_at");

    store->invalidateOutgoingDraftVersion(QStringLiteral("draft"));
    store->invalidateOutgoingDraftVersion(QStringLiteral("sent"));
    store->invalidateOutgoingDraftVersion(QStringLiteral("none"));

    EXPECT_EQ(column(QStringLiteral("draft"), "server_draft_change_key"), "NULL");
    EXPECT_EQ(column(QStringLiteral("draft"), "updated_at"), updated);
    EXPECT_EQ(column(QStringLiteral("sent"), "server_draft_change_key"), "ck");

    store->deleteOutgoingMessage(QStringLiteral("sent"));
    store->deleteOutgoingMessage(QStringLiteral("none"));
    EXPECT_FALSE(store->outgoingMessage(QStringLiteral("sent")));
}

} // namespace
