#pragma once

#include "domain/Email.h"
#include "domain/MailVerdicts.h"
#include "domain/StoreVerdictSnapshots.h"
#include "domain/TodoDetection.h"
#include "domain/TodoItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A suggested task as it stood before a triage decision changed it, so that
// undo can give it back its status and marks.
struct ResolvedSuggestion
{
    QString id;
    TodoDetection detection = TodoDetection::todo;
    double confidence = 0.0;
    TodoStatus status = TodoStatus::open; // before the decision
    bool userModified = false;

    bool operator==(const ResolvedSuggestion &) const = default;
};

// One triage decision, kept so that it can be undone and later finalised.
// Pending finalisations are keyed by `id`.
struct TriageAction
{
    QUuid id;
    Email email; // the message as it was before the decision
    TriageStatus status = TriageStatus::todo;
    std::optional<QString> createdTodoId;
    QList<ResolvedSuggestion> resolvedSuggestions;
    std::optional<ActionVerdictSnapshot> previousActionVerdict;
    std::optional<SpamVerdictSnapshot> previousSpamVerdict;
    std::optional<TriageVerdictSnapshot> previousTriageVerdict;
    QList<qint64> feedbackIds; // task feedback rows to reverse on undo
    // Filing-log entries whose confirmation waits for finalisation (todo
    // verdicts only).
    QStringList deferredConfirmedFilingIds;
    // A spam verdict given with the option to file: the message is filed as
    // spam once the chance to undo has passed.
    bool filesAsSpamAfterUndo = false;

    bool operator==(const TriageAction &) const = default;
};
