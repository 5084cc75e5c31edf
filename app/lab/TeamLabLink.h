#pragma once

#include "domain/RawValue.h"
#include "workspace/TeamNoteItem.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The fields of a shared lab link; each name is also its wire key.
enum class TeamLabLinkField {
    title,
    url,
    category,
    note,
    createdAt,
    updatedAt,
    deleted,
};

QString toRaw(TeamLabLinkField field);
template<>
std::optional<TeamLabLinkField> fromRaw<TeamLabLinkField>(const QString &raw);

namespace TeamLabLinkFields {

// 1 to 256 bytes, each an ASCII letter, digit, "_" or "-".
bool validIdentifier(const QString &text);
// The trimmed value when the field accepts it; none for a NUL anywhere.
std::optional<QString> normalizedValue(const QString &value, TeamLabLinkField field);

} // namespace TeamLabLinkFields

// One operation on a shared lab link, authored here or pulled.
struct TeamLabLinkMutation
{
    enum class Kind {
        create,
        set,
        delete_,
    };

    QString opID;
    QString itemID;
    QString authorMemberID;
    Kind kind = Kind::set;
    QString hlc;
    QMap<TeamLabLinkField, QString> fields;

    // Identifiers valid, a well-formed stamp, every value accepted as sent,
    // and the field set the kind needs.
    bool isValid() const;

    bool operator==(const TeamLabLinkMutation &) const = default;
};

QString toRaw(TeamLabLinkMutation::Kind kind);
template<>
std::optional<TeamLabLinkMutation::Kind> fromRaw<TeamLabLinkMutation::Kind>(const QString &raw);

// One shared lab link as the store lists it.
struct TeamLabLinkItem
{
    QString id;
    QString title;
    QString url;
    QString category;
    QString note;
    QString authorMemberID;
    QDateTime createdAt;
    QDateTime updatedAt;
    TeamNoteSyncState syncState = TeamNoteSyncState::synced;

    bool operator==(const TeamLabLinkItem &) const = default;
};
