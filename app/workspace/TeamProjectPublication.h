#pragma once

#include "domain/GrantParts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A publication from a shared project.
struct TeamProjectPublication
{
    QString id;
    QString title;
    std::optional<QString> journal;
    std::optional<qint64> year;
    std::optional<QString> doi;
    PublicationStatus status = PublicationStatus::inPrep;
    double position = 0; // sort position, as for work packages

    // The JSON object with the members "id", "title", "status" and
    // "position" (required) and "journal", "year" (an integer) and "doi"
    // (missing or null when absent); unknown members are ignored. Throws
    // DecodingError. Writing leaves absent members out, never null.
    static TeamProjectPublication fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const TeamProjectPublication &) const = default;
};

size_t qHash(const TeamProjectPublication &publication, size_t seed = 0);
