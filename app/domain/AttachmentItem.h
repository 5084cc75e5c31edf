#pragma once

#include "domain/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// A stored copy owned by the store, or a link to a file the user keeps
// elsewhere.
enum class AttachmentKind { copy, link };

// Where an attachment came from. `user` is stored as the empty text, the
// column's default, so rows from before origins existed read as `user`.
enum class AttachmentOrigin { user, mail };

QString toRaw(AttachmentKind kind);
QString toRaw(AttachmentOrigin origin);
template<>
std::optional<AttachmentKind> fromRaw<AttachmentKind>(const QString &raw);
template<>
std::optional<AttachmentOrigin> fromRaw<AttachmentOrigin>(const QString &raw);

inline size_t qHash(AttachmentKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

inline size_t qHash(AttachmentOrigin origin, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(origin), seed);
}

// A file attached to a private task or to a calendar event; exactly one of
// `todoId` and `eventId` is set.
struct AttachmentItem
{
    QString id;
    std::optional<QString> todoId;
    std::optional<QString> eventId; // merged-agenda identifier ("ex:" + item id for an Exchange event)
    AttachmentKind kind = AttachmentKind::copy;
    QString filename;
    QString contentType; // may be empty
    std::optional<qint64> size;
    std::optional<QString> relPath;     // copies: below the account's attachment folder
    std::optional<QByteArray> bookmark; // links: the platform's reference data of the linked file
    std::optional<QString> lastPath;    // links: the last resolved absolute path
    std::optional<QDateTime> createdAt;
    AttachmentOrigin origin = AttachmentOrigin::user;

    bool operator==(const AttachmentItem &other) const = default;
};

size_t qHash(const AttachmentItem &item, size_t seed = 0) noexcept;
