#include "AccountStateFixture.h"

#include "state/AssistantConnectionTest.h"
#include "state/AssistantSettingsState.h"

namespace {

class AppStateTeardownTest : public AccountStateTest
{
};

TEST_F(AppStateTeardownTest, AResultArrivingAfterTheStateWasDroppedIsNotApplied)
{
    std::unique_ptr<AppState> state = makeState();
    AssistantSettingsState &settings = state->assistantSettings();
    settings.aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
    settings.aiModel.set(QStringLiteral("m"));
    models->holdRequests = true;
    state->assistantConnectionTest().testAIConnection();
    ASSERT_TRUE(waitFor([&] { return models->heldRequests() == 1; }));

    int reports = 0;
    QObject::connect(settings.aiTestStatus.notifier(), &PropertyNotifier::changed, [&] { ++reports; });
    // The endpoint answers; its result is on its way to the main thread when
    // the state is dropped.
    models->release();
    QThreadPool::globalInstance()->waitForDone();
    state.reset();
    drainBackgroundWork();

    EXPECT_EQ(reports, 0);
    EXPECT_EQ(models->calls().size(), 2) << "the request itself ran; only its result was dropped";
}

TEST_F(AppStateTeardownTest, ARequestStillRunningWhenTheStateIsDroppedEndsQuietly)
{
    std::unique_ptr<AppState> state = makeState();
    AssistantSettingsState &settings = state->assistantSettings();
    settings.aiBaseURL.set(QStringLiteral("https://llm.example.org/v1/"));
    settings.aiModel.set(QStringLiteral("m"));
    models->holdRequests = true;
    state->assistantConnectionTest().testAIConnection();
    ASSERT_TRUE(waitFor([&] { return models->heldRequests() == 1; }));

    // The state goes first; its request answers afterwards.
    state.reset();
    models->holdRequests = false;
    models->release();
    QThreadPool::globalInstance()->waitForDone();
    drainBackgroundWork();

    // The held chat request ran (its call is recorded); the embedding check
    // chained after it did not, and nothing aborted.
    EXPECT_EQ(models->calls().size(), 2);
}

TEST_F(AppStateTeardownTest, DroppingAStateEndsItsSessionWithoutAnnouncingIt)
{
    std::unique_ptr<AppState> state = makeState();
    const AccountSessionBoundary session = state->accountSessionBoundary();
    bool announced = false;
    QObject::connect(state.get(), &AppState::accountSessionEnded, [&] { announced = true; });
    bool sawEndedSession = false;
    // A feature member destroyed with the state sees the session ended.
    QObject::connect(&state->accountConnection(), &QObject::destroyed, [&, raw = state.get()] {
        sawEndedSession = !raw->isCurrentSession(session);
    });
    state.reset();
    EXPECT_TRUE(sawEndedSession);
    EXPECT_FALSE(announced);
}

TEST_F(AppStateTeardownTest, ADelayedCallOfADroppedStateNeverRuns)
{
    std::unique_ptr<AppState> state = makeState();
    bool ran = false;
    state->delayScheduler()->schedule(std::chrono::seconds(5), state.get(), [&] { ran = true; });
    state.reset();
    scheduler->advance(std::chrono::seconds(10));
    drainBackgroundWork();
    EXPECT_FALSE(ran);
}

} // namespace
