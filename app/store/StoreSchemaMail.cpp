#include "store/StoreSchemaGroups.h"

// The mailbox mirror and what the application derives from or adds to mail.
// The full-text table over mail and its triggers are not here: their set-up is
// optional and runs inside a savepoint of its own.
const char StoreSchema::Groups::mailTables[] = R"sql(
CREATE TABLE IF NOT EXISTS emails (
    item_id TEXT PRIMARY KEY,
    change_key TEXT NOT NULL DEFAULT '',
    conversation_id TEXT NOT NULL DEFAULT '',
    conversation_id_checked_at REAL,
    subject TEXT NOT NULL DEFAULT '',
    from_name TEXT NOT NULL DEFAULT '',
    from_email TEXT NOT NULL DEFAULT '',
    internet_message_id TEXT NOT NULL DEFAULT '',
    quorvex_operation_id TEXT NOT NULL DEFAULT '',
    recipients TEXT NOT NULL DEFAULT '',
    date_received REAL,
    is_read INTEGER NOT NULL DEFAULT 0,
    has_attachments INTEGER NOT NULL DEFAULT 0,
    is_outgoing INTEGER NOT NULL DEFAULT 0,
    body TEXT NOT NULL DEFAULT '',
    category TEXT,
    ai_status TEXT NOT NULL DEFAULT 'pending',
    ai_error TEXT,
    updated_at REAL,
    todo_detection TEXT,
    spam_label TEXT,
    spam_score REAL,
    spam_suspected INTEGER NOT NULL DEFAULT 0,
    action_label TEXT,
    action_score REAL,
    triage_status TEXT,
    triage_at REAL,
    body_fetched_at REAL,
    folder TEXT,
    is_flagged INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_emails_date ON emails(date_received DESC);
CREATE INDEX IF NOT EXISTS idx_emails_ai ON emails(ai_status);

CREATE TABLE IF NOT EXISTS email_tags (
    email_id TEXT NOT NULL,
    tag TEXT NOT NULL,
    source TEXT NOT NULL DEFAULT 'ai',
    confidence REAL,
    strength TEXT,
    reason TEXT,
    created_at REAL,
    PRIMARY KEY (email_id, tag)
);
CREATE INDEX IF NOT EXISTS idx_email_tags_tag ON email_tags(tag);

CREATE TABLE IF NOT EXISTS tag_feedback (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email_id TEXT NOT NULL,
    from_email TEXT NOT NULL DEFAULT '',
    tag TEXT NOT NULL,
    event TEXT NOT NULL,
    ai_suggestion TEXT,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_tag_feedback_tag ON tag_feedback(tag);

CREATE TABLE IF NOT EXISTS sync_state (
    folder TEXT PRIMARY KEY,
    state TEXT NOT NULL,
    last_sync REAL
);

CREATE TABLE IF NOT EXISTS mail_folders (
    folder_id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    parent_id TEXT NOT NULL DEFAULT '',
    is_inbox INTEGER NOT NULL DEFAULT 0,
    missing_since REAL,
    updated_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS mail_filing_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    internet_message_id TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    from_display TEXT NOT NULL DEFAULT '',
    tag TEXT NOT NULL DEFAULT '',
    from_folder TEXT NOT NULL,
    to_folder TEXT NOT NULL,
    moved_at REAL NOT NULL,
    undone_at REAL,
    state TEXT NOT NULL DEFAULT 'confirmed'
);

CREATE TABLE IF NOT EXISTS pending_sync_deletes (
    item_id TEXT PRIMARY KEY,
    folder TEXT NOT NULL,
    internet_message_id TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    from_email TEXT NOT NULL DEFAULT '',
    date_received REAL,
    queued_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS email_identity_aliases (
    obsolete_item_id TEXT PRIMARY KEY,
    current_item_id TEXT NOT NULL,
    migrated_at REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_email_identity_aliases_current
    ON email_identity_aliases(current_item_id);
CREATE TRIGGER IF NOT EXISTS cleanup_email_identity_aliases
AFTER DELETE ON emails
BEGIN
    DELETE FROM email_identity_aliases WHERE current_item_id = OLD.item_id;
END;

CREATE TABLE IF NOT EXISTS outgoing_messages (
    operation_id TEXT PRIMARY KEY,
    message_kind TEXT NOT NULL DEFAULT 'reply',
    reference_item_id TEXT NOT NULL,
    reference_change_key TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    recipient_summary TEXT NOT NULL DEFAULT '',
    to_recipients TEXT NOT NULL DEFAULT '',
    cc_recipients TEXT NOT NULL DEFAULT '',
    bcc_recipients TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    reply_all INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'draft'
        CHECK (status IN ('draft', 'savedDraft', 'queued', 'sending', 'deliveryUnknown',
                          'failed', 'sent')),
    server_draft_id TEXT,
    server_draft_change_key TEXT,
    sent_item_id TEXT,
    last_error TEXT,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL,
    sent_at REAL,
    server_draft_body TEXT,
    reply_recipients_edited INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_outgoing_status_updated
    ON outgoing_messages(status, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_outgoing_reference
    ON outgoing_messages(reference_item_id, updated_at DESC);

CREATE TABLE IF NOT EXISTS mail_attachment_folders (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    updated_at REAL
);

CREATE TABLE IF NOT EXISTS mail_attachments (
    id TEXT PRIMARY KEY,
    email_id TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    content_type TEXT NOT NULL DEFAULT '',
    is_file INTEGER NOT NULL DEFAULT 1,
    size INTEGER,
    local_folder_id TEXT,
    indexed_at REAL
);
CREATE INDEX IF NOT EXISTS idx_mail_attachments_email ON mail_attachments(email_id);
CREATE INDEX IF NOT EXISTS idx_mail_attachments_folder ON mail_attachments(local_folder_id);
CREATE INDEX IF NOT EXISTS idx_mail_attachments_type ON mail_attachments(content_type);

CREATE TABLE IF NOT EXISTS mail_attachment_index (
    email_id TEXT PRIMARY KEY,
    change_key TEXT NOT NULL,
    indexed_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS blocked_senders (
    address TEXT PRIMARY KEY,
    display_name TEXT NOT NULL DEFAULT '',
    created_at REAL
);

CREATE TABLE IF NOT EXISTS absences (
    email_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    start_day TEXT NOT NULL,
    end_day TEXT NOT NULL,
    half_day INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    PRIMARY KEY (email_id, kind, start_day, end_day)
);
CREATE INDEX IF NOT EXISTS idx_absences_days ON absences(start_day, end_day);

CREATE TABLE IF NOT EXISTS event_reminder_overrides (
    event_id TEXT PRIMARY KEY,
    lead_minutes INTEGER,
    event_start REAL NOT NULL,
    updated_at REAL
);

CREATE TABLE IF NOT EXISTS app_metadata (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";
