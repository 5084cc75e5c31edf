#include "platform/x11/X11GlobalHotKeys.h"

#include "platform/CaptureKeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeys, "quorvex.platform.hotkeys")

namespace {

constexpr quint32 kCommand = 0x100;
constexpr quint32 kShift = 0x200;
constexpr quint32 kOption = 0x800;
constexpr quint32 kControl = 0x1000;

constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kNumLock = 0xff7f;

struct NamedKeysym
{
    Qt::Key key;
    xcb_keysym_t keysym;
};

constexpr NamedKeysym kNamed[] = {
    {Qt::Key_Return, 0xff0d}, {Qt::Key_Tab, 0xff09},    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Escape, 0xff1b},
    {Qt::Key_Delete, 0xffff}, {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},       {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56}, {Qt::Key_Left, 0xff51}, {Qt::Key_Up, 0xff52},        {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},
};

template<typename Reply>
struct ReplyDeleter
{
    void operator()(Reply *reply) const { std::free(reply); }
};
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyDeleter<Reply>>;

} // namespace

std::shared_ptr<GlobalHotKeys> X11GlobalHotKeys::forDesktop()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        qCInfo(lcHotKeys) << "no X11 connection: system-wide hot keys are unavailable";
        return GlobalHotKeys::unavailable();
    }
    // One registry per process: a second caller gets the live one. It is not
    // kept alive here, because its grabs must go before Qt closes the X
    // connection; the application object owns it.
    static std::weak_ptr<X11GlobalHotKeys> shared;
    if (std::shared_ptr<X11GlobalHotKeys> existing = shared.lock())
        return existing;
    auto created = std::make_shared<X11GlobalHotKeys>(x11->connection());
    shared = created;
    return created;
}

X11GlobalHotKeys::X11GlobalHotKeys(xcb_connection_t *connection)
    : m_connection(connection)
{
    Q_ASSERT(connection);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab);
    xcb_flush(m_connection);
}

std::optional<xcb_keysym_t> X11GlobalHotKeys::keysym(Qt::Key key)
{
    for (const NamedKeysym &named : kNamed) {
        if (named.key == key)
            return named.keysym;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + (key - Qt::Key_F1);
    // Latin-1 keysyms are the characters' codes; letters are grabbed by
    // their lower-case symbol, as the keyboard map lists it first.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QChar(static_cast<char16_t>(key)).toLower().unicode();
    return std::nullopt;
}

QList<xcb_window_t> X11GlobalHotKeys::roots() const
{
    QList<xcb_window_t> result;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it))
        result.append(it.data->root);
    return result;
}

std::optional<xcb_keycode_t> X11GlobalHotKeys::keycodeFor(xcb_keysym_t wanted) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        return std::nullopt;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perKeycode; ++column) {
            if (symbols[code * perKeycode + column] == wanted)
                return static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
    }
    return std::nullopt;
}

X11GlobalHotKeys::ModifierMasks X11GlobalHotKeys::modifierMasks() const
{
    // Which of Mod1…Mod5 carries Alt, Super (Meta) and Num Lock depends on
    // the keyboard map; the usual assignment stands where the map says
    // nothing.
    ModifierMasks masks;
    const ReplyPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping)
        return masks;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    const auto maskHolding = [&](std::initializer_list<xcb_keysym_t> symbols) -> std::optional<uint16_t> {
        for (const xcb_keysym_t symbol : symbols) {
            const std::optional<xcb_keycode_t> code = keycodeFor(symbol);
            if (!code)
                continue;
            // Modifiers 3 to 7 are Mod1 to Mod5.
            for (int modifier = 3; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    if (codes[modifier * perModifier + i] == *code)
                        return static_cast<uint16_t>(1u << modifier);
                }
            }
        }
        return std::nullopt;
    };
    masks.alt = maskHolding({kAltL, kAltR}).value_or(masks.alt);
    masks.meta = maskHolding({kSuperL, kSuperR}).value_or(masks.meta);
    masks.numLock = maskHolding({kNumLock}).value_or(masks.numLock);
    return masks;
}

QList<uint16_t> X11GlobalHotKeys::lockVariants(uint16_t modifiers) const
{
    return {modifiers, static_cast<uint16_t>(modifiers | XCB_MOD_MASK_LOCK),
            static_cast<uint16_t>(modifiers | m_masks.numLock),
            static_cast<uint16_t>(modifiers | XCB_MOD_MASK_LOCK | m_masks.numLock)};
}

bool X11GlobalHotKeys::grab(const Grab &grab)
{
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : roots()) {
        for (const uint16_t modifiers : lockVariants(grab.modifiers))
            cookies.append(xcb_grab_key_checked(m_connection, 1, root, modifiers, grab.keycode, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
    }
    bool accepted = !cookies.isEmpty();
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        // Another client holding the same keys answers with BadAccess.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            accepted = false;
            std::free(error);
        }
    }
    if (!accepted)
        ungrab(grab);
    return accepted;
}

void X11GlobalHotKeys::ungrab(const Grab &grab)
{
    for (const xcb_window_t root : roots()) {
        for (const uint16_t modifiers : lockVariants(grab.modifiers))
            xcb_ungrab_key(m_connection, grab.keycode, root, modifiers);
    }
    // A round trip: once unregister returns, the keys are free for others.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool X11GlobalHotKeys::install(Kind kind, quint32 keyCode, quint32 modifiers, std::function<void()> onPress)
{
    unregister(kind);
    const std::optional<Qt::Key> key = CaptureKeyCodes::qtKey(keyCode);
    const std::optional<xcb_keysym_t> symbol = key ? keysym(*key) : std::nullopt;
    const std::optional<xcb_keycode_t> keycode = symbol ? keycodeFor(*symbol) : std::nullopt;
    if (!keycode) {
        qCInfo(lcHotKeys) << "no key on this keyboard for key code" << keyCode;
        return false;
    }
    m_masks = modifierMasks();
    Grab wanted;
    wanted.keycode = *keycode;
    if (modifiers & kCommand)
        wanted.modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kShift)
        wanted.modifiers |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kOption)
        wanted.modifiers |= m_masks.alt;
    if (modifiers & kControl)
        wanted.modifiers |= m_masks.meta;
    wanted.onPress = std::move(onPress);
    if (!grab(wanted)) {
        qCInfo(lcHotKeys) << "the X server refused the hot key of kind" << static_cast<quint32>(kind);
        return false;
    }
    m_grabs.insert(kind, std::move(wanted));
    return true;
}

void X11GlobalHotKeys::unregister(Kind kind)
{
    const auto found = m_grabs.constFind(kind);
    if (found == m_grabs.constEnd())
        return;
    ungrab(*found);
    m_grabs.remove(kind);
    // Unflushed, the key stays grabbed until some later request goes out.
    xcb_flush(m_connection);
}

void X11GlobalHotKeys::unregisterAll()
{
    unregister(Kind::log);
    unregister(Kind::ask);
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    const uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_masks.alt | m_masks.meta;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->keycode == press->detail && (press->state & relevant) == it->modifiers && roots().contains(press->event)) {
            deliver(it.key());
            return true;
        }
    }
    return false;
}

void X11GlobalHotKeys::deliver(Kind kind)
{
    // The handler is looked up when the event loop gets to it: a kind
    // unregistered in between opens nothing.
    std::weak_ptr<X11GlobalHotKeys> weak = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, kind]() {
            const std::shared_ptr<X11GlobalHotKeys> self = weak.lock();
            if (!self)
                return;
            const auto found = self->m_grabs.constFind(kind);
            if (found != self->m_grabs.constEnd() && found->onPress)
                found->onPress();
        },
        Qt::QueuedConnection);
}
