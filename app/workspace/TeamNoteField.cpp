#include "workspace/TeamNoteField.h"

namespace {

const RawValue::Entry<TeamNoteField> kTeamNoteFields[] = {
    {TeamNoteField::parentID, u"parentId"},   {TeamNoteField::text, u"text"},
    {TeamNoteField::body, u"body"},           {TeamNoteField::createdAt, u"createdAt"},
    {TeamNoteField::updatedAt, u"updatedAt"}, {TeamNoteField::archived, u"archived"},
    {TeamNoteField::deleted, u"deleted"},
};

} // namespace

QString toRaw(TeamNoteField field)
{
    return RawValue::text(kTeamNoteFields, field);
}

template<>
std::optional<TeamNoteField> fromRaw<TeamNoteField>(const QString &raw)
{
    return RawValue::find(kTeamNoteFields, raw);
}

const QList<TeamNoteField> &teamNoteFieldsInWireOrder()
{
    static const QList<TeamNoteField> order = {
        TeamNoteField::archived, TeamNoteField::body,     TeamNoteField::createdAt, TeamNoteField::deleted,
        TeamNoteField::parentID, TeamNoteField::text,     TeamNoteField::updatedAt,
    };
    return order;
}
