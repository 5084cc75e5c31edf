#pragma once

#include "ai/TaskFolderScopeWidening.h"
#include "domain/Email.h"
#include "domain/MailFolderScope.h"
#include "domain/TriageAction.h"
#include "state/ObservableProperty.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class AppState;

// The parts of the mailbox that mail features work on, by folder key ("inbox"
// or "folder:" + the folder's identifier): the folders background
// intelligence reads for tasks, the folders whose mail enters the review
// queue, the one folder the review deck is narrowed to, and the folders that
// spam and confirmed filings are moved into. Also the review queue as last
// loaded, with its counts.
//
// The scopes and folder keys live in the account defaults and are written
// when they change (an equal assignment writes nothing and starts nothing);
// each change starts the reloads that depend on it without waiting for them.
class FolderScopeState
{
public:
    explicit FolderScopeState(AppState &state);

    void restore();

    // ==== Persisted ====

    ObservableProperty<MailFolderScope> taskFolderScope{MailFolderScope::allMail()};
    ObservableProperty<MailFolderScope> triageFolderScope{defaultTriageFolderScope()};
    // The task scope introduction was shown; set by every change of the task
    // scope. Written on every assignment.
    ObservableProperty<bool> taskScopeIntroSeen{false};
    ObservableProperty<std::optional<QString>> confirmedFilingFolderKey;
    ObservableProperty<std::optional<QString>> spamFolderKey;

    // ==== In memory ====

    // The triage folder the review deck is narrowed to.
    ObservableProperty<std::optional<QString>> reviewFolderKey;
    ObservableProperty<QList<Email>> reviewQueue;
    ObservableProperty<bool> reviewQueueIncludesSnoozed{false};
    ObservableProperty<qint64> reviewDueCount{0};
    ObservableProperty<qint64> reviewSnoozedCount{0};
    ObservableProperty<QHash<QString, qint64>> reviewQueueFolderCounts;
    // The last triage verdict, kept for undo.
    ObservableProperty<std::optional<TriageAction>> lastTriage;

    // The queue narrowed to the review folder (exact folder match), in queue
    // order; the whole queue without one.
    QList<Email> visibleReviewQueue() const;
    // The waiting count of the review folder (0 when the folder has no
    // entry), or of every folder without one.
    qint64 reviewScopedCount() const;

    static MailFolderScope defaultTriageFolderScope();
    // How the task scope widened from `previous` to `current`.
    static TaskFolderScopeWidening widening(const MailFolderScope &previous, const MailFolderScope &current);

private:
    void taskScopeChanged(const MailFolderScope &previous);
    void triageScopeChanged(const MailFolderScope &previous);
    void reviewFolderChanged(const std::optional<QString> &previous);
    void spamFolderChanged(const std::optional<QString> &previous);
    void confirmedFilingFolderChanged(const std::optional<QString> &previous);

    AppState &m_state;
};
