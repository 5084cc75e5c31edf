#include "domain/MeetingRSVP.h"

namespace {

constexpr RawValue::Entry<MeetingRSVP> kMeetingRSVPRawTexts[] = {
    {MeetingRSVP::accept, u"accept"},
    {MeetingRSVP::tentative, u"tentative"},
    {MeetingRSVP::decline, u"decline"},
};

} // namespace

QString toRaw(MeetingRSVP response)
{
    return RawValue::text(kMeetingRSVPRawTexts, response);
}

template<>
std::optional<MeetingRSVP> fromRaw<MeetingRSVP>(const QString &raw)
{
    return RawValue::find(kMeetingRSVPRawTexts, raw);
}

QList<MeetingRSVP> allMeetingRSVPs()
{
    return RawValue::cases(kMeetingRSVPRawTexts);
}
