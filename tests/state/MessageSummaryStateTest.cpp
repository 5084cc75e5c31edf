#include "AccountStateFixture.h"
#include "EmailStoreTestAccess.h"

#include "domain/EWSError.h"
#include "domain/Email.h"
#include "domain/SyncChange.h"
#include "state/AccountConnectionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/MessageSummaryState.h"
#include "store/RowCells.h"

#include <sqlite3.h>

namespace {

// Moves a message to a new change key from a second connection at the moment
// the store's connection begins its next write transaction: a sync landing
// between the recording's last look at the message and its write.
class ChangeKeyMovedBeforeNextWrite
{
public:
    ChangeKeyMovedBeforeNextWrite(EmailStore &store, QString emailId, QString newChangeKey)
        : m_connection(EmailStoreTestAccess::connection(store))
        , m_emailId(std::move(emailId))
        , m_newChangeKey(std::move(newChangeKey))
    {
        sqlite3_trace_v2(m_connection, SQLITE_TRACE_STMT, &ChangeKeyMovedBeforeNextWrite::onStatement, this);
    }
    ~ChangeKeyMovedBeforeNextWrite() { sqlite3_trace_v2(m_connection, 0, nullptr, nullptr); }

    bool moved() const { return m_moved; }
    bool updated() const { return m_updated; }

private:
    static int onStatement(unsigned, void *context, void *, void *text)
    {
        auto *self = static_cast<ChangeKeyMovedBeforeNextWrite *>(context);
        if (!self->m_moved && qstrcmp(static_cast<const char *>(text), "BEGIN IMMEDIATE") == 0)
            self->moveChangeKey();
        return 0;
    }

    void moveChangeKey()
    {
        m_moved = true;
        sqlite3 *other = nullptr;
        if (sqlite3_open_v2(sqlite3_db_filename(m_connection, "main"), &other, SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK) {
            sqlite3_busy_timeout(other, 5000);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(other, "UPDATE emails SET change_key = ?1 WHERE item_id = ?2", -1, &update, nullptr);
            const QByteArray key = m_newChangeKey.toUtf8();
            const QByteArray id = m_emailId.toUtf8();
            sqlite3_bind_text(update, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            m_updated = sqlite3_step(update) == SQLITE_DONE;
            sqlite3_finalize(update);
        }
        sqlite3_close(other);
    }

    sqlite3 *m_connection;
    QString m_emailId;
    QString m_newChangeKey;
    std::atomic<bool> m_moved{false};
    std::atomic<bool> m_updated{false};
};

class MessageSummaryStateTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
        approve(*state);
    }

    static void approve(AppState &state)
    {
        state.assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
        state.assistantConsent().approveAIProcessing();
    }

    Email recentEmail(const QString &id) const
    {
        Email email;
        email.id = id;
        email.subject = QStringLiteral("Budget");
        email.fromName = QStringLiteral("Grace");
        email.body = QStringLiteral("Please confirm the budget by Friday.");
        email.dateReceived = clock->now().addDays(-2);
        return email;
    }

    MessageSummaryState &summaries() { return state->messageSummaries(); }

    void settle()
    {
        ASSERT_TRUE(waitFor([&] {
            return summaries().summarizingIDs().isEmpty() && summaries().loadingDetailIDs().isEmpty();
        }));
    }

    // Installs a mail client that answers details through `detail`.
    std::shared_ptr<DetailOnlyMailTransport> installMailClient()
    {
        auto client = std::make_shared<DetailOnlyMailTransport>();
        client->detail = [](const QString &id) {
            EWSMessageDetail detail;
            detail.body = QStringLiteral("Body of ") + id;
            return detail;
        };
        state->accountConnection().password.set(QStringLiteral("secret"));
        transports->nextEWSClient = client;
        return client;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(MessageSummaryStateTest, ASummaryIsRequestedOnceAndKept)
{
    const Email email = recentEmail(QStringLiteral("m1"));
    summaries().summarizeEmail(email, false);
    summaries().summarizeEmail(email, false);
    EXPECT_TRUE(summaries().summarizingIDs().contains(QStringLiteral("m1")));
    settle();
    EXPECT_EQ(models->calls(), QStringList{QStringLiteral("summarize Budget | Grace")});
    EXPECT_EQ(summaries().summaries().value(QStringLiteral("m1")), QStringLiteral("- First point\n- Second point"));

    summaries().summarizeEmail(email, false);
    settle();
    EXPECT_EQ(models->calls().size(), 1) << "an existing summary is kept";

    models->summaryReply = [](const QString &) { return QStringLiteral("- Newer"); };
    summaries().summarizeEmail(email, true);
    settle();
    EXPECT_EQ(summaries().summaries().value(QStringLiteral("m1")), QStringLiteral("- Newer"));
}

TEST_F(MessageSummaryStateTest, AMessageOutsideTheWindowGetsASentenceAndNoRequest)
{
    Email email = recentEmail(QStringLiteral("m1"));
    summaries().summarizeEmail(email, false);
    settle();

    email.dateReceived = clock->now().addMonths(-4);
    summaries().summarizeEmail(email, true);
    EXPECT_EQ(summaries().summaryErrors().value(QStringLiteral("m1")),
              QStringLiteral("AI summaries are limited to the last 3 months."));
    EXPECT_TRUE(summaries().summaries().contains(QStringLiteral("m1"))) << "the existing summary stays";

    state->assistantConsent().aiWindow.set(AIProcessingWindow::all);
    email.id = QStringLiteral("undated");
    email.dateReceived = std::nullopt;
    summaries().summarizeEmail(email, false);
    EXPECT_EQ(summaries().summaryErrors().value(QStringLiteral("undated")),
              QStringLiteral("AI summaries are limited to all mail."));
    EXPECT_EQ(models->calls().size(), 1);
}

TEST_F(MessageSummaryStateTest, OnlyTheFirst6000CharactersAreSent)
{
    Email email = recentEmail(QStringLiteral("long"));
    email.body = QString(10000, u'x');
    summaries().summarizeEmail(email, false);
    settle();
    ASSERT_EQ(models->summaryBodies().size(), 1);
    EXPECT_EQ(models->summaryBodies().first(), QString(6000, u'x'));
}

TEST_F(MessageSummaryStateTest, AnUnapprovedMailboxGetsThePrivacySentence)
{
    state->assistantConsent().disableAIProcessing();
    summaries().summarizeEmail(recentEmail(QStringLiteral("m1")), false);
    settle();
    EXPECT_EQ(summaries().summaryErrors().value(QStringLiteral("m1")),
              QStringLiteral("Mail intelligence is disabled until the mailbox privacy check is confirmed in Settings "
                             "→ Intelligence."));
    EXPECT_TRUE(models->calls().isEmpty());

    approve(*state);
    summaries().summarizeEmail(recentEmail(QStringLiteral("m1")), false);
    EXPECT_FALSE(summaries().summaryErrors().contains(QStringLiteral("m1"))) << "a new attempt clears the sentence";
    settle();
}

TEST_F(MessageSummaryStateTest, AFailedSummaryRecordsTheSentence)
{
    models->summaryReply = [](const QString &) -> QString { throw AIError::emptyResponse(); };
    summaries().summarizeEmail(recentEmail(QStringLiteral("m1")), false);
    settle();
    EXPECT_EQ(summaries().summaryErrors().value(QStringLiteral("m1")),
              QStringLiteral("AI endpoint returned an empty response."));
    EXPECT_FALSE(summaries().summaries().contains(QStringLiteral("m1")));
}

TEST_F(MessageSummaryStateTest, ADemoSummaryAppearsAfterItsPauseWithoutAnyClient)
{
    auto demo = makeState(true);
    MessageSummaryState &demoSummaries = demo->messageSummaries();
    demoSummaries.summarizeEmail(recentEmail(QStringLiteral("d1")), false);
    scheduler->advance(std::chrono::milliseconds(119));
    EXPECT_TRUE(demoSummaries.summaries().isEmpty());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(demoSummaries.summaries().value(QStringLiteral("d1")).contains(QStringLiteral("Budget")));
    EXPECT_TRUE(demoSummaries.summarizingIDs().isEmpty());
    EXPECT_TRUE(models->calls().isEmpty());
}

TEST_F(MessageSummaryStateTest, ADetailIsFetchedOnceAndAFailureCanBeRetried)
{
    auto client = installMailClient();
    client->detail = [](const QString &) -> EWSMessageDetail { throw EWSError::httpError(503, std::nullopt); };
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    EXPECT_EQ(summaries().detailErrors().value(QStringLiteral("m1")),
              EWSError::httpError(503, std::nullopt).errorDescription());

    client->detail = [](const QString &id) {
        EWSMessageDetail detail;
        detail.body = QStringLiteral("Body of ") + id;
        return detail;
    };
    summaries().loadRichDetail(QStringLiteral("m1"));
    EXPECT_FALSE(summaries().detailErrors().contains(QStringLiteral("m1")));
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    EXPECT_EQ(summaries().richDetails().value(QStringLiteral("m1")).body, QStringLiteral("Body of m1"));
    EXPECT_EQ(client->fetches, 2);

    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    EXPECT_EQ(client->fetches, 2) << "a held detail is never fetched again";
}

class AttachmentRecordingTest : public MessageSummaryStateTest
{
protected:
    void SetUp() override
    {
        MessageSummaryStateTest::SetUp();
        store = state->accountStore().ensure();
        SyncChange change;
        change.kind = SyncChangeKind::create;
        change.itemId = QStringLiteral("m1");
        change.changeKey = QStringLiteral("ck-1");
        change.subject = QStringLiteral("Slides");
        change.fromEmail = QStringLiteral("grace@example.org");
        change.dateReceived = clock->now();
        change.hasAttachments = true;
        store->upsert(change, false, QStringLiteral("inbox"));

        auto client = installMailClient();
        client->detail = [](const QString &id) {
            EWSMessageDetail detail;
            detail.body = QStringLiteral("Body of ") + id;
            detail.attachments = {EWSAttachmentInfo{QStringLiteral("a1"), QStringLiteral("slides.pdf"),
                                                    QStringLiteral("application/pdf"), true, 2048}};
            return detail;
        };
    }

    // The change key the stored attachment list counts as current for, and
    // the names of the stored attachments.
    QStringList recorded()
    {
        QStringList result;
        for (const auto &row : EmailStoreTestAccess::query(
                 *store, "SELECT change_key FROM mail_attachment_index WHERE email_id = 'm1'"))
            result.append(QStringLiteral("index ") + RowCells::text(row, "change_key"));
        for (const auto &row :
             EmailStoreTestAccess::query(*store, "SELECT name FROM mail_attachments WHERE email_id = 'm1'"))
            result.append(RowCells::text(row, "name"));
        return result;
    }

    std::shared_ptr<EmailStore> store;
};

TEST_F(AttachmentRecordingTest, TheFetchedListIsRecordedForTheVersionItWasFetchedFor)
{
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    ASSERT_EQ(summaries().richDetails().value(QStringLiteral("m1")).attachments.size(), 1);
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("index ck-1"), QStringLiteral("slides.pdf")}));
}

TEST_F(AttachmentRecordingTest, AListFetchedForAnOlderVersionIsNotRecordedAsCurrent)
{
    ChangeKeyMovedBeforeNextWrite sync(*store, QStringLiteral("m1"), QStringLiteral("ck-2"));
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    ASSERT_TRUE(sync.moved() && sync.updated()) << "the message changed before the recording wrote";
    EXPECT_TRUE(recorded().isEmpty()) << "the list of ck-1 must not count as ck-2's";
    EXPECT_EQ(summaries().richDetails().value(QStringLiteral("m1")).attachments.size(), 1)
        << "the detail is still shown";
}

TEST_F(MessageSummaryStateTest, WithoutAUsableClientTheDetailFailsWithTheClientsSentence)
{
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    EXPECT_EQ(summaries().detailErrors().value(QStringLiteral("m1")), EWSError::notConfigured().errorDescription());

    installMailClient();
    state->accountConnection().authBlocked.set(true);
    summaries().loadRichDetail(QStringLiteral("m1"));
    settle();
    EXPECT_EQ(summaries().detailErrors().value(QStringLiteral("m1")), EWSError::authSuspended().errorDescription());
}

} // namespace
