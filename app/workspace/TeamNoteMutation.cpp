#include "workspace/TeamNoteMutation.h"

namespace {

const RawValue::Entry<TeamNoteMutation::Kind> kTeamNoteMutationKinds[] = {
    {TeamNoteMutation::Kind::create, u"create"},   {TeamNoteMutation::Kind::set, u"set"},
    {TeamNoteMutation::Kind::archive, u"archive"}, {TeamNoteMutation::Kind::restore, u"restore"},
    {TeamNoteMutation::Kind::delete_, u"delete"},
};

} // namespace

QString toRaw(TeamNoteMutation::Kind kind)
{
    return RawValue::text(kTeamNoteMutationKinds, kind);
}

template<>
std::optional<TeamNoteMutation::Kind> fromRaw<TeamNoteMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamNoteMutationKinds, raw);
}

QMap<TeamNoteField, QString> TeamNoteMutation::effectiveFields() const
{
    QMap<TeamNoteField, QString> effective = fields;
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    switch (kind) {
    case Kind::create:
        effective.insert(TeamNoteField::archived, off);
        effective.insert(TeamNoteField::deleted, off);
        break;
    case Kind::set:
        break;
    case Kind::archive:
        effective.insert(TeamNoteField::archived, on);
        break;
    case Kind::restore:
        effective.insert(TeamNoteField::archived, off);
        break;
    case Kind::delete_:
        effective.insert(TeamNoteField::deleted, on);
        break;
    }
    return effective;
}
