#include "workspace/TeamProjectMutation.h"

namespace {

const RawValue::Entry<TeamProjectMutation::Kind> kTeamProjectMutationKinds[] = {
    {TeamProjectMutation::Kind::create, u"create"},
    {TeamProjectMutation::Kind::set, u"set"},
    {TeamProjectMutation::Kind::archive, u"archive"},
    {TeamProjectMutation::Kind::restore, u"restore"},
};

} // namespace

QString toRaw(TeamProjectMutation::Kind kind)
{
    return RawValue::text(kTeamProjectMutationKinds, kind);
}

template<>
std::optional<TeamProjectMutation::Kind> fromRaw<TeamProjectMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamProjectMutationKinds, raw);
}

QMap<TeamProjectField, QString> TeamProjectMutation::effectiveFields() const
{
    switch (kind) {
    case Kind::archive:
        return {{TeamProjectField::removed, QStringLiteral("1")}};
    case Kind::restore:
        return {{TeamProjectField::removed, QStringLiteral("0")}};
    case Kind::create:
    case Kind::set:
        break;
    }
    QMap<TeamProjectField, QString> effective = fields;
    effective.remove(TeamProjectField::removed);
    return effective;
}
