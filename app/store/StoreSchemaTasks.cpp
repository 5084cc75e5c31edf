#include "store/StoreSchemaGroups.h"

// Private tasks and what hangs on them. The trigger that clears a task's note
// link is not here (see StoreSchema::cleanupTodoNoteLinksTrigger), nor are the
// two Today tables (StoreSchema::todaySchema).
const char StoreSchema::Groups::taskTables[] = R"sql(
CREATE TABLE IF NOT EXISTS todos (
    id TEXT PRIMARY KEY,
    email_id TEXT NOT NULL,
    summary TEXT NOT NULL DEFAULT '',
    assignee TEXT NOT NULL DEFAULT 'owner',
    is_explicit INTEGER NOT NULL DEFAULT 1,
    confidence REAL NOT NULL DEFAULT 0,
    detection TEXT NOT NULL DEFAULT 'todo',
    deadline_kind TEXT NOT NULL DEFAULT 'none',
    deadline_date REAL,
    deadline_text TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'open',
    priority TEXT NOT NULL DEFAULT 'medium',
    priority_score REAL NOT NULL DEFAULT 0,
    priority_user_set INTEGER NOT NULL DEFAULT 0,
    user_modified INTEGER NOT NULL DEFAULT 0,
    model_json TEXT NOT NULL DEFAULT '',
    created_at REAL,
    completed_at REAL,
    updated_at REAL,
    column_id TEXT,
    project_link TEXT,
    priority_base_score REAL,
    priority_scored_at REAL,
    board_position INTEGER,
    event_id TEXT,
    event_title TEXT,
    event_start REAL,
    event_end REAL,
    event_is_all_day INTEGER,
    person_id TEXT,
    note_id TEXT,
    reminder_at REAL
);
CREATE INDEX IF NOT EXISTS idx_todos_email ON todos(email_id);
CREATE INDEX IF NOT EXISTS idx_todos_status ON todos(status, deadline_date);

CREATE TABLE IF NOT EXISTS todo_feedback (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    todo_id TEXT,
    email_id TEXT NOT NULL,
    from_email TEXT NOT NULL DEFAULT '',
    event TEXT NOT NULL,
    old_value TEXT,
    new_value TEXT,
    model_prediction TEXT,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_feedback_sender ON todo_feedback(from_email);
CREATE INDEX IF NOT EXISTS idx_feedback_todo_id ON todo_feedback(todo_id, id);

-- Foreign keys stay unenforced on the store's connections; the references
-- document the relation and the store removes dependent rows itself.
CREATE TABLE IF NOT EXISTS todo_feedback_reversals (
    feedback_id INTEGER PRIMARY KEY REFERENCES todo_feedback(id) ON DELETE CASCADE,
    reversed_by INTEGER NOT NULL REFERENCES todo_feedback(id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS todo_emails (
    todo_id TEXT NOT NULL,
    email_id TEXT NOT NULL,
    role TEXT NOT NULL DEFAULT 'followup',
    source TEXT NOT NULL DEFAULT 'ai',
    created_at REAL,
    PRIMARY KEY (todo_id, email_id)
);
CREATE INDEX IF NOT EXISTS idx_todo_emails_email ON todo_emails(email_id);
CREATE TRIGGER IF NOT EXISTS cleanup_todo_email_links_todo
AFTER DELETE ON todos
BEGIN
    DELETE FROM todo_emails WHERE todo_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS cleanup_todo_email_links_email
AFTER DELETE ON emails
BEGIN
    DELETE FROM todo_emails WHERE email_id = OLD.item_id;
END;

CREATE TABLE IF NOT EXISTS todo_analysis_sources (
    email_id TEXT PRIMARY KEY,
    content_hash TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS cleanup_todo_analysis_source
AFTER DELETE ON emails
BEGIN
    DELETE FROM todo_analysis_sources WHERE email_id = OLD.item_id;
END;

CREATE TABLE IF NOT EXISTS todo_columns (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL
);

CREATE TABLE IF NOT EXISTS todo_dependencies (
    blocker_id TEXT NOT NULL,
    blocked_id TEXT NOT NULL,
    PRIMARY KEY (blocker_id, blocked_id)
);

CREATE TABLE IF NOT EXISTS comments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email_id TEXT NOT NULL,
    todo_id TEXT,
    text TEXT NOT NULL,
    created_at REAL,
    updated_at REAL
);
CREATE INDEX IF NOT EXISTS idx_comments_email ON comments(email_id);

CREATE TABLE IF NOT EXISTS event_email_links (
    event_id TEXT NOT NULL,
    email_id TEXT NOT NULL,
    event_title TEXT NOT NULL DEFAULT '',
    event_start REAL,
    event_end REAL,
    event_is_all_day INTEGER,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL,
    PRIMARY KEY (event_id, email_id)
);
CREATE INDEX IF NOT EXISTS idx_event_email_links_email ON event_email_links(email_id);
CREATE TRIGGER IF NOT EXISTS cleanup_email_event_links
AFTER DELETE ON emails
BEGIN
    DELETE FROM event_email_links WHERE email_id = OLD.item_id;
END;

CREATE TABLE IF NOT EXISTS attachments (
    id TEXT PRIMARY KEY,
    todo_id TEXT,
    event_id TEXT,
    kind TEXT NOT NULL,
    filename TEXT NOT NULL,
    content_type TEXT NOT NULL DEFAULT '',
    size INTEGER,
    rel_path TEXT,
    bookmark BLOB,
    last_path TEXT,
    created_at REAL,
    origin TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_attachments_todo ON attachments(todo_id);
CREATE INDEX IF NOT EXISTS idx_attachments_event ON attachments(event_id);

CREATE TABLE IF NOT EXISTS attachment_file_gc (
    rel_path TEXT PRIMARY KEY,
    queued_at REAL NOT NULL
);
)sql";
