#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A person's position in the lab, stored as its raw text. The empty text is
// `none`, so a roster row without a position reads back as `none`.
enum class PersonPosition {
    none,
    pi,
    seniorScientist,
    staffScientist,
    postdoc,
    phdStudent,
    studentAssistant,
    masterStudent,
    bachelorStudent,
    intern,
    technician,
    labManager,
    administration,
    guestScientist,
    collaborator,
    other,
};

QString toRaw(PersonPosition position);
template<>
std::optional<PersonPosition> fromRaw<PersonPosition>(const QString &raw);

// Every case in declared order.
QList<PersonPosition> allPersonPositions();

// The position's name as the roster shows it. These are fixed texts, not
// string-table entries.
QString title(PersonPosition position);
// The compact form for narrow columns and badges.
QString shortTitle(PersonPosition position);

inline size_t qHash(PersonPosition position, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(position), seed);
}
