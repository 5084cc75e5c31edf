#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One shared change that the lab server refused (or that the store set aside),
// still waiting in the collaboration outbox, as the recovery views show it.
struct TeamOutboxFailure
{
    QString opID;
    QString entityID;
    QString feature;        // "chat", "tasks", …
    qint64 statusCode = 0;  // the server's HTTP status; 410 for chat set aside locally
    QString message;
    QByteArray payload;     // the operation envelope as queued (JSON)
    QDateTime createdAt;
    QDateTime failedAt;
    QString dependencyEntityID;
    bool isEntityCreate = false;
    qint64 blockedDependentCount = 0;

    QString id() const { return opID; }

    // The envelope's "entity" and "kind" members when they are strings (an
    // empty string included); absent for any other payload.
    std::optional<QString> entityKind() const;
    std::optional<QString> operationKind() const;
    // The first non-empty string among the envelope's fields "body", "text",
    // "title", "name" and "description", so the user can save what they wrote.
    std::optional<QString> recoverableText() const;

    bool operator==(const TeamOutboxFailure &) const = default;
};
