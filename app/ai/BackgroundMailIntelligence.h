#pragma once

#include "ai/TaskFolderScopeWidening.h"
#include "platform/Cancellation.h"
#include "platform/DelayScheduler.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <memory>

class AppState;

// The parts of background mail intelligence that the state's change handlers
// drive: the debounced mail-list reload, and restarting the background run
// when the task folder scope changes. The background run itself (tagging and
// task extraction with the language model) is not built yet: starting it is
// announced through backgroundProcessingRequested(), and the run sets
// aiProcessingTask while it works.
class BackgroundMailIntelligence : public QObject
{
    Q_OBJECT
public:
    // The pause after the last keystroke before a typed filter reloads.
    static constexpr std::chrono::milliseconds emailReloadDebounce{250};

    explicit BackgroundMailIntelligence(AppState &state, QObject *parent = nullptr);

    // Cancels the pending mail-list reload and starts a new one: after the
    // pause when `debounce` is set, at once otherwise.
    void scheduleEmailReload(bool debounce);

    // The cancellation handle of the running background run; null while none
    // runs. The run sets it when it starts.
    std::shared_ptr<CancellationToken> aiProcessingTask;
    // Cancels the running background run, if any; returns at once.
    void cancelRunningTask();

    // Stops background intelligence, queues the mail the wider scope now
    // covers (received inside the processing window; nothing for a demo
    // account or without an open store), refreshes the counts and starts
    // background intelligence again (where it is enabled).
    QFuture<void> restartAIProcessingForTaskScopeChange(const TaskFolderScopeWidening &widening);

    // The start of the processing window as of now.
    QDateTime processingWindowStart() const;

signals:
    // Background intelligence is asked to start (or start again).
    void backgroundProcessingRequested();

private:
    QFuture<void> queueWidenedMail(const TaskFolderScopeWidening &widening);

    AppState &m_state;
    DelayedCall m_pendingEmailReload;
};
