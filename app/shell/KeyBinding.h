#pragma once

#include "domain/JsonDecoding.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

// One rebound in-app shortcut. `key` is the key's text (normally one
// lower-case character; " " is the space bar, "\t" the tab key); `modifiers`
// is a bit set: shift 2, control 4, option 8, command 16.
//
// Header-only: the application state (no widgets) reads and stores it, while
// this area builds into the widget library.
struct KeyBinding
{
    QString key;
    qint64 modifiers = 0;

    bool operator==(const KeyBinding &) const = default;

    // {"key": …, "modifiers": …}
    QJsonObject toJson() const
    {
        return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("modifiers"), modifiers}};
    }

    // Both members required with their types; throws DecodingError.
    static KeyBinding fromJson(const QJsonObject &object)
    {
        KeyBinding binding;
        binding.key = Json::requireString(object, QStringLiteral("key"));
        binding.modifiers = Json::requireInt(object, QStringLiteral("modifiers"));
        return binding;
    }
};

// Overrides by action identifier. Identifiers this version does not know are
// kept, so that they survive a save.
using KeyBindingMap = QMap<QString, KeyBinding>;
