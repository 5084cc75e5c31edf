#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The answer the user gives to a meeting request.
enum class MeetingRSVP { accept, tentative, decline };

QString toRaw(MeetingRSVP response);
template<>
std::optional<MeetingRSVP> fromRaw<MeetingRSVP>(const QString &raw);

// Every answer in declared order (the order of the answer buttons).
QList<MeetingRSVP> allMeetingRSVPs();

inline size_t qHash(MeetingRSVP response, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(response), seed);
}
