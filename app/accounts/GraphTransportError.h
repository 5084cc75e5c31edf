#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// The two failures that only moves and delta links produce. A partial move is
// raised by both mail clients, so that callers can apply the moves that did
// happen locally and show why the rest stopped. Equal when case and payload
// are equal.
class GraphTransportError : public std::exception
{
public:
    enum class Kind {
        partialMove,       // some items of a move batch moved, then one failed
        expiredDeltaToken, // the server no longer accepts a stored delta link
    };

    // `movedItemIDs`: the items that moved, in request order; `reason`: the
    // text of the failure that stopped the batch.
    static GraphTransportError partialMove(const QStringList &movedItemIDs, const QString &reason);
    static GraphTransportError expiredDeltaToken();

    Kind kind() const { return m_kind; }
    const QStringList &movedItemIDs() const { return m_movedItemIDs; }
    const QString &reason() const { return m_reason; }

    // The sentence shown to the user.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const GraphTransportError &other) const
    {
        return m_kind == other.m_kind && m_movedItemIDs == other.m_movedItemIDs && m_reason == other.m_reason;
    }

private:
    GraphTransportError(Kind kind, QStringList movedItemIDs, QString reason);

    Kind m_kind;
    QStringList m_movedItemIDs;
    QString m_reason;
    QByteArray m_what;
};
