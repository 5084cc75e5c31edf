#pragma once

#include "domain/PendingMailMove.h"
#include "state/ObservableProperty.h"
#include "sync/SyncRunHealth.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class AppState;

// What the sidebar, the settings pages and the import views show of mail
// synchronisation, the retry lists that must survive a restart, and the
// counters with which mail-changing operations and synchronisation keep out
// of each other's way. The operations that set these values own the rules
// for when they change.
class MailSyncStatusState
{
public:
    explicit MailSyncStatusState(AppState &state);

    void restore();

    // ==== Persisted, not observed ====

    // The first day of a partially imported archive: mail received before it
    // was not imported. None: the whole mailbox is archived. Not held in
    // memory; every read and write goes to the account defaults.
    std::optional<QDateTime> importCutoff() const;
    void setImportCutoff(const std::optional<QDateTime> &cutoff);

    // Messages whose details, or attachment information, a later
    // synchronisation must fetch again. Each assignment writes its key at once.
    const QSet<QString> &syncDetailRetryIDs() const { return m_syncDetailRetryIDs; }
    void setSyncDetailRetryIDs(QSet<QString> ids);
    const QSet<QString> &syncAttachmentRetryIDs() const { return m_syncAttachmentRetryIDs; }
    void setSyncAttachmentRetryIDs(QSet<QString> ids);

    // ==== Synchronisation status ====

    ObservableProperty<bool> isSyncing{false};
    // The step a synchronisation, recovery, reset or restore is at; none when
    // no such step runs.
    ObservableProperty<std::optional<QString>> syncDetail;
    ObservableProperty<std::optional<SyncRunHealth>> syncHealth;
    ObservableProperty<std::optional<QDateTime>> lastSyncAttemptAt;
    // The end of the last run in which no stage failed; lastCompleteSyncAt is
    // set to the same moment by the same run.
    ObservableProperty<std::optional<QDateTime>> lastSyncAt;
    ObservableProperty<std::optional<QDateTime>> lastCompleteSyncAt;
    // Messages whose body is being fetched again right now.
    ObservableProperty<QSet<QString>> recoveringBodyIDs;

    // ==== Mailbox counts (one store query sets them together) ====

    ObservableProperty<qint64> storedTotal{0};
    ObservableProperty<qint64> visibleMailTotal{0}; // sender not blocked
    // Incoming mail of unblocked senders inside the processing window of
    // background intelligence, and of those the pending and failed ones.
    ObservableProperty<qint64> recentTotal{0};
    ObservableProperty<qint64> recentPending{0};
    ObservableProperty<qint64> recentFailed{0};

    // ==== Mutation bookkeeping ====

    // Message identifier → a local move synchronisation has not confirmed.
    ObservableProperty<QHash<QString, PendingMailMove>> pendingMoves;
    ObservableProperty<int> activeMailMutationCount{0};
    // Raised at every begin and end of a mail-changing operation, so that a
    // synchronisation can tell that mail changed under it.
    ObservableProperty<quint64> mailMutationGeneration{0};
    ObservableProperty<bool> pendingReconciliationSync{false};
    ObservableProperty<bool> mailReconciliationInProgress{false};
    ObservableProperty<QSet<QString>> mailMoveItemIDsInFlight;
    ObservableProperty<int> activeAccountMutationCount{0};

    // Account switching, adding or re-authenticating an account, deleting a
    // demo account, the local reset and the backup restore wait while this
    // holds.
    bool mailboxMutationInProgress() const;

private:
    AppState &m_state;
    QSet<QString> m_syncDetailRetryIDs;
    QSet<QString> m_syncAttachmentRetryIDs;
};
