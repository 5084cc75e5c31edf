#pragma once

#include "domain/RawValue.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QString>

#include <optional>

// The appearance the user chose in the settings. Stored as its raw text under
// "appearance" in the standard preferences.
enum class AppAppearance {
    system,       // "System": follows the desktop's light or dark look
    light,        // "Light"
    dark,         // "Dark"
    sepia,        // "Sepia": warmer surfaces and text in the light look
    highContrast, // "High contrast": opaque fixed colours and the chosen palettes
};

QString toRaw(AppAppearance appearance);
template<>
std::optional<AppAppearance> fromRaw<AppAppearance>(const QString &raw);

inline size_t qHash(AppAppearance appearance, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(appearance), seed);
}

namespace AppAppearances {

inline const QString kDefaultsKey = QStringLiteral("appearance");

// Every case, in the order of the settings' picker.
QList<AppAppearance> allCases();

// The stored choice, read afresh on every call: a missing or unknown text gives
// `light`. Never writes and never fails.
AppAppearance stored(const UserDefaults &defaults);
AppAppearance stored();

} // namespace AppAppearances
