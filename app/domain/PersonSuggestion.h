#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// An e-mail correspondent who is not yet in the roster, derived from the
// local mail mirror; identified by `address`, compared and hashed by all
// fields.
struct PersonSuggestion
{
    QString address; // lower case
    QString displayName; // may be empty
    int receivedCount = 0;
    int sentCount = 0;
    std::optional<QDateTime> lastContact;

    bool operator==(const PersonSuggestion &) const = default;
};

size_t qHash(const PersonSuggestion &suggestion, size_t seed = 0);
