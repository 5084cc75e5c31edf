#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A reaction a member can give to a chat message; written to and read from
// JSON as its raw text.
enum class TeamChatReactionKind {
    agree,
    acknowledged,
    question,
    disagree,
};

QString toRaw(TeamChatReactionKind kind);
template<>
std::optional<TeamChatReactionKind> fromRaw<TeamChatReactionKind>(const QString &raw);
QList<TeamChatReactionKind> allTeamChatReactionKinds();

// The text shown for a reaction. "agree" and "disagree" are shown as their
// raw texts and never translated; the other two come from the string table.
QString label(TeamChatReactionKind kind);

inline size_t qHash(TeamChatReactionKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

// Who gave one kind of reaction to a message; identified by `kind`, so a
// message holds at most one summary per kind.
struct TeamChatReactionSummary
{
    TeamChatReactionKind kind = TeamChatReactionKind::agree;
    QStringList memberIDs;

    bool operator==(const TeamChatReactionSummary &) const = default;
};

size_t qHash(const TeamChatReactionSummary &summary, size_t seed = 0);
