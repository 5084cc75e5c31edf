#pragma once

#include "domain/RawValue.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// An extension of a shared project's end date: requested, then approved or
// declined.
struct TeamProjectExtension
{
    enum class Kind {
        noCost, // "no_cost"
        additionalFunding, // "additional_funding"
        other, // "other"
    };

    enum class Status {
        requested,
        approved,
        declined,
    };

    QString id;
    QString endDate; // the new last day, "yyyy-MM-dd"
    Kind kind = Kind::noCost;
    Status status = Status::requested;
    QString notes;

    // The JSON object with the members "id", "endDate", "kind", "status" and
    // "notes", all required texts, kind and status one of their raw texts;
    // unknown members are ignored. Throws DecodingError.
    static TeamProjectExtension fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // Whether a project's whole list may be stored: at most 50 extensions
    // with pairwise different ids (exact text); each id non-blank after
    // trimming and at most 200 characters, notes at most 2000 characters,
    // no NUL in id or notes, and an end date that is a real day written
    // exactly as "yyyy-MM-dd" (see day()). Kind, status and order are free.
    static bool areValid(const QList<TeamProjectExtension> &extensions);

    // The day a "yyyy-MM-dd" text names, read strictly: exactly 10
    // characters, ASCII digits, a day that exists in the Gregorian calendar
    // and that writes back to the same text (2023-02-29, 2024-13-01 and
    // 2024-1-05 name none). Shared with the due days of project reports.
    static std::optional<QDate> day(const QString &text);
    static QString dayText(const QDate &day);

    bool operator==(const TeamProjectExtension &) const = default;
};

QString toRaw(TeamProjectExtension::Kind kind);
template<>
std::optional<TeamProjectExtension::Kind> fromRaw<TeamProjectExtension::Kind>(const QString &raw);
QString toRaw(TeamProjectExtension::Status status);
template<>
std::optional<TeamProjectExtension::Status> fromRaw<TeamProjectExtension::Status>(const QString &raw);

size_t qHash(const TeamProjectExtension &extension, size_t seed = 0);
