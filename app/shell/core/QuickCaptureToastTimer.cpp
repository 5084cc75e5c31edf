#include "shell/core/QuickCaptureToastTimer.h"

#include "state/AppState.h"

QuickCaptureToastTimer::QuickCaptureToastTimer(AppState &state, std::shared_ptr<DelayScheduler> scheduler,
                                               QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_scheduler(std::move(scheduler))
{
    m_state.navigation().quickCaptureToast.onChanged(this, [this] { toastChanged(); });
    toastChanged();
}

void QuickCaptureToastTimer::toastChanged()
{
    const std::optional<NoteItem> &toast = m_state.navigation().quickCaptureToast();
    const std::optional<QString> noteID = toast ? std::optional<QString>(toast->id) : std::nullopt;
    // Keyed by the note: another state of the same note keeps the running wait.
    if (noteID == m_timedNoteID)
        return;
    m_pending.cancel();
    m_timedNoteID = noteID;
    if (!noteID)
        return;
    m_pending = m_scheduler->schedule(duration, this, [this, id = *noteID] {
        const std::optional<NoteItem> &current = m_state.navigation().quickCaptureToast();
        if (current && current->id == id)
            m_state.navigation().quickCaptureToast.set(std::nullopt);
    });
}

void QuickCaptureToastTimer::undo()
{
    const std::optional<NoteItem> toast = m_state.navigation().quickCaptureToast();
    if (!toast)
        return;
    m_state.navigation().quickCaptureToast.set(std::nullopt);
    if (deleteNote)
        deleteNote(toast->id);
}
