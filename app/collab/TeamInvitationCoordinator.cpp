#include "collab/TeamInvitationCoordinator.h"

bool TeamInvitationCoordinator::presentExternal(const TeamInvitation &invitation)
{
    if (recoveryAccountID() && pending() != invitation)
        return false;
    pending.set(invitation);
    if (!recoveryAccountID())
        recoveryDisplayName.set(std::nullopt);
    errorMessage.set(std::nullopt);
    return true;
}

void TeamInvitationCoordinator::synchronizePersistedRecovery(const std::optional<TeamInvitationRecovery> &recovery,
                                                             const QString &accountID)
{
    if (recovery) {
        pending.set(recovery->invitation);
        recoveryAccountID.set(accountID);
        recoveryDisplayName.set(recovery->displayName);
        errorMessage.set(std::nullopt);
        return;
    }
    if (!recoveryAccountID())
        return;
    if (*recoveryAccountID() != accountID) {
        clear();
        return;
    }
    recoveryAccountID.set(std::nullopt);
    recoveryDisplayName.set(std::nullopt);
}

void TeamInvitationCoordinator::clear()
{
    pending.set(std::nullopt);
    recoveryAccountID.set(std::nullopt);
    recoveryDisplayName.set(std::nullopt);
    errorMessage.set(std::nullopt);
}
