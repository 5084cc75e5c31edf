#include "people/PeopleRosterOptions.h"

namespace {

constexpr RawValue::Entry<PeoplePresentation> presentations[] = {
    {PeoplePresentation::timeline, u"timeline"},
    {PeoplePresentation::table, u"table"},
};

constexpr RawValue::Entry<PeopleSort> sorts[] = {
    {PeopleSort::name, u"name"},         {PeopleSort::position, u"position"},
    {PeopleSort::entered, u"entered"},   {PeopleSort::contract, u"contract"},
    {PeopleSort::mail, u"mail"},         {PeopleSort::lastContact, u"lastContact"},
    {PeopleSort::custom, u"custom"},
};

constexpr RawValue::Entry<PeopleColumn> columns[] = {
    {PeopleColumn::position, u"position"},
    {PeopleColumn::institute, u"institute"},
    {PeopleColumn::entered, u"entered"},
    {PeopleColumn::left, u"left"},
    {PeopleColumn::contract, u"contract"},
    {PeopleColumn::extensionStatus, u"extensionStatus"},
    {PeopleColumn::salary, u"salary"},
    {PeopleColumn::notes, u"notes"},
    {PeopleColumn::addresses, u"addresses"},
    {PeopleColumn::mail, u"mail"},
};

constexpr RawValue::Entry<PeopleOwnership> ownerships[] = {
    {PeopleOwnership::privateDirectory, u"privateDirectory"},
    {PeopleOwnership::labDirectory, u"labDirectory"},
};

} // namespace

QString toRaw(PeoplePresentation presentation) { return RawValue::text(presentations, presentation); }
template<>
std::optional<PeoplePresentation> fromRaw<PeoplePresentation>(const QString &raw)
{
    return RawValue::find(presentations, raw);
}

QString toRaw(PeopleSort sort) { return RawValue::text(sorts, sort); }
template<>
std::optional<PeopleSort> fromRaw<PeopleSort>(const QString &raw)
{
    return RawValue::find(sorts, raw);
}

QString toRaw(PeopleColumn column) { return RawValue::text(columns, column); }
template<>
std::optional<PeopleColumn> fromRaw<PeopleColumn>(const QString &raw)
{
    return RawValue::find(columns, raw);
}

QString toRaw(PeopleOwnership ownership) { return RawValue::text(ownerships, ownership); }
template<>
std::optional<PeopleOwnership> fromRaw<PeopleOwnership>(const QString &raw)
{
    return RawValue::find(ownerships, raw);
}
