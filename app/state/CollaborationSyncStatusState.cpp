#include "state/CollaborationSyncStatusState.h"

#include "state/AppState.h"

CollaborationSyncStatusState::CollaborationSyncStatusState(AppState &state)
    : m_state(state)
{
}

ObservableProperty<std::optional<QString>> &CollaborationSyncStatusState::syncNote(TeamSyncFeature feature)
{
    switch (feature) {
    case TeamSyncFeature::chat:
        return teamChatSyncNote;
    case TeamSyncFeature::people:
        return teamPeopleSyncNote;
    case TeamSyncFeature::projects:
        return teamProjectsSyncNote;
    case TeamSyncFeature::notepad:
        return teamNotepadSyncNote;
    case TeamSyncFeature::tasks:
        return teamTasksSyncNote;
    case TeamSyncFeature::labLinks:
        break;
    }
    return teamLabLinksSyncNote;
}

bool CollaborationSyncStatusState::isCurrentSyncGeneration(const QUuid &generation) const
{
    return teamSyncGeneration == generation;
}

void CollaborationSyncStatusState::resetSyncPresentation()
{
    teamSyncState.set(TeamSyncState::stopped());
    teamSyncLastSuccessAt.set(std::nullopt);
    teamSyncManualRetryNotBefore.set(std::nullopt);
    teamChatFailedEntityIDs.set({});
}
