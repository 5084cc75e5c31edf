#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QString>

#include <optional>

// One change to a channel as an operation. Each optional field is one
// independently clocked property: a present value sets it, an absent one
// leaves it unchanged. Names and descriptions are in the forms
// TeamChannel::normalizedName and normalizedDescription accept.
struct TeamChannelMutation
{
    enum class Kind {
        create, // the channel comes into being with the fields given
        set, // the fields present change, each on its own
        delete_, // "delete" (the case name is a C++ keyword): the channel is removed
    };

    QString opID;
    QString channelID;
    QString authorMemberID;
    Kind kind = Kind::set;
    QString hlc;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<bool> researchTools;
    std::optional<bool> archived;

    bool operator==(const TeamChannelMutation &) const = default;
};

QString toRaw(TeamChannelMutation::Kind kind);
template<>
std::optional<TeamChannelMutation::Kind> fromRaw<TeamChannelMutation::Kind>(const QString &raw);

inline size_t qHash(TeamChannelMutation::Kind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

size_t qHash(const TeamChannelMutation &mutation, size_t seed = 0);
