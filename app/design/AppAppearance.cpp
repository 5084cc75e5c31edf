#include "design/AppAppearance.h"

#include "design/DesignDefaults.h"

namespace {

constexpr RawValue::Entry<AppAppearance> kAppAppearanceRawTexts[] = {
    {AppAppearance::system, u"System"},
    {AppAppearance::light, u"Light"},
    {AppAppearance::dark, u"Dark"},
    {AppAppearance::sepia, u"Sepia"},
    {AppAppearance::highContrast, u"High contrast"},
};

} // namespace

QString toRaw(AppAppearance appearance)
{
    return RawValue::text(kAppAppearanceRawTexts, appearance);
}

template<>
std::optional<AppAppearance> fromRaw<AppAppearance>(const QString &raw)
{
    return RawValue::find(kAppAppearanceRawTexts, raw);
}

namespace AppAppearances {

QList<AppAppearance> allCases()
{
    return RawValue::cases(kAppAppearanceRawTexts);
}

AppAppearance stored(const UserDefaults &defaults)
{
    const std::optional<QString> raw = defaults.string(kDefaultsKey);
    if (!raw)
        return AppAppearance::light;
    return fromRaw<AppAppearance>(*raw).value_or(AppAppearance::light);
}

AppAppearance stored()
{
    return stored(designDefaults());
}

} // namespace AppAppearances
