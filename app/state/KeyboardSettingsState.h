#pragma once

#include "platform/GlobalHotKeys.h"
#include "shell/GlobalCaptureBinding.h"
#include "shell/KeyBinding.h"
#include "state/ObservableProperty.h"

#include <functional>
#include <memory>
#include <optional>

class AppState;

// The user's rebound shortcuts and the two system-wide capture hot keys (Log
// and Ask). Installation-wide: always the process's standard defaults. A
// change of the switch or of a binding is stored and then re-applied to the
// hot-key registry, unless a caller changing both bindings holds
// isUpdatingGlobalCaptureBindings to apply once at the end.
class KeyboardSettingsState
{
public:
    explicit KeyboardSettingsState(AppState &state);

    void restore();

    // Empty: no overrides (the key is removed rather than an empty object stored).
    ObservableProperty<KeyBindingMap> keyBindings;
    ObservableProperty<bool> globalCaptureEnabled{true};
    // Absent: the kind's built-in combination applies.
    ObservableProperty<std::optional<GlobalCaptureBinding>> globalCaptureBinding;
    ObservableProperty<std::optional<GlobalCaptureBinding>> globalAskCaptureBinding;
    // False while the kind is wanted but not registered; true otherwise
    // (switch off, or Log not wanted).
    ObservableProperty<bool> globalCaptureAvailable{true};
    ObservableProperty<bool> globalAskCaptureAvailable{true};
    bool isUpdatingGlobalCaptureBindings = false;

    // The stored binding of the kind, else its built-in combination.
    GlobalCaptureBinding effectiveGlobalCaptureBinding(GlobalHotKeys::Kind kind) const;

    // Brings the registrations in line with the settings. Log is wanted only
    // while the notepad add-on is enabled; a kind whose combination is already
    // taken by the other is left unregistered.
    void applyGlobalCaptureHotKeys();

    // The registry the hot keys go to; the default grabs nothing.
    void setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> hotKeys);
    // Called on the main thread when a registered capture key is pressed.
    std::function<void(GlobalHotKeys::Kind)> onCapturePressed;

private:
    void persistCaptureBinding(const std::optional<GlobalCaptureBinding> &binding, const QString &key);
    bool installCapture(GlobalHotKeys::Kind kind, const GlobalCaptureBinding &binding);

    AppState &m_state;
    std::shared_ptr<GlobalHotKeys> m_hotKeys;
};
