#include "domain/TeamChannelMutation.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<TeamChannelMutation::Kind> kTeamChannelMutationRawTexts[] = {
    {TeamChannelMutation::Kind::create, u"create"},
    {TeamChannelMutation::Kind::set, u"set"},
    {TeamChannelMutation::Kind::delete_, u"delete"},
};

} // namespace

QString toRaw(TeamChannelMutation::Kind kind)
{
    return RawValue::text(kTeamChannelMutationRawTexts, kind);
}

template<>
std::optional<TeamChannelMutation::Kind> fromRaw<TeamChannelMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamChannelMutationRawTexts, raw);
}

size_t qHash(const TeamChannelMutation &mutation, size_t seed)
{
    return Hashing::combine(seed, mutation.opID, mutation.channelID, mutation.authorMemberID, mutation.kind,
                            mutation.hlc, mutation.name, mutation.description, mutation.researchTools,
                            mutation.archived);
}
