#include "workspace/TeamPerson.h"

namespace {

const RawValue::Entry<TeamPersonField> kTeamPersonFields[] = {
    {TeamPersonField::name, u"name"},
    {TeamPersonField::workEmail, u"workEmail"},
    {TeamPersonField::position, u"position"},
    {TeamPersonField::institute, u"institute"},
    {TeamPersonField::status, u"status"},
    {TeamPersonField::collaborationMemberId, u"collaborationMemberId"},
    {TeamPersonField::archived, u"archived"},
};

const RawValue::Entry<TeamPersonMutation::Kind> kTeamPersonKinds[] = {
    {TeamPersonMutation::Kind::create, u"create"},
    {TeamPersonMutation::Kind::set, u"set"},
    {TeamPersonMutation::Kind::archive, u"archive"},
    {TeamPersonMutation::Kind::restore, u"restore"},
};

} // namespace

QString toRaw(TeamPersonField field)
{
    return RawValue::text(kTeamPersonFields, field);
}

template<>
std::optional<TeamPersonField> fromRaw<TeamPersonField>(const QString &raw)
{
    return RawValue::find(kTeamPersonFields, raw);
}

QString toRaw(TeamPersonMutation::Kind kind)
{
    return RawValue::text(kTeamPersonKinds, kind);
}

template<>
std::optional<TeamPersonMutation::Kind> fromRaw<TeamPersonMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamPersonKinds, raw);
}
