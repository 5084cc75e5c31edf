#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A message summary of a server listing.
struct EWSMessage
{
    QString id; // the server's item identifier; the record's identity
    QString changeKey;
    QString subject;
    QString from;
    std::optional<QDateTime> dateReceived;
    bool isRead = false;
    bool hasAttachments = false;
    QString preview; // the server's short text preview

    bool operator==(const EWSMessage &other) const = default;
};

size_t qHash(const EWSMessage &message, size_t seed = 0) noexcept;
