#include "PrivateXServer.h"

#include "platform/x11/X11GlobalHotKeys.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using X11GlobalHotKeysKind = GlobalHotKeys::Kind;

constexpr quint32 kCommand = 0x100;
constexpr quint32 kShift = 0x200;
constexpr quint32 kOption = 0x800;
constexpr quint32 kControl = 0x1000;

// Our registry on a private X server, beside another client.
class X11GlobalHotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        QString error;
        ASSERT_TRUE(server.start(error)) << error.toStdString();
        ours = server.connect();
        ASSERT_FALSE(xcb_connection_has_error(ours));
        hotKeys = std::make_shared<X11GlobalHotKeys>(ours);
        const std::optional<xcb_keycode_t> l = hotKeys->keycodeFor('l');
        ASSERT_TRUE(l);
        keycodeL = *l;
    }

    void TearDown() override
    {
        hotKeys.reset();
        if (ours)
            xcb_disconnect(ours);
    }

    bool otherCanGrab(xcb_keycode_t keycode) { return server.otherClientCanGrab(keycode); }

    bool press(xcb_keycode_t keycode, uint16_t state)
    {
        xcb_key_press_event_t event{};
        event.response_type = XCB_KEY_PRESS;
        event.detail = keycode;
        event.root = server.root();
        event.event = server.root();
        event.state = state;
        return hotKeys->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    }

    PrivateXServer server;
    xcb_connection_t *ours = nullptr;
    xcb_keycode_t keycodeL = 0;
    std::shared_ptr<X11GlobalHotKeys> hotKeys;
};

TEST_F(X11GlobalHotKeysTest, AGrabHoldsTheKeyUntilItIsUnregistered)
{
    ASSERT_TRUE(otherCanGrab(keycodeL));
    EXPECT_TRUE(hotKeys->install(X11GlobalHotKeysKind::log, 37, kControl | kOption, [] {}));
    EXPECT_FALSE(otherCanGrab(keycodeL));

    // Installing the kind again replaces its grab; unregistering frees it.
    EXPECT_TRUE(hotKeys->install(X11GlobalHotKeysKind::log, 37, kCommand | kOption, [] {}));
    hotKeys->unregister(X11GlobalHotKeysKind::log);
    EXPECT_TRUE(otherCanGrab(keycodeL));

    EXPECT_TRUE(hotKeys->install(X11GlobalHotKeysKind::ask, 37, kControl | kOption, [] {}));
    hotKeys->unregisterAll();
    EXPECT_TRUE(otherCanGrab(keycodeL));
}

TEST_F(X11GlobalHotKeysTest, KeysAnotherClientHoldsAreRefused)
{
    xcb_connection_t *other = server.otherClient();
    xcb_grab_key(other, 1, server.root(), XCB_MOD_MASK_ANY, keycodeL, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // the grab is in place
    EXPECT_FALSE(hotKeys->install(X11GlobalHotKeysKind::log, 37, kControl | kOption, [] {}));

    EXPECT_FALSE(hotKeys->install(X11GlobalHotKeysKind::ask, 10, kControl | kOption, [] {})) << "a key code with no key";
}

TEST_F(X11GlobalHotKeysTest, PressesReachTheHandlerFromTheEventLoop)
{
    int presses = 0;
    ASSERT_TRUE(hotKeys->install(X11GlobalHotKeysKind::ask, 37, kCommand | kShift, [&presses] { ++presses; }));

    // Caps Lock and Num Lock do not matter; other modifiers and keys do.
    EXPECT_TRUE(press(keycodeL, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
    EXPECT_EQ(presses, 0) << "not from inside the event filter";
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);

    EXPECT_FALSE(press(keycodeL, XCB_MOD_MASK_CONTROL));
    EXPECT_FALSE(press(static_cast<xcb_keycode_t>(keycodeL + 1), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));

    // Unregistered between the press and the event loop: nothing opens.
    EXPECT_TRUE(press(keycodeL, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    hotKeys->unregister(X11GlobalHotKeysKind::ask);
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
}

TEST(X11GlobalHotKeys, WithoutAnX11ConnectionNothingCanBeGrabbed)
{
    // The tests run on the offscreen platform.
    const std::shared_ptr<GlobalHotKeys> hotKeys = X11GlobalHotKeys::forDesktop();
    EXPECT_FALSE(hotKeys->isSupported());
    EXPECT_FALSE(hotKeys->install(X11GlobalHotKeysKind::log, 37, kControl | kOption, [] {}));
}

TEST(X11GlobalHotKeys, KeysymsOfQtKeys)
{
    EXPECT_EQ(X11GlobalHotKeys::keysym(Qt::Key_L), xcb_keysym_t('l'));
    EXPECT_EQ(X11GlobalHotKeys::keysym(Qt::Key_BracketLeft), xcb_keysym_t('['));
    EXPECT_EQ(X11GlobalHotKeys::keysym(Qt::Key_F1), 0xffbeu);
    EXPECT_EQ(X11GlobalHotKeys::keysym(Qt::Key_Return), 0xff0du);
    EXPECT_EQ(X11GlobalHotKeys::keysym(Qt::Key_unknown), std::nullopt);
}

} // namespace
