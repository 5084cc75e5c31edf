#include "collab/TeamMemberChannelAccess.h"

namespace {

const RawValue::Entry<TeamMemberChannelAccess::Mode> kModes[] = {
    {TeamMemberChannelAccess::Mode::all, u"all"},
    {TeamMemberChannelAccess::Mode::selected, u"selected"},
};

bool isConversationId(const QString &id)
{
    return id.startsWith(u"dm:") || id.startsWith(u"group:") || id.startsWith(u"private:");
}

} // namespace

bool TeamMemberChannelAccess::allows(const QString &id) const
{
    if (isConversationId(id))
        return conversationIds.contains(id);
    return mode == Mode::all || channelIds.contains(id);
}

QString toRaw(TeamMemberChannelAccess::Mode mode)
{
    return RawValue::text(kModes, mode);
}

template<>
std::optional<TeamMemberChannelAccess::Mode> fromRaw<TeamMemberChannelAccess::Mode>(const QString &raw)
{
    return RawValue::find(kModes, raw);
}
