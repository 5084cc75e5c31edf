#include "state/KeyboardSettingsState.h"

#include "shell/StoredBindings.h"
#include "state/AddonsState.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

#include <QPointer>

namespace {

const QString kNotepadAddonID = QStringLiteral("notepad");

bool sameCombination(const GlobalCaptureBinding &a, const GlobalCaptureBinding &b)
{
    return a.keyCode == b.keyCode && a.carbonModifiers == b.carbonModifiers;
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

void KeyboardSettingsState::persistCaptureBinding(const std::optional<GlobalCaptureBinding> &binding,
                                                  const QString &key)
{
    StatePersistence::writeOrRemove(m_state.standardDefaults(), key, binding);
    if (!isUpdatingGlobalCaptureBindings)
        applyGlobalCaptureHotKeys();
}

GlobalCaptureBinding KeyboardSettingsState::effectiveGlobalCaptureBinding(GlobalHotKeys::Kind kind) const
{
    if (kind == GlobalHotKeys::Kind::log)
        return globalCaptureBinding.get().value_or(GlobalCaptureBinding::defaultLog());
    return globalAskCaptureBinding.get().value_or(GlobalCaptureBinding::defaultAsk());
}

void KeyboardSettingsState::setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> hotKeys)
{
    m_hotKeys = hotKeys ? std::move(hotKeys) : GlobalHotKeys::unavailable();
}

bool KeyboardSettingsState::installCapture(GlobalHotKeys::Kind kind, const GlobalCaptureBinding &binding)
{
    // The registry outlives any one account's state: a press after this state
    // is gone does nothing.
    QPointer<AppState> state(&m_state);
    return m_hotKeys->install(kind, binding.keyCode, binding.carbonModifiers, [state, kind]() {
        if (state && state->keyboardSettings().onCapturePressed)
            state->keyboardSettings().onCapturePressed(kind);
    });
}

void KeyboardSettingsState::applyGlobalCaptureHotKeys()
{
    if (!globalCaptureEnabled.get()) {
        m_hotKeys->unregisterAll();
        globalCaptureAvailable.set(true);
        globalAskCaptureAvailable.set(true);
        return;
    }

    std::optional<GlobalCaptureBinding> logBinding;
    if (m_state.addons().enabledAddonIDs.get().contains(kNotepadAddonID)) {
        logBinding = effectiveGlobalCaptureBinding(GlobalHotKeys::Kind::log);
        globalCaptureAvailable.set(installCapture(GlobalHotKeys::Kind::log, *logBinding));
    } else {
        m_hotKeys->unregister(GlobalHotKeys::Kind::log);
        globalCaptureAvailable.set(true);
    }

    // Log goes first, so an Ask binding equal to Log is the one left out.
    const GlobalCaptureBinding askBinding = effectiveGlobalCaptureBinding(GlobalHotKeys::Kind::ask);
    if (logBinding && sameCombination(*logBinding, askBinding)) {
        m_hotKeys->unregister(GlobalHotKeys::Kind::ask);
        globalAskCaptureAvailable.set(false);
    } else {
        globalAskCaptureAvailable.set(installCapture(GlobalHotKeys::Kind::ask, askBinding));
    }
}
