#include "state/AppState.h"

#include "assistant/AIChatEngine.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class AssistantPresentationStateTest : public StateSuitesTest
{
};

TEST_F(AssistantPresentationStateTest, TheEngineIsMadeOnceAndKept)
{
    auto state = makeState();
    AIChatEngine &first = state->assistantPresentation().chat();
    AIChatEngine &second = state->assistantPresentation().chat();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first.appState(), state.get());
}

TEST_F(AssistantPresentationStateTest, ThePanelVisibilityLivesInTheStandardDefaults)
{
    // The shared suite stands for a test profile's suite: it is never used.
    writeSuiteFile("standard.json", R"({"showAIChat": true})");
    writeSuiteFile("shared.json", R"({"showAIChat": false})");
    auto state = makeState();
    ObservableProperty<bool> &showAIChat = state->assistantPresentation().showAIChat;
    EXPECT_TRUE(showAIChat.get());

    QSignalSpy changed(showAIChat.notifier(), &PropertyNotifier::changed);
    standardSuite().remove("showAIChat");
    showAIChat.set(true);
    EXPECT_EQ(standardSuite().boolean("showAIChat"), true) << "an equal value is written again";
    EXPECT_EQ(changed.count(), 0);

    showAIChat.set(false);
    EXPECT_EQ(standardSuite().boolean("showAIChat"), false);
    EXPECT_EQ(sharedSuite().boolean("showAIChat"), false) << "the other suite is left as it was";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AssistantPresentationStateTest, AMissingOrMistypedVisibilityReadsAsHidden)
{
    writeSuiteFile("standard.json", R"({"showAIChat": "yes"})");
    EXPECT_FALSE(makeState()->assistantPresentation().showAIChat.get());
}

} // namespace
