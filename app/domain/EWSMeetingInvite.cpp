#include "domain/EWSMeetingInvite.h"

#include "domain/Hashing.h"

bool EWSMeetingInvite::hasResponded() const
{
    const QString response = myResponse.toLower();
    return response == u"accept" || response == u"tentative" || response == u"decline";
}

QString EWSMeetingInvite::responseTypeFromGraph(const QString &graphResponse)
{
    if (graphResponse == u"accepted")
        return QStringLiteral("Accept");
    if (graphResponse == u"tentativelyAccepted")
        return QStringLiteral("Tentative");
    if (graphResponse == u"declined")
        return QStringLiteral("Decline");
    if (graphResponse == u"notResponded" || graphResponse == u"none")
        return QStringLiteral("NoResponseReceived");
    return QString();
}

size_t qHash(const EWSMeetingInvite &invite, size_t seed) noexcept
{
    return Hashing::combine(seed, invite.start, invite.end, invite.location, invite.isAllDay,
                            invite.associatedCalendarItemId, invite.myResponse);
}
