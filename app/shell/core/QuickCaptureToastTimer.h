#pragma once

#include "platform/DelayScheduler.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppState;

// Clears the quick-capture confirmation 4 seconds after its note appeared.
// The wait is keyed by the note: a new capture restarts it for the new note,
// and a wait that ends (or is cancelled) clears the toast only while it still
// shows the note the wait began for.
class QuickCaptureToastTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{4000};

    QuickCaptureToastTimer(AppState &state, std::shared_ptr<DelayScheduler> scheduler, QObject *parent = nullptr);

    // Removes the captured note again. Installed by the notes feature; while
    // none is installed the toast offers no undo.
    std::function<void(const QString &noteID)> deleteNote;
    bool canUndo() const { return static_cast<bool>(deleteNote); }

    // Undo: clears the toast first, then deletes the note it showed.
    void undo();

private:
    void toastChanged();

    AppState &m_state;
    std::shared_ptr<DelayScheduler> m_scheduler;
    std::optional<QString> m_timedNoteID;
    DelayedCall m_pending;
};
