#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// An edit or deletion of one chat message, as an operation that every device
// applies in clock-stamp order; recorded once per `opID` however often it
// arrives. Only changes by the message's own sender take effect.
struct TeamChatMutation
{
    enum class Kind {
        edit,
        delete_, // "delete" (the case name is a C++ keyword)
    };

    QString opID;
    QString messageID;
    QString authorMemberID;
    Kind kind = Kind::edit;
    QString hlc; // hybrid-logical-clock stamp; stamps order as plain text
    std::optional<QString> body; // the new text of an edit; absent for a deletion
    QStringList mentions; // mentioned by the new text; empty for a deletion
    std::optional<QDateTime> editedAt;

    static TeamChatMutation makeEdit(const QString &opID, const QString &messageID, const QString &authorMemberID,
                                     const QString &hlc, const QString &body, const QStringList &mentions,
                                     const std::optional<QDateTime> &editedAt);
    // A deletion carries no body and no mentions.
    static TeamChatMutation makeDeletion(const QString &opID, const QString &messageID,
                                         const QString &authorMemberID, const QString &hlc);

    bool operator==(const TeamChatMutation &) const = default;
};

QString toRaw(TeamChatMutation::Kind kind);
template<>
std::optional<TeamChatMutation::Kind> fromRaw<TeamChatMutation::Kind>(const QString &raw);

inline size_t qHash(TeamChatMutation::Kind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

size_t qHash(const TeamChatMutation &mutation, size_t seed = 0);
