#include "store/StoreSchemaGroups.h"

// The account's private records: people, reply templates, the private
// notepad, grants, and the generic references between them. Triggers keep
// entity_references free of rows whose owner or target is gone.
const char StoreSchema::Groups::recordTables[] = R"sql(
CREATE TABLE IF NOT EXISTS people (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    position TEXT NOT NULL DEFAULT '',
    institute TEXT NOT NULL DEFAULT '',
    publication_affiliations TEXT NOT NULL DEFAULT '',
    entered_at REAL,
    left_at REAL,
    contract_ends_at REAL,
    contract_unlimited INTEGER NOT NULL DEFAULT 0,
    extension_status TEXT NOT NULL DEFAULT '',
    salary_group TEXT NOT NULL DEFAULT '',
    photo BLOB,
    notes TEXT NOT NULL DEFAULT '',
    created_at REAL,
    updated_at REAL,
    sort_order INTEGER
);

CREATE TABLE IF NOT EXISTS person_addresses (
    address TEXT PRIMARY KEY,
    person_id TEXT NOT NULL,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_person_addresses_person ON person_addresses(person_id);

CREATE TABLE IF NOT EXISTS person_suggestion_dismissals (
    address TEXT PRIMARY KEY,
    created_at REAL
);

CREATE TABLE IF NOT EXISTS person_fields (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL
);

CREATE TABLE IF NOT EXISTS person_field_values (
    person_id TEXT NOT NULL,
    field_id TEXT NOT NULL,
    value TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (person_id, field_id)
);

CREATE TABLE IF NOT EXISTS person_groups (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL
);

CREATE TABLE IF NOT EXISTS person_group_members (
    group_id TEXT NOT NULL,
    person_id TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    PRIMARY KEY (group_id, person_id)
);
CREATE INDEX IF NOT EXISTS idx_person_group_members_person ON person_group_members(person_id);

CREATE TABLE IF NOT EXISTS event_people (
    event_id TEXT NOT NULL,
    person_id TEXT NOT NULL,
    event_title TEXT NOT NULL DEFAULT '',
    event_start REAL,
    created_at REAL,
    PRIMARY KEY (event_id, person_id)
);
CREATE INDEX IF NOT EXISTS idx_event_people_person ON event_people(person_id);

CREATE TABLE IF NOT EXISTS person_dates (
    id TEXT PRIMARY KEY,
    person_id TEXT NOT NULL,
    label TEXT NOT NULL,
    day TEXT NOT NULL,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_person_dates_person ON person_dates(person_id);
CREATE INDEX IF NOT EXISTS idx_person_dates_day ON person_dates(day);

CREATE TABLE IF NOT EXISTS person_salary_history (
    id TEXT PRIMARY KEY,
    person_id TEXT NOT NULL,
    value TEXT NOT NULL,
    noted_day TEXT NOT NULL,
    created_at REAL
);
CREATE INDEX IF NOT EXISTS idx_person_salary_person ON person_salary_history(person_id);

CREATE TABLE IF NOT EXISTS person_role_periods (
    id TEXT PRIMARY KEY,
    person_id TEXT NOT NULL,
    position TEXT NOT NULL DEFAULT '',
    salary_group TEXT NOT NULL DEFAULT '',
    start_day TEXT NOT NULL,
    end_day TEXT,
    created_at REAL,
    updated_at REAL
);
CREATE INDEX IF NOT EXISTS idx_person_role_periods_person
    ON person_role_periods(person_id, start_day);

CREATE TABLE IF NOT EXISTS reply_templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    updated_at REAL
);

CREATE TABLE IF NOT EXISTS notes (
    id TEXT PRIMARY KEY,
    parent_id TEXT,
    week_start TEXT NOT NULL,
    day TEXT,
    text TEXT NOT NULL,
    body TEXT,
    position REAL NOT NULL,
    collapsed INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT '',
    archived INTEGER NOT NULL DEFAULT 0,
    created_at REAL,
    updated_at REAL
);
CREATE INDEX IF NOT EXISTS idx_notes_week ON notes(week_start);
CREATE INDEX IF NOT EXISTS idx_notes_parent ON notes(parent_id, position);

CREATE TABLE IF NOT EXISTS note_week_summaries (
    week_start TEXT PRIMARY KEY,
    text TEXT NOT NULL,
    updated_at REAL
);

CREATE TABLE IF NOT EXISTS notepad_sections (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    position REAL NOT NULL DEFAULT 0,
    archived INTEGER NOT NULL DEFAULT 0,
    source_json TEXT,
    source_key TEXT UNIQUE,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);

-- Foreign keys stay unenforced on the store's connections: the store deletes
-- a section's or thread's rows itself and readers join to both sides.
CREATE TABLE IF NOT EXISTS notepad_section_threads (
    root_id TEXT PRIMARY KEY REFERENCES notes(id) ON DELETE CASCADE,
    section_id TEXT NOT NULL REFERENCES notepad_sections(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_notepad_section_threads_section
    ON notepad_section_threads(section_id);

CREATE TABLE IF NOT EXISTS private_notepad_drafts (
    account_id TEXT NOT NULL,
    draft_id TEXT NOT NULL,
    payload BLOB NOT NULL,
    PRIMARY KEY (account_id, draft_id)
);

CREATE TABLE IF NOT EXISTS grants (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    funder TEXT NOT NULL DEFAULT '',
    program TEXT,
    start_month TEXT NOT NULL DEFAULT '',
    end_month TEXT NOT NULL DEFAULT '',
    amount TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'active',
    person_ids TEXT NOT NULL DEFAULT '',
    additional_grant_ids TEXT NOT NULL DEFAULT '',
    cost_carrier_ids TEXT NOT NULL DEFAULT '',
    created_at REAL,
    updated_at REAL
);

CREATE TABLE IF NOT EXISTS grant_person_assignments (
    id TEXT PRIMARY KEY,
    grant_id TEXT NOT NULL,
    person_id TEXT NOT NULL,
    position TEXT NOT NULL DEFAULT '',
    salary_group TEXT NOT NULL DEFAULT '',
    effort_percent INTEGER,
    start_day TEXT,
    end_day TEXT,
    created_at REAL,
    updated_at REAL
);
CREATE INDEX IF NOT EXISTS idx_grant_people_grant ON grant_person_assignments(grant_id, start_day);
CREATE INDEX IF NOT EXISTS idx_grant_people_person ON grant_person_assignments(person_id, start_day);

CREATE TABLE IF NOT EXISTS grant_work_packages (
    id TEXT PRIMARY KEY,
    grant_id TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    start_month TEXT NOT NULL DEFAULT '',
    end_month TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'planned',
    position REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_grant_wp ON grant_work_packages(grant_id);

CREATE TABLE IF NOT EXISTS grant_milestones (
    id TEXT PRIMARY KEY,
    grant_id TEXT NOT NULL,
    label TEXT NOT NULL DEFAULT '',
    day TEXT NOT NULL DEFAULT '',
    kind TEXT NOT NULL DEFAULT 'milestone'
);
CREATE INDEX IF NOT EXISTS idx_grant_ms ON grant_milestones(grant_id);

CREATE TABLE IF NOT EXISTS grant_publications (
    id TEXT PRIMARY KEY,
    grant_id TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    journal TEXT,
    year INTEGER,
    doi TEXT,
    status TEXT NOT NULL DEFAULT 'in_prep',
    position REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_grant_pub ON grant_publications(grant_id);

CREATE TABLE IF NOT EXISTS grant_documents (
    id TEXT PRIMARY KEY,
    grant_id TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '',
    kind TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_grant_doc ON grant_documents(grant_id);

CREATE TABLE IF NOT EXISTS entity_references (
    id TEXT PRIMARY KEY,
    owner_kind TEXT NOT NULL,
    owner_id TEXT NOT NULL,
    target_kind TEXT NOT NULL,
    target_id TEXT NOT NULL,
    fallback_label TEXT NOT NULL DEFAULT '',
    created_at REAL,
    UNIQUE (owner_kind, owner_id, target_kind, target_id)
);
CREATE INDEX IF NOT EXISTS idx_entity_references_owner
    ON entity_references(owner_kind, owner_id, created_at);
CREATE INDEX IF NOT EXISTS idx_entity_references_target
    ON entity_references(target_kind, target_id);

CREATE TRIGGER IF NOT EXISTS cleanup_note_references
AFTER DELETE ON notes
BEGIN
    DELETE FROM entity_references WHERE owner_kind = 'note' AND owner_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS cleanup_todo_references
AFTER DELETE ON todos
BEGIN
    DELETE FROM entity_references
    WHERE (owner_kind = 'todo' AND owner_id = OLD.id)
       OR (target_kind = 'todo' AND target_id = OLD.id);
END;
CREATE TRIGGER IF NOT EXISTS cleanup_email_references
AFTER DELETE ON emails
BEGIN
    DELETE FROM entity_references WHERE target_kind = 'email' AND target_id = OLD.item_id;
END;
CREATE TRIGGER IF NOT EXISTS cleanup_person_references
AFTER DELETE ON people
BEGIN
    DELETE FROM entity_references WHERE target_kind = 'person' AND target_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS cleanup_grant_references
AFTER DELETE ON grants
BEGIN
    DELETE FROM entity_references WHERE target_kind = 'grant' AND target_id = OLD.id;
END;
)sql";
