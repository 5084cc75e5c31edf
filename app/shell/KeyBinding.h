#pragma once

#include "domain/JsonDecoding.h"

#include <QJsonObject>
#include <QKeyCombination>
#include <QMap>
#include <QString>
#include <QStringList>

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

    static constexpr qint64 kShift = 2;
    static constexpr qint64 kControl = 4;
    static constexpr qint64 kOption = 8;
    static constexpr qint64 kCommand = 16;

    // The one text a shortcut is shown and compared by. The stored bits keep
    // their old names; on this desktop command is Ctrl, control is Meta and
    // option is Alt, written in the order Qt writes key sequences (Meta, Ctrl,
    // Alt, Shift) so that menus and the shortcut sheet agree: command + shift
    // + "n" shows as "Ctrl+Shift+N". A single space shows as "Space", a tab as
    // "Tab", any other key upper-cased; an empty key leaves the modifiers alone.
    QString display() const
    {
        QStringList parts;
        if (modifiers & kControl)
            parts.append(QStringLiteral("Meta"));
        if (modifiers & kCommand)
            parts.append(QStringLiteral("Ctrl"));
        if (modifiers & kOption)
            parts.append(QStringLiteral("Alt"));
        if (modifiers & kShift)
            parts.append(QStringLiteral("Shift"));
        if (key == QLatin1String(" "))
            parts.append(QStringLiteral("Space"));
        else if (key == QLatin1String("\t"))
            parts.append(QStringLiteral("Tab"));
        else if (!key.isEmpty())
            parts.append(key.toUpper());
        return parts.join(QLatin1Char('+'));
    }

    // The menu shortcut: the first character of the key with the modifiers
    // (command Ctrl, control Meta, option Alt). Qt names letter keys by their
    // upper-case character and other printable keys by their own code.
    QKeyCombination keyCombination() const
    {
        Qt::KeyboardModifiers qtModifiers;
        if (modifiers & kCommand)
            qtModifiers |= Qt::ControlModifier;
        if (modifiers & kControl)
            qtModifiers |= Qt::MetaModifier;
        if (modifiers & kOption)
            qtModifiers |= Qt::AltModifier;
        if (modifiers & kShift)
            qtModifiers |= Qt::ShiftModifier;
        if (key.isEmpty())
            return QKeyCombination(qtModifiers, Qt::Key_unknown);
        const QChar first = key.at(0);
        if (first == QLatin1Char('\t'))
            return QKeyCombination(qtModifiers, Qt::Key_Tab);
        return QKeyCombination(qtModifiers, static_cast<Qt::Key>(first.toUpper().unicode()));
    }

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
