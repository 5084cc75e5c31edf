#pragma once

#include "domain/Grant.h"

#include <QString>

// A shared lab project as the store projects it. Its stable identifier is
// independent of the editable grant number.
struct TeamProject
{
    QString id;
    QString title;
    QString endMonth; // "yyyy-MM", or empty
    GrantStatus status = GrantStatus::inPreparation;
    bool isRemoved = false;

    bool operator==(const TeamProject &) const = default;
};
