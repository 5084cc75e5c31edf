#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a grant stands; stored and exchanged as its snake-case raw text.
enum class GrantStatus {
    inPreparation,
    submitted,
    active,
    onHold,
    closing,
    completed,
    archived,
};

QString toRaw(GrantStatus status);
template<>
std::optional<GrantStatus> fromRaw<GrantStatus>(const QString &raw);
QList<GrantStatus> allGrantStatuses();

inline size_t qHash(GrantStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

// A private project or grant. Its `id` is the grant number that joins all of
// its parts; months are "yyyy-MM" texts, empty when not entered.
struct Grant
{
    QString id;
    QString title;
    QString funder;
    std::optional<QString> program;
    QString startMonth;
    QString endMonth;
    QString amount; // as written, currency included
    GrantStatus status = GrantStatus::active;
    // The older list-only form of the people on a grant; the store turns
    // these into assignments when it opens the database, so normally empty.
    QStringList personIds;
    QStringList additionalGrantIds; // further numbers mail may use
    QStringList costCarrierIds;

    bool operator==(const Grant &) const = default;
};

size_t qHash(const Grant &grant, size_t seed = 0);
