#include "AccountStateFixture.h"

#include "ai/BackgroundMailIntelligence.h"
#include "state/AccountConnectionState.h"
#include "state/AssistantConnectionTest.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"

#include <QSignalSpy>

namespace {

class AssistantConnectionTestTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
        settings().aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
        settings().aiModel.set(QStringLiteral("m"));
    }

    AssistantSettingsState &settings() { return state->assistantSettings(); }

    // Runs a test to its end and answers its outcome.
    ConnectionStatus runTest()
    {
        state->assistantConnectionTest().testAIConnection();
        EXPECT_TRUE(waitFor([&] { return settings().aiTestStatus().kind() != ConnectionStatus::Kind::loading; }));
        EXPECT_EQ(state->accountConnection().status(), settings().aiTestStatus()) << "both lines show one outcome";
        return settings().aiTestStatus();
    }

    std::unique_ptr<AppState> state;
};

TEST_F(AssistantConnectionTestTest, AHostedEndpointThatAnswersIsConnected)
{
    EXPECT_EQ(runTest(), ConnectionStatus::connected(QStringLiteral("Intelligence endpoint OK (m) - OK")));
    EXPECT_EQ(settings().aiChatEndpointReachable(), true);
    EXPECT_EQ(models->calls(), (QStringList{QStringLiteral("reset llm.example.org"),
                                            QStringLiteral("chat m | Reply with exactly OK. | Connectivity test.")}));
}

TEST_F(AssistantConnectionTestTest, TheEmbeddingSpaceIsTestedToo)
{
    settings().embeddingModel.set(QStringLiteral("e"));
    EXPECT_EQ(runTest(),
              ConnectionStatus::connected(QStringLiteral("Intelligence endpoint OK (m) - OK, embeddings OK (e)")));
    EXPECT_EQ(models->calls().last(), QStringLiteral("embed e | Connectivity test."));
}

struct ReplyCase
{
    const char *name;
    QString reply;
    QString expected;
};

class ReplyNote : public AssistantConnectionTestTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ReplyNote, QuotesTheStartOfTheTrimmedReply)
{
    models->chatReply = [reply = GetParam().reply](const AIClient &) { return reply; };
    EXPECT_EQ(runTest(), ConnectionStatus::connected(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyNote,
    ::testing::Values(
        ReplyCase{"WhiteSpaceOnly", QStringLiteral(" \n\t"), QStringLiteral("Intelligence endpoint OK (m)")},
        ReplyCase{"Padded", QStringLiteral("\n OK.\n"), QStringLiteral("Intelligence endpoint OK (m) - OK.")},
        ReplyCase{"Long", QStringLiteral("0123456789012345678901234567890123456789-cut"),
                  QStringLiteral("Intelligence endpoint OK (m) - 0123456789012345678901234567890123456789")},
        // Forty characters as a reader counts them: an accent and a flag are one each.
        ReplyCase{"Combining", QString(39, u'a') + QStringLiteral("e\u0301") + QStringLiteral("\U0001F1E9\U0001F1EA"),
                  QStringLiteral("Intelligence endpoint OK (m) - ") + QString(39, u'a') + QStringLiteral("e\u0301")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AssistantConnectionTestTest, ADemoAccountIsNeverTested)
{
    auto demo = makeState(true);
    demo->assistantConnectionTest().testAIConnection();
    const ConnectionStatus expected
        = ConnectionStatus::failed(QStringLiteral("Intelligence connection tests are disabled in Demo Mode."));
    EXPECT_EQ(demo->assistantSettings().aiTestStatus(), expected);
    EXPECT_EQ(demo->accountConnection().status(), expected);
    EXPECT_EQ(demo->assistantSettings().aiChatEndpointReachable(), false);
    EXPECT_TRUE(models->calls().isEmpty());
}

TEST_F(AssistantConnectionTestTest, AnEndpointWithoutAddressFailsBeforeAnyRequest)
{
    settings().aiBaseURL.set(QString());
    state->assistantConnectionTest().testAIConnection();
    EXPECT_EQ(settings().aiTestStatus(),
              ConnectionStatus::failed(QStringLiteral("Add an intelligence endpoint and model in Settings.")));
    EXPECT_EQ(settings().aiChatEndpointReachable(), false);
    EXPECT_TRUE(models->calls().isEmpty());
}

TEST_F(AssistantConnectionTestTest, AFailedChatCheckReportsTheClientsSentence)
{
    models->chatReply = [](const AIClient &) -> QString {
        throw AIError::requestFailed(QStringLiteral("AI endpoint rejected the API key (HTTP 401)."));
    };
    EXPECT_EQ(runTest(), ConnectionStatus::failed(QStringLiteral("AI endpoint rejected the API key (HTTP 401).")));
    EXPECT_EQ(settings().aiChatEndpointReachable(), false);
}

TEST_F(AssistantConnectionTestTest, AnOutcomeForSettingsChangedMeanwhileIsDropped)
{
    models->holdRequests = true;
    state->assistantConnectionTest().testAIConnection();
    ASSERT_TRUE(waitFor([&] { return models->heldRequests() == 1; }));
    ASSERT_EQ(settings().aiTestStatus(),
              ConnectionStatus::loading(QStringLiteral("Testing intelligence endpoint...")));

    settings().aiModel.set(QStringLiteral("changed"));
    models->release();
    drainBackgroundWork();
    EXPECT_EQ(settings().aiTestStatus(), ConnectionStatus::idle());
    EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::idle());
    EXPECT_EQ(settings().aiChatEndpointReachable(), std::nullopt);
}

TEST_F(AssistantConnectionTestTest, AVectorOfTheWrongSizeFailsTheEmbeddingCheckOnly)
{
    settings().aiEndpointProvider.set(AIEndpointProvider::local);
    localModels->installed = {QStringLiteral("chat-plain"), QStringLiteral("embed-local")};
    settings().localAIModelID.set(QStringLiteral("chat-plain"));
    EXPECT_EQ(runTest(), ConnectionStatus::failed(QStringLiteral(
                             "Chat model OK, but embeddings failed (embed-local): Could not parse AI response: The "
                             "embedding model returned an unexpected vector size.")));
    EXPECT_EQ(settings().aiChatEndpointReachable(), true);
    EXPECT_EQ(models->calls().first(), QStringLiteral("chat chat-plain | Reply with exactly OK. | Connectivity test."))
        << "no governor reset for the local server";
    EXPECT_EQ(models->calls().last(),
              QStringLiteral("embed embed-local | Instruct: Retrieve emails relevant to the user's search "
                             "query\nQuery:Connectivity test."));
}

TEST_F(AssistantConnectionTestTest, TheLocalLabelIsTheTierOrTheModelsName)
{
    settings().aiEndpointProvider.set(AIEndpointProvider::local);
    localModels->installed = {QStringLiteral("chat-plain"), QStringLiteral("chat-small"),
                              QStringLiteral("embed-local")};
    models->embedReply = [](const QStringList &texts) {
        EmbeddingVector vector(1024, 0.0f);
        vector[0] = 1.0f;
        return QList<EmbeddingVector>(texts.size(), vector);
    };
    settings().localAIModelID.set(QStringLiteral("chat-plain"));
    EXPECT_EQ(runTest(), ConnectionStatus::connected(QStringLiteral(
                             "Intelligence endpoint OK (Plain Chat 2) - OK, embeddings OK (embed-local)")));
    settings().localAIModelID.set(QStringLiteral("chat-small"));
    EXPECT_EQ(runTest(), ConnectionStatus::connected(
                             QStringLiteral("Intelligence endpoint OK (Small) - OK, embeddings OK (embed-local)")));
}

TEST_F(AssistantConnectionTestTest, AZeroVectorIsUnusable)
{
    settings().embeddingModel.set(QStringLiteral("e"));
    models->embedReply = [](const QStringList &texts) {
        return QList<EmbeddingVector>(texts.size(), EmbeddingVector{0.0f, 0.0f});
    };
    EXPECT_EQ(runTest(), ConnectionStatus::failed(QStringLiteral(
                             "Chat model OK, but embeddings failed (e): Could not parse AI response: The embedding "
                             "model returned an unusable vector.")));
}

TEST_F(AssistantConnectionTestTest, APassedTestOfAnApprovedMailboxStartsProcessing)
{
    EXPECT_EQ(runTest().kind(), ConnectionStatus::Kind::connected);
    state->assistantConsent().approveAIProcessing();
    ASSERT_TRUE(state->assistantConsent().isAIEnabled());
    settings().embeddingModel.set(QStringLiteral("e")); // revokes again
    EXPECT_EQ(runTest().kind(), ConnectionStatus::Kind::connected);
    state->assistantConsent().approveAIProcessing();

    QSignalSpy requested(&state->backgroundMailIntelligence(),
                         &BackgroundMailIntelligence::backgroundProcessingRequested);
    EXPECT_EQ(runTest().kind(), ConnectionStatus::Kind::connected);
    EXPECT_EQ(requested.count(), 1) << "an embedding space waits to be filled";
}

} // namespace
