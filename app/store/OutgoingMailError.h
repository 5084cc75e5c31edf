#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The refusals of the outgoing mail flow: the store's checks on outgoing rows,
// the delivery, the composers' submissions and the transports' draft checks.
// Equal by case; no payload.
class OutgoingMailError : public std::exception
{
public:
    enum class Kind {
        missingDraft,
        wrongDraftKind,
        sourceMessageMissing,
        missingRecipients,
        emptyBody,
        sendAlreadyInProgress,
        deliveryMustBeChecked,
        alreadySent,
        discardUnsafe,
        restoreInProgress,
        serverDraftChanged,
        unresolvedPlaceholders,
    };

    explicit OutgoingMailError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const OutgoingMailError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
    QByteArray m_what;
};
