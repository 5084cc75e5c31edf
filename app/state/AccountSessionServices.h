#pragma once

#include <QFuture>
#include <QString>

#include <memory>

// The work of other parts of the application that an account session runs
// and that switching accounts stops, flushes and, after a failed switch,
// resumes: the quick-capture panel, automatic mail synchronisation, the
// collaboration sync loop, triage, the desktop widgets, note persistence,
// reminders, the attachment preview cache and the launcher badge.
//
// The application installs the implementation that reaches those services.
// The base class stands for an application in which none of them runs: there
// is nothing to stop or resume, every wait ends at once and nothing reports
// itself available. Main thread only; every future finishes on it.
class AccountSessionServices
{
public:
    virtual ~AccountSessionServices() = default;

    // Unregisters every system-wide capture hot key of the process (the
    // state registers its own again with applyGlobalCaptureHotKeys()).
    virtual void unregisterAllCaptureHotKeys() {}

    // Quick capture: closes the panel; closes it for a switch, keeping an
    // unsent log draft aside.
    virtual void dismissQuickCapturePanel() {}
    virtual QFuture<void> suspendQuickCaptureForAccountTransition() { return QtFuture::makeReadyFuture(); }

    // Classifier training: stops both schedulers and waits for running
    // training to end.
    virtual QFuture<void> stopClassifierTrainingAndWait() { return QtFuture::makeReadyFuture(); }

    // Mail synchronisation: whether the hourly automatic task exists; starts
    // it unless one exists; cancels and forgets the automatic task, the
    // message-reload task and the post-send sync task.
    virtual bool hasAutoSyncTask() const { return false; }
    virtual void startAutoSync() {}
    virtual void cancelSyncTasks() {}

    // The collaboration sync loop.
    virtual bool isTeamSyncAvailable() const { return false; }
    virtual void startTeamSync(bool force) { Q_UNUSED(force); }
    virtual QFuture<void> stopTeamSync() { return QtFuture::makeReadyFuture(); }
    virtual QFuture<void> stopTeamFeatureReconfiguration() { return QtFuture::makeReadyFuture(); }

    // Completes or settles the triage actions still pending for the session.
    virtual QFuture<void> finalizeTriageActionsForSessionBoundary() { return QtFuture::makeReadyFuture(); }

    // Desktop widgets: removes the account's data from the snapshot (throws
    // a std::exception whose what() describes the failure); writes the
    // snapshot for this account again.
    virtual void clearWidgetSnapshotForAccountSwitch() {}
    virtual QFuture<void> updateWidgetSnapshot() { return QtFuture::makeReadyFuture(); }

    // Waits until the note persistence queues have written everything queued.
    virtual QFuture<void> flushNotePersistence() { return QtFuture::makeReadyFuture(); }

    // Removes the account's pending event and task reminders (lower-case
    // account id).
    virtual QFuture<void> cancelEventReminders(const QString &accountID)
    {
        Q_UNUSED(accountID);
        return QtFuture::makeReadyFuture();
    }
    virtual QFuture<void> cancelTodoReminders(const QString &accountID)
    {
        Q_UNUSED(accountID);
        return QtFuture::makeReadyFuture();
    }

    // Forgets every cached attachment preview; the future may fail.
    virtual QFuture<void> clearAttachmentPreviewCache() { return QtFuture::makeReadyFuture(); }

    // Removes the count shown on the application's launcher entry.
    virtual void clearLauncherBadge() {}

    // An application in which none of these services runs.
    static std::shared_ptr<AccountSessionServices> none() { return std::make_shared<AccountSessionServices>(); }
};
