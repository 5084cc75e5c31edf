#include "workspace/TeamProjectField.h"

namespace {

using F = TeamProjectField;

struct FieldEntry
{
    TeamProjectField field;
    QStringView column;
    bool collection;
};

// Declared order; the wire name of every field is its case name.
const RawValue::Entry<TeamProjectField> kWireNames[] = {
    {F::grantNumber, u"grantNumber"},   {F::title, u"title"},
    {F::funder, u"funder"},             {F::program, u"program"},
    {F::startMonth, u"startMonth"},     {F::endMonth, u"endMonth"},
    {F::amount, u"amount"},             {F::costObject, u"costObject"},
    {F::preset, u"preset"},             {F::owner, u"owner"},
    {F::ownerMemberID, u"ownerMemberID"}, {F::summary, u"summary"},
    {F::reports, u"reports"},           {F::extensions, u"extensions"},
    {F::customFields, u"customFields"}, {F::status, u"status"},
    {F::workPackages, u"workPackages"}, {F::milestones, u"milestones"},
    {F::publications, u"publications"}, {F::documents, u"documents"},
    {F::removed, u"removed"},
};

const FieldEntry kColumns[] = {
    {F::grantNumber, u"grant_number", false},
    {F::title, u"title", false},
    {F::funder, u"funder", false},
    {F::program, u"program", false},
    {F::startMonth, u"start_month", false},
    {F::endMonth, u"end_month", false},
    {F::amount, u"amount", false},
    {F::costObject, u"cost_object", false},
    {F::preset, u"preset", false},
    {F::owner, u"owner", false},
    {F::ownerMemberID, u"owner_member_id", false},
    {F::summary, u"summary", false},
    {F::reports, u"reports_json", true},
    {F::extensions, u"extensions_json", true},
    {F::customFields, u"custom_fields_json", true},
    {F::status, u"status", false},
    {F::workPackages, u"work_packages_json", true},
    {F::milestones, u"milestones_json", true},
    {F::publications, u"publications_json", true},
    {F::documents, u"documents_json", true},
    {F::removed, u"removed", false},
};

const FieldEntry &entry(TeamProjectField field)
{
    for (const FieldEntry &candidate : kColumns) {
        if (candidate.field == field)
            return candidate;
    }
    Q_UNREACHABLE();
    return kColumns[0];
}

} // namespace

QString toRaw(TeamProjectField field)
{
    return RawValue::text(kWireNames, field);
}

template<>
std::optional<TeamProjectField> fromRaw<TeamProjectField>(const QString &raw)
{
    return RawValue::find(kWireNames, raw);
}

namespace TeamProjectFields {

const QList<TeamProjectField> &all()
{
    static const QList<TeamProjectField> fields = RawValue::cases(kWireNames);
    return fields;
}

QString column(TeamProjectField field)
{
    return entry(field).column.toString();
}

bool isCollection(TeamProjectField field)
{
    return entry(field).collection;
}

} // namespace TeamProjectFields
