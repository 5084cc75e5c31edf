// The capture hot keys of the running application across an account switch,
// as X11 grabs on a private X server: released when the switch is asked for,
// grabbed again for the new account.
#include "EntryFixture.h"
#include "PrivateXServer.h"

#include "platform/x11/X11GlobalHotKeys.h"
#include "shell/QuorvexMailApp.h"
#include "state/ApplicationSessionServices.h"
#include "update/AppTerminationCoordinator.h"

namespace {

class SwitchCaptureHotKeysTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        QString error;
        ASSERT_TRUE(server.start(error)) << error.toStdString();
        connection = server.connect();
        ASSERT_FALSE(xcb_connection_has_error(connection));
        hotKeys = std::make_shared<X11GlobalHotKeys>(connection);
        // The application's services, as QuorvexMailApp::Services::live() makes them.
        sessionServices = std::make_shared<ApplicationSessionServices>(hotKeys);
    }

    void TearDown() override
    {
        app.reset();
        hotKeys.reset();
        if (connection)
            xcb_disconnect(connection);
        EntryTest::TearDown();
    }

    std::shared_ptr<FakeClock> quitClock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> quitScheduler = std::make_shared<ManualDelayScheduler>(quitClock);
    AppTerminationCoordinator termination{quitScheduler};
    PrivateXServer server;
    xcb_connection_t *connection = nullptr;
    std::shared_ptr<X11GlobalHotKeys> hotKeys;
    std::unique_ptr<QuorvexMailApp> app;
};

TEST_F(SwitchCaptureHotKeysTest, TheGrabsAreReleasedForTheSwitchAndTakenAgainForTheNewAccount)
{
    QuorvexMailApp::Services services;
    services.stateFactory = factory();
    services.hotKeys = hotKeys;
    services.termination = &termination;
    app = std::make_unique<QuorvexMailApp>(std::move(services));
    app->terminate = [] {};

    // The Ask capture's built-in combination, Ctrl+Alt+A (Log needs the notepad).
    const std::optional<xcb_keycode_t> a = hotKeys->keycodeFor('a');
    ASSERT_TRUE(a);
    ASSERT_TRUE(app->appState().keyboardSettings().globalAskCaptureAvailable());
    EXPECT_FALSE(server.otherClientCanGrab(*a)) << "held by the application at start-up";

    app->appState().accountSwitching().requestAccountSwitch(grace.id);
    EXPECT_TRUE(server.otherClientCanGrab(*a)) << "released as soon as the switch is asked for";

    settle();
    ASSERT_EQ(app->appState().accountProfileID(), grace.id);
    EXPECT_FALSE(server.otherClientCanGrab(*a)) << "the new account's state grabbed it again";
}

} // namespace
