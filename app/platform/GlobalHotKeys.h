#pragma once

#include <QtGlobal>
#include <Qt>

#include <functional>
#include <memory>

// The process-wide registry of system-wide hot keys. One registration per
// kind; installing a kind again replaces its earlier registration. Presses
// are delivered on the main thread. Main thread only.
//
// Key codes and modifier masks are those of the stored capture bindings; an
// implementation maps them to the desktop's keys. Where the desktop offers no
// way to grab keys, `unavailable()` refuses every registration, and the
// capture settings report the hot keys as unavailable.
class GlobalHotKeys
{
public:
    // The raw value is the registration's id.
    enum class Kind : quint32 {
        log = 1,
        ask = 2,
    };

    virtual ~GlobalHotKeys() = default;

    // True when the desktop accepted the key; a refused kind keeps neither
    // registration nor handler.
    virtual bool install(Kind kind, quint32 keyCode, quint32 modifiers, std::function<void()> onPress) = 0;
    virtual void unregister(Kind kind) = 0;
    virtual void unregisterAll() = 0;
    // False where the desktop offers no way to grab keys at all.
    virtual bool isSupported() const { return true; }

    // The stored modifier mask of a key event's modifiers: Ctrl is command
    // 0x100, Alt option 0x800, Meta control 0x1000, Shift 0x200; every other
    // modifier is ignored. The shortcut recorders use it.
    static quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);

    // A registry that grabs nothing.
    static std::shared_ptr<GlobalHotKeys> unavailable();
};
