#pragma once

#include "domain/JsonDecoding.h"

#include <QJsonObject>
#include <QString>

#include <limits>

// One system-wide capture hot key as it is stored: the key code and modifier
// mask in the stored convention (modifier mask: command 0x100, shift 0x200,
// option 0x800, control 0x1000; caps lock 0x400 counts for nothing), and the
// text shown for the combination in the form of KeyBinding::display(). The hot-key layer maps them to the
// desktop's keys when it registers them.
//
// Header-only: the application state (no widgets) reads and stores it, while
// this area builds into the widget library.
struct GlobalCaptureBinding
{
    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;
    QString display;

    bool operator==(const GlobalCaptureBinding &) const = default;

    static constexpr quint32 kCommand = 0x100;
    static constexpr quint32 kShift = 0x200;
    static constexpr quint32 kOption = 0x800;
    static constexpr quint32 kControl = 0x1000;

    // The built-in combinations that apply while nothing is stored: control +
    // option + L (key code 37) for Log and + A (key code 0) for Ask. Control
    // shows as Meta and option as Alt on this desktop.
    static GlobalCaptureBinding defaultLog() { return {37, kControl | kOption, QStringLiteral("Meta+Alt+L")}; }
    static GlobalCaptureBinding defaultAsk() { return {0, kControl | kOption, QStringLiteral("Meta+Alt+A")}; }
    // What Ask becomes at load when a stored Log took the default Ask keys.
    static GlobalCaptureBinding repairedAsk() { return {0, kControl | kOption | kShift, QStringLiteral("Meta+Alt+Shift+A")}; }
    // The command-only pair the user can take after a confirmation.
    static GlobalCaptureBinding commandOnlyLog() { return {37, kCommand, QStringLiteral("Ctrl+L")}; }
    static GlobalCaptureBinding commandOnlyAsk() { return {0, kCommand, QStringLiteral("Ctrl+A")}; }

    // Same keys, whatever the display text says.
    bool sameCombination(const GlobalCaptureBinding &other) const
    {
        return keyCode == other.keyCode && carbonModifiers == other.carbonModifiers;
    }

    // {"keyCode": …, "carbonModifiers": …, "display": …}
    QJsonObject toJson() const
    {
        return QJsonObject{{QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
                           {QStringLiteral("carbonModifiers"), static_cast<qint64>(carbonModifiers)},
                           {QStringLiteral("display"), display}};
    }

    // Every member required; the two numbers must be whole and fit in 32
    // unsigned bits. Throws DecodingError.
    static GlobalCaptureBinding fromJson(const QJsonObject &object)
    {
        GlobalCaptureBinding binding;
        binding.keyCode = requireUInt32(object, QStringLiteral("keyCode"));
        binding.carbonModifiers = requireUInt32(object, QStringLiteral("carbonModifiers"));
        binding.display = Json::requireString(object, QStringLiteral("display"));
        return binding;
    }

private:
    static quint32 requireUInt32(const QJsonObject &object, const QString &key)
    {
        const qint64 number = Json::requireInt(object, key);
        if (number < 0 || number > std::numeric_limits<quint32>::max())
            throw DecodingError(key, QStringLiteral("out of range"));
        return static_cast<quint32>(number);
    }
};
