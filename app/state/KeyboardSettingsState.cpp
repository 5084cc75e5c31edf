#include "state/KeyboardSettingsState.h"

#include "domain/Localized.h"
#include "shell/StoredBindings.h"
#include "shell/core/ShortcutRegistry.h"
#include "state/AddonsState.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

#include <QPointer>

namespace {

using Kind = GlobalHotKeys::Kind;

const QString kNotepadAddonID = QStringLiteral("notepad");
constexpr quint32 kCapsLock = 0x400;

QString kindName(Kind kind)
{
    return kind == Kind::log ? localized(QStringLiteral("Log")) : localized(QStringLiteral("Ask"));
}

Kind otherKind(Kind kind)
{
    return kind == Kind::log ? Kind::ask : Kind::log;
}

int modifierCount(quint32 carbonModifiers)
{
    int count = 0;
    for (const quint32 bit : {GlobalCaptureBinding::kCommand, GlobalCaptureBinding::kShift,
                              GlobalCaptureBinding::kOption, GlobalCaptureBinding::kControl})
        count += (carbonModifiers & bit) ? 1 : 0;
    return count;
}

// Ctrl with a key and nothing else is every program's own shortcut (select
// all, find, …): grabbing it system-wide would take it from all of them.
bool takesAnEverydayShortcut(const GlobalCaptureBinding &binding)
{
    return (binding.carbonModifiers & ~kCapsLock) == GlobalCaptureBinding::kCommand;
}

GlobalCaptureBinding commandOnlyBinding(Kind kind)
{
    return kind == Kind::log ? GlobalCaptureBinding::commandOnlyLog() : GlobalCaptureBinding::commandOnlyAsk();
}

} // namespace

KeyboardSettingsState::KeyboardSettingsState(AppState &state)
    : m_state(state)
    , m_hotKeys(GlobalHotKeys::unavailable())
{
    keyBindings.setChangeHandler([this](const KeyBindingMap &) {
        StoredBindings::storeKeyBindings(m_state.standardDefaults(), keyBindings.get());
    });
    globalCaptureEnabled.setChangeHandler([this](const bool &) {
        StatePersistence::write(m_state.standardDefaults(), StoredBindings::kGlobalCaptureEnabledKey,
                                globalCaptureEnabled.get());
        if (!isUpdatingGlobalCaptureBindings)
            applyGlobalCaptureHotKeys();
    });
    globalCaptureBinding.setChangeHandler([this](const std::optional<GlobalCaptureBinding> &) {
        persistCaptureBinding(globalCaptureBinding.get(), StoredBindings::kGlobalCaptureBindingKey);
    });
    globalAskCaptureBinding.setChangeHandler([this](const std::optional<GlobalCaptureBinding> &) {
        persistCaptureBinding(globalAskCaptureBinding.get(), StoredBindings::kGlobalAskCaptureBindingKey);
    });
}

void KeyboardSettingsState::restore()
{
    const UserDefaults &standard = m_state.standardDefaults();
    keyBindings.restore(StoredBindings::loadKeyBindings(standard));
    globalCaptureEnabled.restore(StoredBindings::loadGlobalCaptureEnabled(standard));
    globalCaptureBinding.restore(StoredBindings::loadGlobalCaptureBinding(standard));
    globalAskCaptureBinding.restore(StoredBindings::loadGlobalAskCaptureBinding(standard));
}

// --- Rebindable shortcuts ---

KeyBinding KeyboardSettingsState::binding(BindableAction action) const
{
    const auto found = keyBindings.get().constFind(toRaw(action));
    return found != keyBindings.get().constEnd() ? *found : defaultBinding(action);
}

KeyBinding KeyboardSettingsState::shortcut(BindableAction action) const
{
    const KeyBinding effective = binding(action);
    return effective.key.isEmpty() ? defaultBinding(action) : effective;
}

std::optional<QString> KeyboardSettingsState::setBinding(const KeyBinding &newBinding, BindableAction action)
{
    const QString display = newBinding.display();
    if (!(newBinding.modifiers & (KeyBinding::kCommand | KeyBinding::kControl)))
        return localized(QStringLiteral("Use Ctrl or Meta so the shortcut doesn't collide with typing."));
    if (ShortcutRegistry::reservedCombos().contains(display))
        return localizedFormat(QStringLiteral("%@ is reserved by the app or the desktop."), {display});
    for (const BindableAction other : allBindableActions()) {
        if (other != action && binding(other).display() == display)
            return localizedFormat(QStringLiteral("%@ is already used by \u201C%@\u201D."), {display, title(other)});
    }
    // The capture keys as they are in effect (an absent binding is the
    // built-in one, with the load-time repair of Ask), switched on or not.
    for (const Kind kind : {Kind::log, Kind::ask}) {
        if (effectiveGlobalCaptureBinding(kind).display == display)
            return localizedFormat(QStringLiteral("%@ is already used by %@ quick capture."), {display, kindName(kind)});
    }
    keyBindings.mutate([&](KeyBindingMap &bindings) { bindings.insert(toRaw(action), newBinding); });
    return std::nullopt;
}

void KeyboardSettingsState::resetBinding(BindableAction action)
{
    keyBindings.mutate([&](KeyBindingMap &bindings) { bindings.remove(toRaw(action)); });
}

// --- Capture hot keys ---

void KeyboardSettingsState::persistCaptureBinding(const std::optional<GlobalCaptureBinding> &binding,
                                                  const QString &key)
{
    StatePersistence::writeOrRemove(m_state.standardDefaults(), key, binding);
    if (!isUpdatingGlobalCaptureBindings)
        applyGlobalCaptureHotKeys();
}

GlobalCaptureBinding KeyboardSettingsState::effectiveGlobalCaptureBinding(Kind kind) const
{
    if (kind == Kind::log)
        return globalCaptureBinding.get().value_or(GlobalCaptureBinding::defaultLog());
    return globalAskCaptureBinding.get().value_or(GlobalCaptureBinding::defaultAsk());
}

ObservableProperty<std::optional<GlobalCaptureBinding>> &KeyboardSettingsState::captureBinding(Kind kind)
{
    return kind == Kind::log ? globalCaptureBinding : globalAskCaptureBinding;
}

const ObservableProperty<bool> &KeyboardSettingsState::captureAvailable(Kind kind) const
{
    return kind == Kind::log ? globalCaptureAvailable : globalAskCaptureAvailable;
}

void KeyboardSettingsState::setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> hotKeys)
{
    m_hotKeys = hotKeys ? std::move(hotKeys) : GlobalHotKeys::unavailable();
}

bool KeyboardSettingsState::globalCaptureSupported() const
{
    return m_hotKeys->isSupported();
}

QString KeyboardSettingsState::globalCaptureUnsupportedMessage()
{
    return localized(QStringLiteral(
        "System-wide shortcuts are not available on this desktop: they need an X11 session. "
        "Quick capture still opens from inside the app."));
}

QString KeyboardSettingsState::refusalMessage(const QString &display) const
{
    if (!globalCaptureSupported())
        return globalCaptureUnsupportedMessage();
    return localizedFormat(QStringLiteral("The desktop refused %@ \u2014 another app may already use it."), {display});
}

bool KeyboardSettingsState::installCapture(Kind kind, const GlobalCaptureBinding &binding)
{
    // The registry outlives any one account's state: a press after this state
    // is gone does nothing.
    QPointer<AppState> state(&m_state);
    return m_hotKeys->install(kind, binding.keyCode, binding.carbonModifiers, [state, kind]() {
        if (state && state->keyboardSettings().onCapturePressed)
            state->keyboardSettings().onCapturePressed(kind);
    });
}

bool KeyboardSettingsState::conflictsWithShortcuts(const GlobalCaptureBinding &binding) const
{
    for (const BindableAction action : allBindableActions()) {
        if (binding.display == this->binding(action).display() || binding.display == defaultBinding(action).display())
            return true;
    }
    return false;
}

void KeyboardSettingsState::applyGlobalCaptureHotKeys()
{
    if (!globalCaptureEnabled.get()) {
        m_hotKeys->unregisterAll();
        globalCaptureAvailable.set(true);
        globalAskCaptureAvailable.set(true);
        return;
    }

    QList<GlobalCaptureBinding> taken;
    for (const Kind kind : {Kind::log, Kind::ask}) {
        ObservableProperty<bool> &available = kind == Kind::log ? globalCaptureAvailable : globalAskCaptureAvailable;
        if (kind == Kind::log && !m_state.addons().enabledAddonIDs.get().contains(kNotepadAddonID)) {
            m_hotKeys->unregister(kind);
            available.set(true);
            continue;
        }
        // Log goes first, so an Ask equal to Log is the one left out.
        const GlobalCaptureBinding binding = effectiveGlobalCaptureBinding(kind);
        const bool duplicate = std::any_of(taken.cbegin(), taken.cend(), [&](const GlobalCaptureBinding &other) {
            return other.sameCombination(binding);
        });
        taken.append(binding);
        if (duplicate || conflictsWithShortcuts(binding) || takesAnEverydayShortcut(binding)) {
            m_hotKeys->unregister(kind);
            available.set(false);
        } else {
            available.set(installCapture(kind, binding));
        }
    }
}

std::optional<QString> KeyboardSettingsState::validateGlobalCaptureBinding(const GlobalCaptureBinding &binding,
                                                                           Kind kind) const
{
    if (modifierCount(binding.carbonModifiers) < 2) {
        if (binding.sameCombination(commandOnlyBinding(kind)))
            return localized(QStringLiteral(
                "Use the confirmed \u201CUse Ctrl+L / Ctrl+A\u201D action for command-only shortcuts."));
        return localized(QStringLiteral("System-wide shortcuts need at least two modifier keys (for example Meta+Alt)."));
    }
    const QString &display = binding.display;
    if (effectiveGlobalCaptureBinding(otherKind(kind)).sameCombination(binding))
        return localizedFormat(QStringLiteral("%@ is already used for %@ capture."), {display, kindName(otherKind(kind))});
    if (ShortcutRegistry::reservedCombos().contains(display))
        return localizedFormat(QStringLiteral("%@ is reserved by the app or the desktop."), {display});
    for (const BindableAction action : allBindableActions()) {
        if (display == this->binding(action).display() || display == defaultBinding(action).display())
            return localizedFormat(QStringLiteral("%@ is already used by \u201C%@\u201D."), {display, title(action)});
    }
    return std::nullopt;
}

std::optional<QString> KeyboardSettingsState::commitGlobalCaptureBinding(
    const std::optional<GlobalCaptureBinding> &binding, Kind kind)
{
    const GlobalCaptureBinding wanted = binding.value_or(
        kind == Kind::log ? GlobalCaptureBinding::defaultLog() : GlobalCaptureBinding::defaultAsk());
    if (std::optional<QString> message = validateGlobalCaptureBinding(wanted, kind))
        return message;

    ObservableProperty<std::optional<GlobalCaptureBinding>> &property = captureBinding(kind);
    const std::optional<GlobalCaptureBinding> previous = property.get();
    property.set(binding);
    if (!globalCaptureEnabled.get() || captureAvailable(kind).get())
        return std::nullopt;
    property.set(previous);
    return refusalMessage(wanted.display);
}

QMap<Kind, QString> KeyboardSettingsState::installCommandQuickCaptureBindings()
{
    const std::optional<GlobalCaptureBinding> previousLog = globalCaptureBinding.get();
    const std::optional<GlobalCaptureBinding> previousAsk = globalAskCaptureBinding.get();
    isUpdatingGlobalCaptureBindings = true;
    globalCaptureBinding.set(GlobalCaptureBinding::commandOnlyLog());
    globalAskCaptureBinding.set(GlobalCaptureBinding::commandOnlyAsk());
    isUpdatingGlobalCaptureBindings = false;
    applyGlobalCaptureHotKeys();

    QMap<Kind, QString> messages;
    if (globalCaptureEnabled.get()) {
        for (const Kind kind : {Kind::log, Kind::ask}) {
            if (!captureAvailable(kind).get())
                messages.insert(kind, refusalMessage(commandOnlyBinding(kind).display));
        }
    }
    if (!messages.isEmpty()) {
        isUpdatingGlobalCaptureBindings = true;
        globalCaptureBinding.set(previousLog);
        globalAskCaptureBinding.set(previousAsk);
        isUpdatingGlobalCaptureBindings = false;
        applyGlobalCaptureHotKeys();
    }
    return messages;
}
