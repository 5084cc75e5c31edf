#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// The look of the application's icon, chosen on the advanced settings page
// and stored as its raw text under "appIconStyle" in the shared settings.
enum class AppIconStyle {
    glass,
    ivory,
    lilac,
    midnight,
    signal,
    film,
};

QString toRaw(AppIconStyle style);
template<>
std::optional<AppIconStyle> fromRaw<AppIconStyle>(const QString &raw);

namespace AppIconStyles {

inline const QString kDefaultsKey = QStringLiteral("appIconStyle");

QList<AppIconStyle> allCases();

// The style a stored text stands for: the earlier names "ink" and "amber"
// are `midnight` and `ivory`; a missing or unknown text is `glass`.
AppIconStyle resolved(const std::optional<QString> &stored);

} // namespace AppIconStyles
