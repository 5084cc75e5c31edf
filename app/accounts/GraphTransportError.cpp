#include "accounts/GraphTransportError.h"

#include "domain/Localized.h"

GraphTransportError::GraphTransportError(Kind kind, QStringList movedItemIDs, QString reason)
    : m_kind(kind)
    , m_movedItemIDs(std::move(movedItemIDs))
    , m_reason(std::move(reason))
{
    m_what = errorDescription().toUtf8();
}

GraphTransportError GraphTransportError::partialMove(const QStringList &movedItemIDs, const QString &reason)
{
    return GraphTransportError(Kind::partialMove, movedItemIDs, reason);
}

GraphTransportError GraphTransportError::expiredDeltaToken()
{
    return GraphTransportError(Kind::expiredDeltaToken, {}, {});
}

QString GraphTransportError::errorDescription() const
{
    switch (m_kind) {
    case Kind::partialMove: {
        const QString count = m_movedItemIDs.size() == 1
                                  ? localized(QStringLiteral("1 message"))
                                  : localizedFormat(QStringLiteral("%@ messages"),
                                                    {QString::number(m_movedItemIDs.size())});
        return localizedFormat(QStringLiteral("Moved %@ before the batch stopped: %@"), {count, m_reason});
    }
    case Kind::expiredDeltaToken:
        return localized(QStringLiteral("The mailbox sync cursor expired; the folder resyncs from scratch."));
    }
    Q_UNREACHABLE();
    return QString();
}
