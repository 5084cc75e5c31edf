#include "domain/NotificationMode.h"

#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<NotificationMode> kNotificationModeRawTexts[] = {
    {NotificationMode::allNew, u"Every new email"},
    {NotificationMode::actionItems, u"Only action items"},
    {NotificationMode::selectedTags, u"Only selected tags"},
};

} // namespace

QString toRaw(NotificationMode mode)
{
    return RawValue::text(kNotificationModeRawTexts, mode);
}

template<>
std::optional<NotificationMode> fromRaw<NotificationMode>(const QString &raw)
{
    return RawValue::find(kNotificationModeRawTexts, raw);
}

QList<NotificationMode> allNotificationModes()
{
    return RawValue::cases(kNotificationModeRawTexts);
}

QString label(NotificationMode mode)
{
    return localized(toRaw(mode));
}
