#pragma once

#include "collab/TeamSyncFeature.h"
#include "collab/TeamSyncState.h"
#include "state/ObservableProperty.h"
#include "store/TeamOutboxFailure.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;

// What the collaboration sync loop and the session code report while the
// account is joined to a lab: the loop's state, the last success, the retry
// schedule, rejected outbox operations, blocked pushes, history catch-up,
// timing metrics and one short note per feature. Nothing is persisted: a new
// state starts stopped and empty, and the next sync cycle rebuilds it.
class CollaborationSyncStatusState
{
public:
    explicit CollaborationSyncStatusState(AppState &state);

    ObservableProperty<TeamSyncState> teamSyncState;
    ObservableProperty<std::optional<QDateTime>> teamSyncLastSuccessAt;
    // Earliest wall-clock time a manual retry is accepted while waiting.
    ObservableProperty<std::optional<QDateTime>> teamSyncManualRetryNotBefore;
    ObservableProperty<TeamSyncMetrics> teamSyncMetrics;
    // Server operations still to pull during a history catch-up.
    ObservableProperty<qint64> teamSyncHistoryRemaining{0};
    ObservableProperty<QList<TeamOutboxFailure>> teamOutboxFailures;
    ObservableProperty<int> teamSyncFailedOperationCount{0};
    ObservableProperty<int> teamSyncBlockedOperationCount{0};
    ObservableProperty<QSet<QString>> teamChatFailedEntityIDs;
    ObservableProperty<QSet<TeamSyncFeature>> teamPushBlockedFeatures;
    // While raised (backups, leaving or forgetting the lab, a demo reset) the
    // collaboration features count as unavailable, shared edits and draft
    // writes are refused and no feature reconfiguration starts.
    ObservableProperty<bool> teamCollaborationMutationsSuspended{false};

    // One-line notes per feature; none when there is nothing to show.
    ObservableProperty<std::optional<QString>> teamChatSyncNote;
    ObservableProperty<std::optional<QString>> teamPeopleSyncNote;
    ObservableProperty<std::optional<QString>> teamProjectsSyncNote;
    ObservableProperty<std::optional<QString>> teamNotepadSyncNote;
    ObservableProperty<std::optional<QString>> teamTasksSyncNote;
    ObservableProperty<std::optional<QString>> teamLabLinksSyncNote;

    // The note of one feature.
    ObservableProperty<std::optional<QString>> &syncNote(TeamSyncFeature feature);

    // Owned by the sync loop. A run applies nothing once its generation is
    // no longer the current one.
    std::optional<QUuid> teamSyncGeneration;
    bool teamSyncWakeRequested = false;
    QSet<TeamSyncFeature> teamDirtyFeatures;
    QDateTime teamLastProjectionRefresh; // invalid: the distant past
    std::optional<double> teamCatchUpStartedAt;
    // Set when an account switch is prepared: whether the sync has to be
    // started again should the switch fail.
    bool resumeTeamSyncAfterFailedAccountSwitch = false;

    // Whether a sync run's generation is still the current one.
    bool isCurrentSyncGeneration(const QUuid &generation) const;

    // Returns the sync status to what a newly constructed state shows
    // (leaving the lab).
    void resetSyncPresentation();

private:
    AppState &m_state;
};
