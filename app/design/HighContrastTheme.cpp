#include "design/HighContrastTheme.h"

#include "design/DesignDefaults.h"

namespace {

constexpr RawValue::Entry<HighContrastAccent> kAccentTexts[] = {
    {HighContrastAccent::blue, u"Blue"},
    {HighContrastAccent::green, u"Green"},
    {HighContrastAccent::purple, u"Purple"},
    {HighContrastAccent::amber, u"Amber"},
    {HighContrastAccent::graphite, u"Graphite"},
};

constexpr RawValue::Entry<HighContrastPriority> kPriorityTexts[] = {
    {HighContrastPriority::red, u"Red"},
    {HighContrastPriority::vermilion, u"Vermilion"},
    {HighContrastPriority::magenta, u"Magenta"},
    {HighContrastPriority::graphite, u"Graphite"},
};

struct AccentRow
{
    HighContrastAccent accent;
    quint32 tint, icon, colour, deep;
};

constexpr AccentRow kAccentRows[] = {
    {HighContrastAccent::blue, 0xEEF3FF, 0xDCE6FF, 0x2563EB, 0x1D4ED8},
    {HighContrastAccent::green, 0xEAF6F0, 0xCDEBDC, 0x12855A, 0x0F6B49},
    {HighContrastAccent::purple, 0xF2ECFC, 0xE2D4FA, 0x6D34CE, 0x5A2AAC},
    {HighContrastAccent::amber, 0xFBF2E0, 0xF4E3BB, 0xB8790C, 0x754C05},
    {HighContrastAccent::graphite, 0xF0F0F2, 0xDEDEE3, 0x3A3A42, 0x2A2A31},
};

struct PriorityRow
{
    HighContrastPriority priority;
    quint32 mediumFill, mediumText, highText, highFill;
};

constexpr PriorityRow kPriorityRows[] = {
    {HighContrastPriority::red, 0xA45C4E, 0x804438, 0xAD1F14, 0xC81E1E},
    {HighContrastPriority::vermilion, 0xA8663C, 0x80491F, 0x9A3412, 0xC2410C},
    {HighContrastPriority::magenta, 0xA45A80, 0x803E60, 0x9D174D, 0xBE185D},
    {HighContrastPriority::graphite, 0x696975, 0x454550, 0x2A2A31, 0x3A3A42},
};

} // namespace

QString toRaw(HighContrastAccent accent)
{
    return RawValue::text(kAccentTexts, accent);
}

template<>
std::optional<HighContrastAccent> fromRaw<HighContrastAccent>(const QString &raw)
{
    return RawValue::find(kAccentTexts, raw);
}

QString toRaw(HighContrastPriority priority)
{
    return RawValue::text(kPriorityTexts, priority);
}

template<>
std::optional<HighContrastPriority> fromRaw<HighContrastPriority>(const QString &raw)
{
    return RawValue::find(kPriorityTexts, raw);
}

namespace HighContrastTheme {

QList<HighContrastAccent> allAccents()
{
    return RawValue::cases(kAccentTexts);
}

QList<HighContrastPriority> allPriorities()
{
    return RawValue::cases(kPriorityTexts);
}

AccentPalette palette(HighContrastAccent accent)
{
    for (const AccentRow &row : kAccentRows) {
        if (row.accent == accent)
            return {Rgba::hex(row.tint), Rgba::hex(row.icon), Rgba::hex(row.colour), Rgba::hex(row.deep)};
    }
    Q_UNREACHABLE();
    return {};
}

PriorityPalette palette(HighContrastPriority priority)
{
    for (const PriorityRow &row : kPriorityRows) {
        if (row.priority == priority) {
            return {Rgba::hex(row.mediumFill), Rgba::hex(row.mediumText), Rgba::hex(row.highText),
                    Rgba::hex(row.highFill)};
        }
    }
    Q_UNREACHABLE();
    return {};
}

HighContrastAccent accent(const UserDefaults &defaults)
{
    const std::optional<QString> raw = defaults.string(kAccentKey);
    return raw ? fromRaw<HighContrastAccent>(*raw).value_or(HighContrastAccent::blue)
               : HighContrastAccent::blue;
}

HighContrastAccent accent()
{
    return accent(designDefaults());
}

HighContrastPriority priority(const UserDefaults &defaults)
{
    const std::optional<QString> raw = defaults.string(kPriorityKey);
    return raw ? fromRaw<HighContrastPriority>(*raw).value_or(HighContrastPriority::red)
               : HighContrastPriority::red;
}

HighContrastPriority priority()
{
    return priority(designDefaults());
}

} // namespace HighContrastTheme
