#include "workspace/TeamPerson.h"

namespace {

const RawValue::Entry<TeamPersonField> kFields[] = {
    {TeamPersonField::name, u"name"},
    {TeamPersonField::workEmail, u"workEmail"},
    {TeamPersonField::position, u"position"},
    {TeamPersonField::institute, u"institute"},
    {TeamPersonField::status, u"status"},
    {TeamPersonField::collaborationMemberId, u"collaborationMemberId"},
    {TeamPersonField::archived, u"archived"},
};

const RawValue::Entry<TeamPersonMutation::Kind> kKinds[] = {
    {TeamPersonMutation::Kind::create, u"create"},
    {TeamPersonMutation::Kind::set, u"set"},
    {TeamPersonMutation::Kind::archive, u"archive"},
    {TeamPersonMutation::Kind::restore, u"restore"},
};

} // namespace

QString toRaw(TeamPersonField field)
{
    return RawValue::text(kFields, field);
}

template<>
std::optional<TeamPersonField> fromRaw<TeamPersonField>(const QString &raw)
{
    return RawValue::find(kFields, raw);
}

QString toRaw(TeamPersonMutation::Kind kind)
{
    return RawValue::text(kKinds, kind);
}

template<>
std::optional<TeamPersonMutation::Kind> fromRaw<TeamPersonMutation::Kind>(const QString &raw)
{
    return RawValue::find(kKinds, raw);
}
