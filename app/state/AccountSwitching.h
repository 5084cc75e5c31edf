#pragma once

#include "accounts/PendingGraphRegistrationTransition.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;

// What the open account's state does when the user opens another account,
// reopens this one under a changed Microsoft 365 registration, or deletes the
// demo account. The application builds the new state and installs it; the
// old state checks that a switch may start, publishes the request
// (AccountSessionState::requestedAccountSwitchID / requestedDemoAccountDeletionID),
// tears its session down in a fixed order, and either is retired or, after
// any failure, gives the session back to the user as it was.
//
// States of one switch, seen from the old state: idle → requested
// (accountSwitchInProgress) → prepared (session inactive, services stopped)
// → retired, or restored by accountSwitchFailed(). A refused preparation goes
// from requested straight back to idle.
//
// Main thread only. Operations report through the status line; the
// asynchronous ones finish their future on the main thread.
class AccountSwitching : public QObject
{
    Q_OBJECT
public:
    explicit AccountSwitching(AppState &state);
    ~AccountSwitching() override;

    // What ran before the session was torn down, recorded by the preparation
    // and consumed by the failure operations. (Whether the collaboration sync
    // ran is CollaborationSyncStatusState::resumeTeamSyncAfterFailedAccountSwitch.)
    bool resumeAutoSyncAfterFailedAccountSwitch = false;
    bool resumeAIAfterFailedAccountSwitch = false;

    // Set by a Microsoft 365 re-authentication under a new client ID before it
    // requests the switch that reopens this account.
    std::optional<PendingGraphRegistrationTransition> pendingGraphRegistrationTransition;
    // Handed to the next Microsoft 365 transport construction after a failed
    // switch restored the previous registration.
    std::optional<RetainedGraphTokenStore> retainedGraphTokenStore;

    // Checks that a switch may start now and publishes the request. A second
    // request while one is in progress is ignored silently; a request for the
    // open account whose profile still matches this session does nothing.
    void requestAccountSwitch(const QUuid &id);
    // The same for deleting the bundled demo account.
    void requestDemoAccountDeletion(const QUuid &id);

    // Stops, flushes and closes everything the session runs, or refuses (the
    // status line says why). True when the switch may go on; the request then
    // stays in progress.
    QFuture<bool> prepareForAccountSwitch();

    // After the new state was built: removes the previous Microsoft sign-in of
    // a registration change and its journal entry. The future fails with a
    // StoreError when a sign-in could not be removed (the application then
    // treats the switch as failed).
    QFuture<void> finishSuccessfulAccountSwitchCredentialCleanup();

    // Gives the session back after any failure of the switch (registry, new
    // state, credential clean-up), restoring a previous Microsoft
    // registration; `errorDescription` is the failure's sentence.
    QFuture<void> accountSwitchFailed(const QString &errorDescription);

    // The two outcomes of a demo-account deletion.
    void demoAccountDeletionFailed(const QString &errorDescription, bool sessionWasPrepared);
    void demoAccountDeletionFinished(const std::optional<QString> &cleanupWarning);

    // Whether the registry's profile `id` is the account this session serves
    // with unchanged transport, client ID and (trimmed, case-folded) user name.
    bool profileMatchesSession(const QUuid &id) const;

private:
    bool refuseWhileBusy(const QString &syncSentence, const QString &mutationSentence);
    void scheduleClassifierTrainingAgain();
    void registerCaptureHotKeysAgain();
    void unregisterCaptureHotKeys();
    void resumeStoppedServices(bool resumeTeamSync);
    void giveWidgetsAndRemindersBack();
    void withdrawRequest(const QString &sentence);

    AppState &m_state;
};
