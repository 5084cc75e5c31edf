#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

// A field of a shared notepad note. The wire name keys the field in
// operation envelopes, field versions, staged operations and fingerprints.
enum class TeamNoteField {
    parentID,
    text,
    body,
    createdAt,
    updatedAt,
    archived,
    deleted,
};

QString toRaw(TeamNoteField field); // the wire name
template<>
std::optional<TeamNoteField> fromRaw<TeamNoteField>(const QString &raw);

// Every field in ascending order of its wire name ("archived", "body",
// "createdAt", "deleted", "parentId", "text", "updatedAt"): the order in
// which operations are applied and fingerprinted.
const QList<TeamNoteField> &teamNoteFieldsInWireOrder();

inline size_t qHash(TeamNoteField field, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(field), seed);
}
