#include "domain/NotificationMode.h"

#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<NotificationMode> kRawTexts[] = {
    {NotificationMode::allNew, u"Every new email"},
    {NotificationMode::actionItems, u"Only action items"},
    {NotificationMode::selectedTags, u"Only selected tags"},
};

} // namespace

QString toRaw(NotificationMode mode)
{
    return RawValue::text(kRawTexts, mode);
}

template<>
std::optional<NotificationMode> fromRaw<NotificationMode>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}

QList<NotificationMode> allNotificationModes()
{
    return RawValue::cases(kRawTexts);
}

QString label(NotificationMode mode)
{
    return localized(toRaw(mode));
}
