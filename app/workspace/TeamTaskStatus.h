#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// The status of a shared task; its wire value is also the id of the
// status's built-in board column.
enum class TeamTaskStatus {
    open,
    inProgress,
    completed,
};

QString toRaw(TeamTaskStatus status);
template<>
std::optional<TeamTaskStatus> fromRaw<TeamTaskStatus>(const QString &raw);
