#pragma once

#include "platform/GlobalHotKeys.h"
#include "shell/GlobalCaptureBinding.h"
#include "shell/KeyBinding.h"
#include "shell/core/BindableAction.h"
#include "state/ObservableProperty.h"

#include <QMap>

#include <functional>
#include <memory>
#include <optional>

class AppState;

// The user's rebound shortcuts and the two system-wide capture hot keys (Log
// and Ask). Installation-wide: always the process's standard defaults. A
// change of the switch or of a binding is stored and then re-applied to the
// hot-key registry, unless a caller changing both bindings holds
// isUpdatingGlobalCaptureBindings to apply once at the end.
//
// Operations that validate user input return the message to show in place,
// or nullopt when the input was accepted.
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

    // --- Rebindable shortcuts ---

    // The user's binding of the action, else its default.
    KeyBinding binding(BindableAction action) const;
    // The binding the action's menu command uses: the effective binding, or
    // the default where the effective binding has no key.
    KeyBinding shortcut(BindableAction action) const;
    // Validates and stores; nothing changes when a rule refuses.
    std::optional<QString> setBinding(const KeyBinding &binding, BindableAction action);
    // Back to the default (the persistence step runs even without an entry).
    void resetBinding(BindableAction action);

    // --- Capture hot keys ---

    // The stored binding of the kind, else its built-in combination.
    GlobalCaptureBinding effectiveGlobalCaptureBinding(GlobalHotKeys::Kind kind) const;

    // Brings the registrations in line with the settings. Log is wanted only
    // while the notepad add-on is enabled; a kind whose combination is already
    // taken by the other, or by an in-app shortcut, or that would take Ctrl
    // with a key from every other program, is left unregistered.
    void applyGlobalCaptureHotKeys();

    // Validates a new binding of the kind (nullopt: back to the built-in one),
    // stores it and checks the desktop accepted it; a refused binding is
    // replaced by the previous one again.
    std::optional<QString> commitGlobalCaptureBinding(const std::optional<GlobalCaptureBinding> &binding,
                                                      GlobalHotKeys::Kind kind);
    // Switches both kinds to the command-only pair without validation; the
    // messages of the kinds that could not be registered (both previous
    // bindings are then back). Empty: success.
    QMap<GlobalHotKeys::Kind, QString> installCommandQuickCaptureBindings();

    // The rules a new capture binding must pass; nullopt when it passes.
    std::optional<QString> validateGlobalCaptureBinding(const GlobalCaptureBinding &binding,
                                                        GlobalHotKeys::Kind kind) const;

    // False where this desktop offers no way to grab keys (Wayland, no
    // display); the settings then show globalCaptureUnsupportedMessage().
    bool globalCaptureSupported() const;
    static QString globalCaptureUnsupportedMessage();

    // The registry the hot keys go to; the default grabs nothing.
    void setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> hotKeys);
    // Called on the main thread when a registered capture key is pressed.
    std::function<void(GlobalHotKeys::Kind)> onCapturePressed;

private:
    void persistCaptureBinding(const std::optional<GlobalCaptureBinding> &binding, const QString &key);
    bool installCapture(GlobalHotKeys::Kind kind, const GlobalCaptureBinding &binding);
    bool conflictsWithShortcuts(const GlobalCaptureBinding &binding) const;
    ObservableProperty<std::optional<GlobalCaptureBinding>> &captureBinding(GlobalHotKeys::Kind kind);
    const ObservableProperty<bool> &captureAvailable(GlobalHotKeys::Kind kind) const;
    QString refusalMessage(const QString &display) const;

    AppState &m_state;
    std::shared_ptr<GlobalHotKeys> m_hotKeys;
};
