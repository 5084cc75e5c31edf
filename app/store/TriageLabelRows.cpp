#include "store/TriageLabelRows.h"

#include "store/EmailStore.h"

namespace {

// Table names are fixed texts chosen by the callers below, never outside input.
void upsertTrainingRow(sqlite3 *db, const char *table, const QString &itemId, const QString &label,
                       const QString &trainingText, double now)
{
    const QByteArray name(table);
    EmailStore::run(db,
                    "INSERT INTO " + name + " (item_id, label, text, created_at) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT(item_id) DO UPDATE SET label = excluded.label, text = excluded.text",
                    {itemId, label, trainingText, now});
    // The training row keeps the vector even after the mail itself is gone.
    EmailStore::run(db,
                    "UPDATE " + name + " SET "
                    "space_id = (SELECT space_id FROM embeddings WHERE email_id = ?1), "
                    "dims = (SELECT dims FROM embeddings WHERE email_id = ?1), "
                    "vector = (SELECT vector FROM embeddings WHERE email_id = ?1) "
                    "WHERE item_id = ?1 AND EXISTS (SELECT 1 FROM embeddings WHERE email_id = ?1)",
                    {itemId});
}

} // namespace

namespace TriageLabelRows {

void setActionLabel(sqlite3 *db, const QString &itemId, ActionLabel label, const QString &trainingText, double now)
{
    EmailStore::run(db, "UPDATE emails SET action_label = ?, action_score = ? WHERE item_id = ?",
                    {toRaw(label), label == ActionLabel::actionRequired ? 1.0 : 0.0, itemId});
    upsertTrainingRow(db, "action_training", itemId, toRaw(label), trainingText, now);
}

void setSpamLabel(sqlite3 *db, const QString &itemId, SpamLabel label, const QString &trainingText, double now)
{
    EmailStore::run(db,
                    "UPDATE emails SET spam_label = ?, "
                    "spam_suspected = CASE WHEN ? = 1 THEN 0 ELSE spam_suspected END WHERE item_id = ?",
                    {toRaw(label), label == SpamLabel::ham, itemId});
    upsertTrainingRow(db, "spam_training", itemId, toRaw(label), trainingText, now);
}

void clearActionLabel(sqlite3 *db, const QString &itemId)
{
    EmailStore::run(db, "UPDATE emails SET action_label = NULL, action_score = NULL WHERE item_id = ?", {itemId});
    EmailStore::run(db, "DELETE FROM action_training WHERE item_id = ?", {itemId});
}

} // namespace TriageLabelRows
