#pragma once

#include "domain/GrantParts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A work package of a shared project. Months are "yyyy-MM" texts; the
// position is the sort position, a real so that a package can be placed
// between two others without renumbering.
struct TeamProjectWorkPackage
{
    QString id;
    QString name;
    QString startMonth;
    QString endMonth;
    WorkPackageStatus status = WorkPackageStatus::planned;
    double position = 0;

    // The JSON object with the members "id", "name", "startMonth",
    // "endMonth", "status" and "position" (any JSON number); every member is
    // required, unknown members are ignored. Throws DecodingError.
    static TeamProjectWorkPackage fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const TeamProjectWorkPackage &) const = default;
};

size_t qHash(const TeamProjectWorkPackage &package, size_t seed = 0);
