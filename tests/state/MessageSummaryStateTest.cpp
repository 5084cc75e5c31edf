#include "AccountStateFixture.h"

#include "domain/EWSError.h"
#include "domain/Email.h"
#include "state/AccountConnectionState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "state/MessageSummaryState.h"

namespace {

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
