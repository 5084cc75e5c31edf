#include "domain/MeetingLink.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<MeetingLink::Provider> kProviderTexts[] = {
    {MeetingLink::Provider::zoom, u"Zoom"},
    {MeetingLink::Provider::teams, u"Teams"},
    {MeetingLink::Provider::meet, u"Meet"},
    {MeetingLink::Provider::webex, u"Webex"},
};

} // namespace

QString toRaw(MeetingLink::Provider provider)
{
    return RawValue::text(kProviderTexts, provider);
}

template<>
std::optional<MeetingLink::Provider> fromRaw<MeetingLink::Provider>(const QString &raw)
{
    return RawValue::find(kProviderTexts, raw);
}

size_t qHash(const MeetingLink &link, size_t seed) noexcept
{
    return Hashing::combine(seed, toRaw(link.provider), link.url);
}
