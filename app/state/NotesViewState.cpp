#include "state/NotesViewState.h"

#include "notes/NotepadWeek.h"
#include "platform/Clock.h"
#include "state/AppState.h"

NotesViewState::NotesViewState(AppState &state)
    : notepadWeekStart(NotepadWeek::mondayOf(state.clock().now()))
    , m_state(state)
{
    notepadLastSelectedThreadID.setChangeHandler([this](const std::optional<QString> &) {
        UserDefaults &defaults = m_state.accountDefaults();
        const std::optional<QString> &threadID = notepadLastSelectedThreadID.get();
        if (threadID && !threadID->isEmpty())
            defaults.setString(lastSelectedThreadKey, *threadID);
        else
            defaults.remove(lastSelectedThreadKey);
    });
}

void NotesViewState::restore()
{
    notepadLastSelectedThreadID.restore(m_state.accountDefaults().string(lastSelectedThreadKey));
}

QString NotesViewState::referenceOwnerKey(EntityReferenceOwnerKind kind, const QString &ownerId)
{
    return toRaw(kind) + u':' + ownerId;
}
