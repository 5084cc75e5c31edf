#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Stamps of the collaboration hybrid logical clock: 13 zero-padded decimal
// digits of milliseconds since 1970, "-", a 4-digit lower-case hexadecimal
// counter, "-" and the authoring device's identifier. Stamps compare as plain
// text in byte order (a greater text is newer); the empty text is older than
// every stamp.
class TeamHybridClock
{
public:
    // Length of the fixed prefix "ddddddddddddd-xxxx-" in front of the device.
    static constexpr qsizetype kPrefixLength = 19;
    static constexpr qsizetype kMaxUtf8Bytes = 512;

    // The text itself when it is a well-formed stamp: more than 19
    // characters, at most 512 UTF-8 bytes, the prefix above and a device part
    // of printable ASCII without space ("!" to "~"). None otherwise.
    static std::optional<QString> validated(const std::optional<QString> &value);
    // The same for a JSON member: anything but a string is no stamp.
    static std::optional<QString> validated(const QJsonValue &value);

    // The text after the prefix; empty for a text too short to have one.
    static QString devicePart(const QString &stamp);
};
