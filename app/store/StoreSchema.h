#pragma once

#include <QByteArray>

// The account database's schema as SQL text. Every statement is idempotent
// (IF NOT EXISTS, INSERT OR IGNORE), so each text may run on every opening of
// a database, new or old. The store never drops or rebuilds a table: older
// databases receive missing columns from the opening's column additions, which
// is why no text here that runs before those additions may name a column that
// was added to a table after it was first shipped.
namespace StoreSchema {

// The whole schema, run in one sqlite3_exec right after the integrity check:
// the write-ahead journal mode, every table with the columns of a newly
// created database, the indexes and triggers that name only columns every
// database had from the start, and the two classifier revision rows when they
// are absent. It holds neither the full-text tables nor anything listed below.
QByteArray script();

// The trigger that clears `todos.note_id` when its note is deleted. Run after
// the column additions, since older databases receive `note_id` only then.
QByteArray cleanupTodoNoteLinksTrigger();

// Indexes on added columns that the schema script would otherwise hold. Run
// after the column additions (opening step 11); on an older database the
// schema script would fail on them, so they cannot be part of it.
QByteArray columnDependentIndexes();

// What ensureTodayAdditiveSchema creates after it has added
// `emails.ingested_at` (when missing): the two Today tables, the index on
// `ingested_at` and the trigger `email_ingestion_timestamp`.
QByteArray todaySchema();

} // namespace StoreSchema
