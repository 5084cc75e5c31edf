#include "ews/EWSMutationBudget.h"

#include "domain/EWSError.h"
#include "platform/Clock.h"

#include <QSet>

EWSMutationBudget::EWSMutationBudget(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{
}

bool EWSMutationBudget::isMutating(const QString &action)
{
    static const QSet<QString> mutating{
        QStringLiteral("CreateItem"),   QStringLiteral("UpdateItem"),   QStringLiteral("DeleteItem"),
        QStringLiteral("MoveItem"),     QStringLiteral("SendItem"),     QStringLiteral("CreateFolder"),
        QStringLiteral("DeleteFolder"), QStringLiteral("UpdateFolder"),
    };
    return mutating.contains(action);
}

void EWSMutationBudget::consume(const QString &action)
{
    if (isMutating(action))
        charge(action);
}

void EWSMutationBudget::charge(const QString &action)
{
    std::lock_guard lock(m_mutex);
    std::optional<QList<QDateTime>> charged = budgetTimestamps(m_timestamps, m_clock->now(), limit);
    if (!charged)
        throw EWSError::mutationLimitExceeded(action);
    m_timestamps = std::move(*charged);
}

std::optional<QList<QDateTime>> EWSMutationBudget::budgetTimestamps(const QList<QDateTime> &after,
                                                                    const QDateTime &chargingAt, int limit)
{
    const QDateTime cutoff = chargingAt.addSecs(-windowSeconds);
    QList<QDateTime> kept;
    for (const QDateTime &at : after) {
        if (at >= cutoff)
            kept.append(at);
    }
    if (kept.size() >= limit)
        return std::nullopt;
    kept.append(chargingAt);
    return kept;
}
