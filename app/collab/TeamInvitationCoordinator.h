#pragma once

#include "collab/TeamInvitation.h"
#include "state/ObservableProperty.h"

#include <QObject>
#include <QString>

#include <optional>

// An interrupted invitation acceptance: the invitation and the display name
// it was being accepted under.
struct TeamInvitationRecovery
{
    TeamInvitation invitation;
    QString displayName;

    bool operator==(const TeamInvitationRecovery &) const = default;
};

// The lab invitation on offer for review, one per process: it survives
// account switches. The team settings page shows it; links and the restore of
// an interrupted acceptance fill it. Main thread only.
class TeamInvitationCoordinator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    ObservableProperty<std::optional<TeamInvitation>> pending;
    // The account (lower-case UUID text) whose interrupted acceptance is being
    // restored, and the display name it was accepted under.
    ObservableProperty<std::optional<QString>> recoveryAccountID;
    ObservableProperty<std::optional<QString>> recoveryDisplayName;
    ObservableProperty<std::optional<QString>> errorMessage;

    // Offers an invitation that came from outside. Refused (false, nothing
    // changed) while a recovery is recorded for another invitation.
    bool presentExternal(const TeamInvitation &invitation);

    // Makes the offer match what the account `accountID` has stored: with a
    // recovery, offers it for that account; without, withdraws a recovery
    // recorded for another account (with what was shown for it), or ends the
    // recovery of this account while keeping the invitation on offer.
    void synchronizePersistedRecovery(const std::optional<TeamInvitationRecovery> &recovery, const QString &accountID);

    // Idle: nothing offered, no recovery, no error.
    void clear();
};
