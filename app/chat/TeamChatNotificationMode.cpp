#include "chat/TeamChatNotificationMode.h"

namespace {

constexpr RawValue::Entry<TeamChatNotificationMode> kTeamChatNotificationModeRawTexts[] = {
    {TeamChatNotificationMode::all, u"All messages"},
    {TeamChatNotificationMode::mentions, u"Mentions only"},
    {TeamChatNotificationMode::muted, u"None"},
};

} // namespace

QString toRaw(TeamChatNotificationMode mode)
{
    return RawValue::text(kTeamChatNotificationModeRawTexts, mode);
}

template<>
std::optional<TeamChatNotificationMode> fromRaw<TeamChatNotificationMode>(const QString &raw)
{
    return RawValue::find(kTeamChatNotificationModeRawTexts, raw);
}
