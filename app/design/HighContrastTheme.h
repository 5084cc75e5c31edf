#pragma once

#include "design/DesignColor.h"
#include "domain/RawValue.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The accent colour the user picks for the high-contrast appearance.
enum class HighContrastAccent {
    blue,     // "Blue"
    green,    // "Green"
    purple,   // "Purple"
    amber,    // "Amber"
    graphite, // "Graphite"
};

// The palette that replaces the priority reds in the high-contrast appearance.
enum class HighContrastPriority {
    red,       // "Red"
    vermilion, // "Vermilion"
    magenta,   // "Magenta"
    graphite,  // "Graphite"
};

QString toRaw(HighContrastAccent accent);
template<>
std::optional<HighContrastAccent> fromRaw<HighContrastAccent>(const QString &raw);
QString toRaw(HighContrastPriority priority);
template<>
std::optional<HighContrastPriority> fromRaw<HighContrastPriority>(const QString &raw);

// Hashing uses the raw text, as the stored form does.
inline size_t qHash(HighContrastAccent accent, size_t seed = 0) noexcept
{
    return qHash(toRaw(accent), seed);
}
inline size_t qHash(HighContrastPriority priority, size_t seed = 0) noexcept
{
    return qHash(toRaw(priority), seed);
}

// The four colours of one accent: what the high-contrast accent tokens read.
struct AccentPalette
{
    Rgba tint;   // interactiveAccentTint
    Rgba icon;   // interactiveAccentIcon
    Rgba accent; // interactiveAccent, unreadIndicator
    Rgba deep;   // interactiveAccentText, interactiveActionFill, glyphs, editor selection

    friend bool operator==(const AccentPalette &, const AccentPalette &) = default;
};

// The four colours of one priority palette.
struct PriorityPalette
{
    Rgba mediumFill;
    Rgba mediumText;
    Rgba highText;
    Rgba highFill;

    friend bool operator==(const PriorityPalette &, const PriorityPalette &) = default;
};

namespace HighContrastTheme {

inline const QString kAccentKey = QStringLiteral("highContrastAccent");
inline const QString kPriorityKey = QStringLiteral("highContrastPriority");

QList<HighContrastAccent> allAccents();
QList<HighContrastPriority> allPriorities();

AccentPalette palette(HighContrastAccent accent);
PriorityPalette palette(HighContrastPriority priority);

// The stored choices, read afresh on every call; a missing text or one that is
// not exactly a raw value gives `blue` and `red`.
HighContrastAccent accent(const UserDefaults &defaults);
HighContrastAccent accent();
HighContrastPriority priority(const UserDefaults &defaults);
HighContrastPriority priority();

} // namespace HighContrastTheme
