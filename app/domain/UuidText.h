#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// UUIDs in their standard text form: 36 characters, hexadecimal digits in
// groups of 8-4-4-4-12 separated by hyphens, no braces.
namespace UuidText {

// The standard form in upper case, as UUIDs are written by the application.
QString write(const QUuid &uuid);

// Reads the standard form in either letter case; anything else (braces, a
// missing hyphen, a wrong length or digit) gives no UUID.
std::optional<QUuid> read(QStringView text);

} // namespace UuidText
