#include "workspace/TeamTaskMutation.h"

#include "collab/TeamHybridClock.h"

namespace {

const RawValue::Entry<TeamTaskMutation::Kind> kTeamTaskMutationKinds[] = {
    {TeamTaskMutation::Kind::create, u"create"},
    {TeamTaskMutation::Kind::set, u"set"},
};

} // namespace

QString toRaw(TeamTaskMutation::Kind kind)
{
    return RawValue::text(kTeamTaskMutationKinds, kind);
}

template<>
std::optional<TeamTaskMutation::Kind> fromRaw<TeamTaskMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamTaskMutationKinds, raw);
}

bool TeamTaskMutation::isValid() const
{
    using namespace TeamTaskFields;
    if (!validIdentifier(opID) || !validIdentifier(authorMemberID) || !validIdentifier(itemID))
        return false;
    if (!TeamHybridClock::validated(std::optional<QString>(hlc)))
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!isValidWireValue(it.value(), it.key()))
            return false;
    }
    if (kind == Kind::set) {
        return fields.contains(TeamTaskField::updatedAt) && !fields.contains(TeamTaskField::createdAt)
            && fields.size() >= 2;
    }
    if (fields.contains(TeamTaskField::archived))
        return false;
    const QString created = fields.value(TeamTaskField::createdAt);
    const QString updated = fields.value(TeamTaskField::updatedAt);
    if (!isMillisecondsText(created) || !isMillisecondsText(updated))
        return false;
    return updated.toLongLong() >= created.toLongLong();
}
