#pragma once

#include "domain/MailVerdicts.h"

#include <QString>

#include <sqlite3.h>

// The classifier labels and task attachments a triage verdict and its undo
// change, as row steps on a connection whose write transaction the caller
// holds. Every insert into or delete from a training table, and every change
// of its label or text, renews that classifier's training revision through
// the table's triggers.
namespace TriageLabelRows {

// action_label and action_score (1.0 for action required, 0.0 for none) of
// the mail, its action_training row upserted (created_at kept on conflict)
// and the mail's embedding copied into it when it has one.
void setActionLabel(sqlite3 *db, const QString &itemId, ActionLabel label, const QString &trainingText, double now);
// spam_label of the mail (spam_suspected cleared only for ham; the score
// stays), its spam_training row upserted and the embedding copied.
void setSpamLabel(sqlite3 *db, const QString &itemId, SpamLabel label, const QString &trainingText, double now);
// Removes the mail's action verdict and its training row.
void clearActionLabel(sqlite3 *db, const QString &itemId);

} // namespace TriageLabelRows
