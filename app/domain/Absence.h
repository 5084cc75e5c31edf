#pragma once

#include "domain/Hashing.h"

#include <QString>

#include <cstddef>

// One leave period found in an administrative message. Days are local
// calendar days in the form "yyyy-MM-dd", both inclusive.
struct Absence
{
    QString kind; // as the extraction named it
    QString startDay;
    QString endDay;
    bool isHalfDay = false;

    bool operator==(const Absence &) const = default;

    // "kind|startDay|endDay|true" (or "…|false").
    QString identityKey() const
    {
        return kind + u'|' + startDay + u'|' + endDay + u'|'
               + (isHalfDay ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

inline size_t qHash(const Absence &absence, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, absence.kind, absence.startDay, absence.endDay, absence.isHalfDay);
}
