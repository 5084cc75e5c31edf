#pragma once

#include "domain/RawValue.h"
#include "workspace/TeamTaskField.h"

#include <QMap>
#include <QString>

#include <optional>

// One operation on a shared task, authored here or pulled.
struct TeamTaskMutation
{
    enum class Kind {
        create,
        set,
    };

    QString opID;
    QString itemID;
    QString authorMemberID;
    Kind kind = Kind::set;
    QString hlc;
    QMap<TeamTaskField, QString> fields;

    // Identifiers valid, a well-formed clock stamp, every value a valid wire
    // value; a set carries "updatedAt", no "createdAt" and at least one
    // other field; a create carries no "archived" and "createdAt" and
    // "updatedAt" as milliseconds with updatedAt not before createdAt.
    bool isValid() const;

    bool operator==(const TeamTaskMutation &) const = default;
};

QString toRaw(TeamTaskMutation::Kind kind);
template<>
std::optional<TeamTaskMutation::Kind> fromRaw<TeamTaskMutation::Kind>(const QString &raw);
