#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// A lab-wide group of people as the workspace lists it.
struct TeamPersonGroup
{
    QString id;
    QString name;
    bool pending = false; // an operation on the group waits unpushed in the outbox

    bool operator==(const TeamPersonGroup &) const = default;
};

// One member of a group: a shared profile ("person") or a workspace member
// ("member").
struct TeamPersonGroupMemberReference
{
    enum class Kind {
        person,
        member,
    };

    Kind kind = Kind::person;
    QString id;

    // None for an unknown kind text, or an id that is empty, longer than 256
    // UTF-8 bytes or holds a byte outside "!" to "~".
    static std::optional<TeamPersonGroupMemberReference> make(const QString &kind, const QString &id);

    QString kindText() const;

    bool operator==(const TeamPersonGroupMemberReference &) const = default;
};

size_t qHash(const TeamPersonGroupMemberReference &reference, size_t seed = 0);

// One group operation, authored here or pulled.
struct TeamPersonGroupMutation
{
    enum class Kind {
        create,
        rename,
        delete_,
        addMember,
        removeMember,
    };

    QString opID;
    QString groupID;
    QString authorMemberID;
    Kind kind = Kind::create;
    QString hlc;
    std::optional<QString> name;
    std::optional<TeamPersonGroupMemberReference> member;

    // The group name to store, or none: trimmed of white space and line
    // breaks, 1 to 100 characters, no control character.
    static std::optional<QString> normalizedName(const QString &name);

    // Non-empty op id, author and clock, a UUID as group id, and the name or
    // member the kind needs (a name already in its normalised form).
    bool isValid() const;
    // The envelope's "fields": {"name"} for create and rename, {"memberKind",
    // "memberId"} for the membership kinds, empty for delete.
    QJsonObject wireFields() const;

    bool operator==(const TeamPersonGroupMutation &) const = default;
};

// Wire names "groupCreate", "groupRename", "groupDelete", "groupAddMember",
// "groupRemoveMember".
QString toRaw(TeamPersonGroupMutation::Kind kind);
template<>
std::optional<TeamPersonGroupMutation::Kind> fromRaw<TeamPersonGroupMutation::Kind>(const QString &raw);
