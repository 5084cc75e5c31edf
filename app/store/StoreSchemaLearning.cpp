#include "store/StoreSchemaGroups.h"

// What the account learns and keeps beside mail: embeddings and their spaces,
// classifier examples with the revision that tells a trained model whether it
// is current, the work clock, the daily brief and the add-ons' state.
//
// The revision changes inside the transaction of the change to the examples,
// so a model whose training was interrupted can never look current. Rows are
// seeded with OR IGNORE so that an existing revision survives every opening.
const char StoreSchema::Groups::learningTables[] = R"sql(
CREATE TABLE IF NOT EXISTS embeddings (
    email_id TEXT PRIMARY KEY,
    space_id TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL,
    dims INTEGER NOT NULL,
    vector BLOB NOT NULL,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_embeddings_model ON embeddings(model);

CREATE TABLE IF NOT EXISTS embedding_spaces (
    space_id TEXT PRIMARY KEY,
    dims INTEGER NOT NULL CHECK (dims > 0),
    model TEXT NOT NULL DEFAULT '',
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS spam_training (
    item_id TEXT PRIMARY KEY,
    label TEXT NOT NULL,
    text TEXT NOT NULL,
    created_at REAL,
    space_id TEXT,
    dims INTEGER,
    vector BLOB
);

CREATE TABLE IF NOT EXISTS action_training (
    item_id TEXT PRIMARY KEY,
    label TEXT NOT NULL,
    text TEXT NOT NULL,
    created_at REAL,
    space_id TEXT,
    dims INTEGER,
    vector BLOB
);

CREATE TABLE IF NOT EXISTS classifier_training_state (
    kind TEXT PRIMARY KEY,
    revision TEXT NOT NULL
);
INSERT OR IGNORE INTO classifier_training_state (kind, revision)
VALUES ('spam', lower(hex(randomblob(16))));
INSERT OR IGNORE INTO classifier_training_state (kind, revision)
VALUES ('action', lower(hex(randomblob(16))));

CREATE TRIGGER IF NOT EXISTS spam_training_insert_revision
AFTER INSERT ON spam_training
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'spam';
END;
CREATE TRIGGER IF NOT EXISTS spam_training_delete_revision
AFTER DELETE ON spam_training
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'spam';
END;
CREATE TRIGGER IF NOT EXISTS spam_training_update_revision
AFTER UPDATE OF label, text ON spam_training
WHEN OLD.label IS NOT NEW.label OR OLD.text IS NOT NEW.text
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'spam';
END;
CREATE TRIGGER IF NOT EXISTS action_training_insert_revision
AFTER INSERT ON action_training
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'action';
END;
CREATE TRIGGER IF NOT EXISTS action_training_delete_revision
AFTER DELETE ON action_training
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'action';
END;
CREATE TRIGGER IF NOT EXISTS action_training_update_revision
AFTER UPDATE OF label, text ON action_training
WHEN OLD.label IS NOT NEW.label OR OLD.text IS NOT NEW.text
BEGIN
    UPDATE classifier_training_state SET revision = lower(hex(randomblob(16)))
    WHERE kind = 'action';
END;

CREATE TABLE IF NOT EXISTS work_sessions (
    id TEXT PRIMARY KEY,
    day TEXT NOT NULL,
    started_at REAL NOT NULL,
    ended_at REAL,
    original_started_at REAL,
    is_day_end INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    updated_at REAL
);
CREATE INDEX IF NOT EXISTS idx_work_sessions_day ON work_sessions(day);

CREATE TABLE IF NOT EXISTS daily_briefs (
    day TEXT PRIMARY KEY,
    text TEXT NOT NULL,
    generated_at REAL NOT NULL,
    read_count INTEGER NOT NULL DEFAULT 0,
    handled_count INTEGER NOT NULL DEFAULT 0,
    for_you_count INTEGER NOT NULL DEFAULT 0,
    model_json TEXT NOT NULL DEFAULT '',
    is_fallback INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS addon_installations (
    addon_id TEXT PRIMARY KEY,
    enabled INTEGER NOT NULL DEFAULT 0 CHECK (enabled IN (0, 1)),
    updated_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS addon_documents (
    addon_id TEXT NOT NULL,
    document_id TEXT NOT NULL,
    schema_version INTEGER NOT NULL CHECK (schema_version > 0),
    payload TEXT NOT NULL,
    updated_at REAL NOT NULL,
    PRIMARY KEY (addon_id, document_id)
);

CREATE TABLE IF NOT EXISTS lab_link_favorites (
    scope TEXT NOT NULL,
    link_id TEXT NOT NULL,
    PRIMARY KEY (scope, link_id)
);
)sql";
