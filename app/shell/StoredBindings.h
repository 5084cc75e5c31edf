#pragma once

#include "platform/UserDefaults.h"
#include "shell/GlobalCaptureBinding.h"
#include "shell/KeyBinding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// The keyboard shortcut overrides and capture hot keys as the standard
// settings hold them: shared by every account, read once by each account's
// state and written back by its change handlers. Bad or wrongly shaped stored
// data reads as "nothing stored", silently; it stays until the next change
// overwrites it.
//
// Header-only: the application state (no widgets) uses it, while this area
// builds into the widget library.
namespace StoredBindings {

inline const QString kKeyBindingsKey = QStringLiteral("keyBindings");
inline const QString kGlobalCaptureEnabledKey = QStringLiteral("globalCaptureEnabled");
inline const QString kGlobalCaptureBindingKey = QStringLiteral("globalCaptureBinding");
inline const QString kGlobalAskCaptureBindingKey = QStringLiteral("globalAskCaptureBinding");

namespace detail {

inline std::optional<QJsonObject> storedObject(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QByteArray> bytes = defaults.data(key);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

inline std::optional<GlobalCaptureBinding> loadCaptureBinding(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QJsonObject> object = storedObject(defaults, key);
    if (!object)
        return std::nullopt;
    try {
        return GlobalCaptureBinding::fromJson(*object);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace detail

// The overrides by action identifier; one malformed member empties the whole
// map, as a failed decode of the stored object would.
inline KeyBindingMap loadKeyBindings(const UserDefaults &defaults)
{
    const std::optional<QJsonObject> object = detail::storedObject(defaults, kKeyBindingsKey);
    if (!object)
        return {};
    KeyBindingMap bindings;
    try {
        for (auto it = object->begin(); it != object->end(); ++it) {
            if (!it.value().isObject())
                return {};
            bindings.insert(it.key(), KeyBinding::fromJson(it.value().toObject()));
        }
    } catch (const DecodingError &) {
        return {};
    }
    return bindings;
}

// The master switch; anything but a stored truth value reads as on.
inline bool loadGlobalCaptureEnabled(const UserDefaults &defaults)
{
    return defaults.boolean(kGlobalCaptureEnabledKey).value_or(true);
}

// Absent: the built-in combination of the kind applies.
inline std::optional<GlobalCaptureBinding> loadGlobalCaptureBinding(const UserDefaults &defaults)
{
    return detail::loadCaptureBinding(defaults, kGlobalCaptureBindingKey);
}

// Absent: the built-in Ask combination applies. An Ask that would take the
// same keys as Log is repaired here, in memory only (the repair reaches the
// settings with the next change of Ask): when Log holds the built-in Ask keys,
// Ask moves to Meta+Alt+Shift+A; otherwise Ask falls back to its built-in
// combination, which then differs from Log.
inline std::optional<GlobalCaptureBinding> loadGlobalAskCaptureBinding(const UserDefaults &defaults)
{
    const std::optional<GlobalCaptureBinding> stored = detail::loadCaptureBinding(defaults, kGlobalAskCaptureBindingKey);
    const GlobalCaptureBinding log = loadGlobalCaptureBinding(defaults).value_or(GlobalCaptureBinding::defaultLog());
    const GlobalCaptureBinding ask = stored.value_or(GlobalCaptureBinding::defaultAsk());
    if (!ask.sameCombination(log))
        return stored;
    if (log.sameCombination(GlobalCaptureBinding::defaultAsk()))
        return GlobalCaptureBinding::repairedAsk();
    return std::nullopt;
}

// A non-empty map as one JSON object (data value); an empty map removes the
// key, so "no overrides" is never stored as an empty object.
inline void storeKeyBindings(UserDefaults &defaults, const KeyBindingMap &bindings)
{
    if (bindings.isEmpty()) {
        defaults.remove(kKeyBindingsKey);
        return;
    }
    QJsonObject object;
    for (auto it = bindings.begin(); it != bindings.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    defaults.setData(kKeyBindingsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace StoredBindings
