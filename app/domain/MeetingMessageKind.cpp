#include "domain/MeetingMessageKind.h"

std::optional<MeetingMessageKind> meetingMessageKind(const QString &itemClass)
{
    const QString lowered = itemClass.toLower();
    if (lowered.startsWith(u"ipm.schedule.meeting.request"))
        return MeetingMessageKind::request;
    if (lowered.startsWith(u"ipm.schedule.meeting.canceled"))
        return MeetingMessageKind::cancellation;
    return std::nullopt;
}
