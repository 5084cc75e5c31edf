#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// A contract that ends soon, as collected for reminders; identified by
// `personId`, compared and hashed by all fields.
struct ContractDeadline
{
    QString personId;
    QString personName; // as it was when the deadline was collected
    QDateTime endsOn;

    // Whole local calendar days from the start of the day of `now` to the
    // start of the day of `endsOn`: 0 on the last day, negative afterwards,
    // 0 when either time has no calendar day.
    int daysLeft(const QDateTime &now) const;

    bool operator==(const ContractDeadline &) const = default;
};

size_t qHash(const ContractDeadline &deadline, size_t seed = 0);
