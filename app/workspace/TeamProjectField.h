#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A field of a shared lab project, in declared order. The wire name (the case
// name) keys the field in an operation's "fields" object and in the stored
// field versions; every field is also one column of the projects mirror.
enum class TeamProjectField {
    grantNumber,
    title,
    funder,
    program,
    startMonth,
    endMonth,
    amount,
    costObject,
    preset,
    owner,
    ownerMemberID,
    summary,
    reports,
    extensions,
    customFields,
    status,
    workPackages,
    milestones,
    publications,
    documents,
    removed,
};

QString toRaw(TeamProjectField field); // the wire name
// The field of a wire name; other texts (also a different letter case) give none.
template<>
std::optional<TeamProjectField> fromRaw<TeamProjectField>(const QString &raw);

inline size_t qHash(TeamProjectField field, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(field), seed);
}

namespace TeamProjectFields {

// The 21 fields in declared order.
const QList<TeamProjectField> &all();

// The column of `team_projects` that holds the field ("grant_number",
// "reports_json", "removed", ...).
QString column(TeamProjectField field);

// The seven fields whose value is the JSON text of a list of records:
// reports, extensions, customFields, workPackages, milestones, publications
// and documents.
bool isCollection(TeamProjectField field);

} // namespace TeamProjectFields
