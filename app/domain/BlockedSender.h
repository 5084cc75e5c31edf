#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A sender whose mail is hidden from every reader.
struct BlockedSender
{
    QString address; // lower case; the record's identity
    QString displayName;
    std::optional<QDateTime> createdAt;

    const QString &id() const { return address; }

    bool operator==(const BlockedSender &other) const = default;
};

size_t qHash(const BlockedSender &sender, size_t seed = 0) noexcept;
