#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

// The fields of a shared task, in declared order. Wire names: "title",
// "details", "assigneeMemberId", "dueDate", "status", "projectId",
// "createdAt", "updatedAt", "archived".
enum class TeamTaskField {
    title,
    details,
    assigneeMemberID,
    dueDate,
    status,
    projectID,
    createdAt,
    updatedAt,
    archived,
};

QString toRaw(TeamTaskField field);
template<>
std::optional<TeamTaskField> fromRaw<TeamTaskField>(const QString &raw);

namespace TeamTaskFields {

QList<TeamTaskField> all();

// 1 to 256 bytes, each an ASCII letter, digit, "_" or "-".
bool validIdentifier(const QString &text);

// The canonical wire value, or none when the field does not accept it. The
// value is trimmed of white space first.
std::optional<QString> normalizedValue(const QString &value, TeamTaskField field);

// Acceptable as sent: no NUL; a non-blank title of at most 1000 scalars;
// details of at most 20000 scalars; identifiers empty or valid; every other
// field exactly its normalised value.
bool isValidWireValue(const QString &value, TeamTaskField field);

// A decimal count of milliseconds since 1970 as the wire writes it.
bool isMillisecondsText(const QString &value);

} // namespace TeamTaskFields
