#pragma once

#include "domain/GrantParts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A dated marker of a shared project; `day` is a "yyyy-MM-dd" text.
struct TeamProjectMilestone
{
    QString id;
    QString label;
    QString day;
    GrantMarkerKind kind = GrantMarkerKind::milestone;

    // The JSON object with the members "id", "label", "day" and "kind"
    // ("milestone" or "deadline"); every member is required, unknown members
    // are ignored. Throws DecodingError.
    static TeamProjectMilestone fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const TeamProjectMilestone &) const = default;
};

size_t qHash(const TeamProjectMilestone &milestone, size_t seed = 0);
