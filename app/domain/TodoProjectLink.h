#pragma once

#include "domain/RawValue.h"

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

// The project a private task is filed under: one of the member's own projects
// (by its number) or a shared lab project (by its id, server and workspace).
struct TodoProjectLink
{
    enum class Kind {
        none,          // "none": explicitly no project
        privateGrant,  // "privateGrant": one of the member's own projects
        sharedProject, // "sharedProject": a shared lab project
        unavailable,   // "unavailable": the project was deleted or the stored text was unreadable
    };

    Kind kind = Kind::none;
    QString id;
    QString serverURL;
    QString workspaceID;

    bool operator==(const TodoProjectLink &) const = default;

    // The stored form: compact JSON with the four members in sorted key order
    // and forward slashes escaped. The store reads these members with SQLite's
    // JSON functions, so the names and their top-level place are fixed.
    QString encoded() const;

    // Reads a stored text. No text gives no link; a text that is not such an
    // object (empty, not JSON, null, a member missing or of the wrong type, an
    // unknown kind) gives an unavailable link with empty texts, so a damaged
    // row still loads and shows an unavailable project instead of vanishing.
    static std::optional<TodoProjectLink> decode(const std::optional<QString> &text);

    // The keyed JSON form; reading throws DecodingError.
    QJsonObject toJson() const;
    static TodoProjectLink fromJson(const QJsonObject &object);
};

QString toRaw(TodoProjectLink::Kind kind);
template<>
std::optional<TodoProjectLink::Kind> fromRaw<TodoProjectLink::Kind>(const QString &raw);

size_t qHash(const TodoProjectLink &link, size_t seed = 0) noexcept;
