#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QMap>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

// System-wide hot keys as X11 key grabs on the root windows of Qt's own X
// connection. Presses reach the application's native event filter and are
// handed to the handler from the event loop afterwards, so a handler never
// runs inside X event processing. Main thread only.
class X11GlobalHotKeys final : public GlobalHotKeys,
                               public QAbstractNativeEventFilter,
                               public std::enable_shared_from_this<X11GlobalHotKeys>
{
public:
    // The registry for the running desktop: X11 grabs when the application
    // runs on an X server, otherwise one that refuses every key and says the
    // desktop does not support them. The caller keeps it, and drops it before
    // the application object goes.
    static std::shared_ptr<GlobalHotKeys> forDesktop();

    explicit X11GlobalHotKeys(xcb_connection_t *connection);
    ~X11GlobalHotKeys() override;

    bool install(Kind kind, quint32 keyCode, quint32 modifiers, std::function<void()> onPress) override;
    void unregister(Kind kind) override;
    void unregisterAll() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The X keysym of a Qt key: Latin-1 keys by their lower-case code, the
    // named keys by the keysym table; none for keys without one.
    static std::optional<xcb_keysym_t> keysym(Qt::Key key);
    // The key that produces the keysym in the server's current keyboard map.
    std::optional<xcb_keycode_t> keycodeFor(xcb_keysym_t keysym) const;

private:
    struct Grab
    {
        xcb_keycode_t keycode = 0;
        uint16_t modifiers = 0;
        std::function<void()> onPress;
    };

    struct ModifierMasks
    {
        uint16_t alt = XCB_MOD_MASK_1;
        uint16_t meta = XCB_MOD_MASK_4;
        uint16_t numLock = XCB_MOD_MASK_2;
    };

    ModifierMasks modifierMasks() const;
    QList<xcb_window_t> roots() const;
    // Lock and Num Lock must not keep a hot key from firing: each grab is
    // made for every combination of the two.
    QList<uint16_t> lockVariants(uint16_t modifiers) const;
    bool grab(const Grab &grab);
    void ungrab(const Grab &grab);
    void deliver(Kind kind);

    xcb_connection_t *m_connection;
    QMap<Kind, Grab> m_grabs;
    ModifierMasks m_masks;
};
