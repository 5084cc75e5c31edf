#include "store/StoreSchemaGroups.h"

// The collaboration mirror: sync metadata, the outbox and team chat with its
// private per-message state. The outbox indexes come with the keyed
// migrations, and the chat full-text table with its optional set-up.
//
// The attention triggers stay silent while 'attention-applying' is present in
// team_sync_meta, so that attention records pulled from the server do not
// echo back as new local records.
const char StoreSchema::Groups::collaborationTables[] = R"sql(
CREATE TABLE IF NOT EXISTS team_sync_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS team_outbox (
    op_id TEXT PRIMARY KEY,
    entity_id TEXT NOT NULL DEFAULT '',
    feature TEXT NOT NULL DEFAULT 'chat',
    payload BLOB NOT NULL,
    created_at REAL NOT NULL,
    pushed_seq INTEGER,
    enqueue_order INTEGER NOT NULL DEFAULT 0,
    failed_at REAL,
    failed_status INTEGER,
    failed_message TEXT NOT NULL DEFAULT '',
    dependency_entity_id TEXT NOT NULL DEFAULT '',
    is_entity_create INTEGER NOT NULL DEFAULT 0,
    requires_channel_lifecycle INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS team_channels (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    created INTEGER NOT NULL DEFAULT 1,
    name_hlc TEXT NOT NULL DEFAULT '',
    name_op_id TEXT NOT NULL DEFAULT '',
    description_hlc TEXT NOT NULL DEFAULT '',
    description_op_id TEXT NOT NULL DEFAULT '',
    deleted INTEGER NOT NULL DEFAULT 0,
    delete_hlc TEXT NOT NULL DEFAULT '',
    delete_op_id TEXT NOT NULL DEFAULT '',
    archived INTEGER NOT NULL DEFAULT 0,
    archived_hlc TEXT NOT NULL DEFAULT '',
    archived_op_id TEXT NOT NULL DEFAULT '',
    research_tools INTEGER NOT NULL DEFAULT 0,
    research_tools_hlc TEXT NOT NULL DEFAULT '',
    research_tools_op_id TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS team_chat_messages (
    id TEXT PRIMARY KEY,
    channel_id TEXT NOT NULL,
    body TEXT NOT NULL,
    sender_member_id TEXT NOT NULL DEFAULT '',
    sender_name TEXT NOT NULL DEFAULT '',
    sent_at REAL NOT NULL,
    seq INTEGER,
    pending INTEGER NOT NULL DEFAULT 0,
    mentions TEXT NOT NULL DEFAULT '',
    refs TEXT NOT NULL DEFAULT '',
    edited_at REAL,
    mutation_hlc TEXT NOT NULL DEFAULT '',
    create_op_id TEXT NOT NULL DEFAULT '',
    thread_root_id TEXT NOT NULL DEFAULT '',
    deleted INTEGER NOT NULL DEFAULT 0,
    delete_hlc TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_team_chat_channel ON team_chat_messages(channel_id, sent_at);

CREATE TABLE IF NOT EXISTS team_chat_pending_mutations (
    op_id TEXT PRIMARY KEY,
    message_id TEXT NOT NULL,
    author_member_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    hlc TEXT NOT NULL,
    body TEXT,
    mentions TEXT NOT NULL DEFAULT '',
    edited_at REAL
);
CREATE INDEX IF NOT EXISTS idx_team_chat_pending_message
    ON team_chat_pending_mutations(message_id, hlc);

CREATE TABLE IF NOT EXISTS team_chat_reactions (
    message_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    reaction TEXT NOT NULL,
    active INTEGER NOT NULL DEFAULT 1,
    hlc TEXT NOT NULL,
    op_id TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (message_id, member_id)
);
CREATE INDEX IF NOT EXISTS idx_team_chat_reactions_message
    ON team_chat_reactions(message_id, active, reaction);

CREATE TABLE IF NOT EXISTS team_chat_stars (
    message_id TEXT PRIMARY KEY,
    starred_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS team_chat_reads (
    message_id TEXT PRIMARY KEY,
    read_at REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS team_chat_attention (
    kind TEXT NOT NULL,
    target_id TEXT NOT NULL,
    value INTEGER NOT NULL,
    hlc TEXT NOT NULL,
    op_id TEXT NOT NULL,
    pending INTEGER NOT NULL DEFAULT 1,
    blocked INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (kind, target_id)
);
CREATE INDEX IF NOT EXISTS team_attention_clock ON team_chat_attention(hlc);
CREATE INDEX IF NOT EXISTS team_attention_pending ON team_chat_attention(pending, blocked);

-- A local read receipt becomes a 'read' record with the lowest possible stamp,
-- so any real read record, local or pulled, wins over it. An existing record
-- is left alone; the check is a condition rather than an OR IGNORE so that an
-- INSERT OR REPLACE into team_chat_reads cannot turn it into an overwrite.
CREATE TRIGGER IF NOT EXISTS team_attention_read
AFTER INSERT ON team_chat_reads
WHEN NOT EXISTS (SELECT 1 FROM team_sync_meta WHERE key = 'attention-applying')
BEGIN
    INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked)
    SELECT 'read', NEW.message_id, 1, '0000000000000-0000-read', lower(hex(randomblob(16))), 1, 0
    WHERE NOT EXISTS (SELECT 1 FROM team_chat_attention
                      WHERE kind = 'read' AND target_id = NEW.message_id);
END;

-- A star or unstar must win over every record already in the table, even
-- after the system clock went back: the stamp's physical part is the later of
-- now and one past the greatest stamp present.
CREATE TRIGGER IF NOT EXISTS team_attention_saved_insert
AFTER INSERT ON team_chat_stars
WHEN NOT EXISTS (SELECT 1 FROM team_sync_meta WHERE key = 'attention-applying')
BEGIN
    INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked)
    VALUES ('saved', NEW.message_id, 1,
            printf('%013d-0000-native',
                   max(CAST(strftime('%s', 'now') AS INTEGER) * 1000,
                       COALESCE((SELECT CAST(substr(max(hlc), 1, 13) AS INTEGER)
                                 FROM team_chat_attention), 0) + 1)),
            lower(hex(randomblob(16))), 1, 0)
    ON CONFLICT (kind, target_id) DO UPDATE SET
        value = excluded.value, hlc = excluded.hlc, op_id = excluded.op_id,
        pending = 1, blocked = 0;
END;
CREATE TRIGGER IF NOT EXISTS team_attention_saved_delete
AFTER DELETE ON team_chat_stars
WHEN NOT EXISTS (SELECT 1 FROM team_sync_meta WHERE key = 'attention-applying')
BEGIN
    INSERT INTO team_chat_attention (kind, target_id, value, hlc, op_id, pending, blocked)
    VALUES ('saved', OLD.message_id, 0,
            printf('%013d-0000-native',
                   max(CAST(strftime('%s', 'now') AS INTEGER) * 1000,
                       COALESCE((SELECT CAST(substr(max(hlc), 1, 13) AS INTEGER)
                                 FROM team_chat_attention), 0) + 1)),
            lower(hex(randomblob(16))), 1, 0)
    ON CONFLICT (kind, target_id) DO UPDATE SET
        value = excluded.value, hlc = excluded.hlc, op_id = excluded.op_id,
        pending = 1, blocked = 0;
END;

CREATE TABLE IF NOT EXISTS team_chat_drafts (
    account_id TEXT NOT NULL,
    workspace_id TEXT NOT NULL,
    payload BLOB NOT NULL,
    PRIMARY KEY (account_id, workspace_id)
);
)sql";
