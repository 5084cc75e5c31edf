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
    if (!isMutating(action))
        return;
    const QDateTime now = m_clock->now();
    const QDateTime cutoff = now.addSecs(-windowSeconds);
    std::lock_guard lock(m_mutex);
    // A write exactly one window old still counts.
    m_timestamps.removeIf([&](const QDateTime &at) { return at < cutoff; });
    if (m_timestamps.size() >= limit)
        throw EWSError::mutationLimitExceeded(action);
    m_timestamps.append(now);
}
