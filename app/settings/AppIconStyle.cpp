#include "settings/AppIconStyle.h"

namespace {

constexpr RawValue::Entry<AppIconStyle> kNames[] = {
    {AppIconStyle::glass, u"glass"},       {AppIconStyle::ivory, u"ivory"},   {AppIconStyle::lilac, u"lilac"},
    {AppIconStyle::midnight, u"midnight"}, {AppIconStyle::signal, u"signal"}, {AppIconStyle::film, u"film"},
};

} // namespace

QString toRaw(AppIconStyle style)
{
    return RawValue::text(kNames, style);
}

template<>
std::optional<AppIconStyle> fromRaw<AppIconStyle>(const QString &raw)
{
    return RawValue::find(kNames, raw);
}

QList<AppIconStyle> AppIconStyles::allCases()
{
    return RawValue::cases(kNames);
}

AppIconStyle AppIconStyles::resolved(const std::optional<QString> &stored)
{
    if (!stored)
        return AppIconStyle::glass;
    if (*stored == u"ink")
        return AppIconStyle::midnight;
    if (*stored == u"amber")
        return AppIconStyle::ivory;
    return fromRaw<AppIconStyle>(*stored).value_or(AppIconStyle::glass);
}
