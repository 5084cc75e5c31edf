#pragma once

#include "domain/PersonPosition.h"
#include "domain/RawValue.h"

#include <QMap>
#include <QString>

#include <optional>

enum class TeamPersonStatus {
    current,
    alumni,
};

// The shared fields of a profile in declared order; each wire name is the
// case name.
enum class TeamPersonField {
    name,
    workEmail,
    position,
    institute,
    status,
    collaborationMemberId,
    archived,
};

QString toRaw(TeamPersonField field);
template<>
std::optional<TeamPersonField> fromRaw<TeamPersonField>(const QString &raw);

// The clock stamp and author that last wrote one field of a profile.
struct TeamPersonFieldVersion
{
    QString hlc;
    QString authorMemberId;

    bool operator==(const TeamPersonFieldVersion &) const = default;
};

// One shared profile of the lab directory.
struct TeamPerson
{
    QString id;
    QString name;
    QString workEmail;
    PersonPosition position = PersonPosition::none;
    QString institute;
    TeamPersonStatus status = TeamPersonStatus::current;
    std::optional<QString> collaborationMemberId;
    bool isArchived = false;
    bool pending = false; // an operation on the profile waits unpushed in the outbox
    std::optional<QString> linkedLocalPersonId;
    QMap<TeamPersonField, TeamPersonFieldVersion> fieldVersions;

    bool operator==(const TeamPerson &) const = default;
};

// One profile operation, authored here or pulled.
struct TeamPersonMutation
{
    enum class Kind {
        create,
        set,
        archive,
        restore,
    };

    QString opID;
    QString personID;
    QString authorMemberID;
    Kind kind = Kind::set;
    QString hlc;
    QMap<TeamPersonField, QString> fields;

    bool operator==(const TeamPersonMutation &) const = default;
};

QString toRaw(TeamPersonMutation::Kind kind);
template<>
std::optional<TeamPersonMutation::Kind> fromRaw<TeamPersonMutation::Kind>(const QString &raw);
