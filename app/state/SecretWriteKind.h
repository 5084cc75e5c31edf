#pragma once

#include <QHash>

// The secrets of an account whose last write to the secret store can fail;
// a failed kind stays listed until a later write of that kind succeeds.
enum class SecretWriteKind {
    exchangePassword,
    aiAPIKey,
    calendarFeeds,
    teamToken,
};

inline size_t qHash(SecretWriteKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}
