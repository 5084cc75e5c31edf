#pragma once

#include "state/ObservableProperty.h"
#include "store/TeamCollaborationWorkspaceBinding.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccountStore;
class AppState;
struct AccountSessionBoundary;

// Opening the account when the window first shows it, and the recovery the
// launch view offers when that fails: restoring the newest verified backup.
//
// Opening runs the store's opening sequence on a worker, so the window keeps
// drawing the launch view meanwhile; its result applies on the main thread
// only while the account session that started it is still current. Both
// operations report through the state (status line, launch error, launch
// phase), never to their caller, and never fail outward.
class AccountBootstrap : public QObject
{
    Q_OBJECT
public:
    explicit AccountBootstrap(AppState &state);
    ~AccountBootstrap() override;

    // What opening learns from the store on the worker.
    struct StoreSnapshot
    {
        qint64 storedTotal = 0;
        bool inboxWasSynced = false;
        std::optional<QString> startupBackupWarning;
    };

    // Opens the account: status "Opening your mailbox…", the store opened on
    // a worker, then the launch phase moves to onboarding (nothing imported
    // yet) or ready. A failure sets the launch error and a failed status and
    // allows another call. Does nothing while a launch or a restore runs, or
    // after a launch succeeded. The future ends when the call is done.
    QFuture<void> bootstrap();

    // Restores the newest verified backup of the account's database after a
    // failed launch and launches again. The failed database is kept (moved
    // aside, or snapshotted before the restore); server mail is not touched.
    // Does nothing for the demo account, while a restore runs (a second press
    // must not start a second restore over the first) or while a launch runs.
    QFuture<void> recoverLatestBackupAfterLaunchFailure();

    // True while a restore runs; the launch view disables its restore button.
    ObservableProperty<bool> isRestoringLocalBackup{false};

    bool isLaunching() const { return m_launching; }
    bool hasLaunched() const { return m_launched; }

    // The blocking steps, run on a worker. Tests replace them to hold a step
    // open or to fail it; the defaults work on the account's store.
    std::function<StoreSnapshot(AccountStore &store)> openStore;
    std::function<void(AccountStore &store, const std::optional<TeamCollaborationWorkspaceBinding> &expected)>
        restoreLatestBackup;

    static const QString openingStatusText;   // "Opening your mailbox…"
    static const QString loadingStatusText;   // "Loading your mailbox…"
    static const QString restoringStatusText; // "Restoring the latest verified backup…"
    static const QString restoreFailurePrefix; // "Could not restore the latest backup: "
    static const QString unconfiguredStatusText; // "Loaded local mailbox. Add account settings to sync."

private:
    struct OpenOutcome
    {
        std::optional<StoreSnapshot> snapshot;
        QString error;
    };

    void finishOpening(const OpenOutcome &outcome, const std::shared_ptr<QPromise<void>> &promise);
    void finishLoading(const std::optional<QString> &notice, const std::shared_ptr<QPromise<void>> &promise);
    void failLaunch(const QString &description);
    void failRestore(const QString &reason);
    std::optional<TeamCollaborationWorkspaceBinding> expectedTeamWorkspace() const;

    AppState &m_state;
    bool m_launching = false;
    bool m_launched = false;
};
