#include "store/StoreSchemaGroups.h"

// The mirror of the shared workspace: people, person groups, projects, tasks,
// the lab notepad and lab links, each field with its own clock. The ordering
// indexes of notepad staging and revisions come with their keyed migrations;
// the arrival index lives in StoreSchema::columnDependentIndexes.
const char StoreSchema::Groups::workspaceTables[] = R"sql(
CREATE TABLE IF NOT EXISTS team_people (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    work_email TEXT NOT NULL DEFAULT '',
    position TEXT NOT NULL DEFAULT '',
    institute TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'current',
    collaboration_member_id TEXT,
    archived INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_people_roster
    ON team_people(archived, status, name COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS team_person_field_versions (
    person_id TEXT NOT NULL,
    field TEXT NOT NULL,
    hlc TEXT NOT NULL,
    author_member_id TEXT NOT NULL DEFAULT '',
    op_id TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (person_id, field)
);

CREATE TABLE IF NOT EXISTS team_person_links (
    team_person_id TEXT PRIMARY KEY,
    local_person_id TEXT NOT NULL UNIQUE
);

CREATE TABLE IF NOT EXISTS team_person_groups (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    name_hlc TEXT NOT NULL DEFAULT '',
    created_hlc TEXT NOT NULL DEFAULT '',
    removed INTEGER NOT NULL DEFAULT 0,
    removed_hlc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS team_person_group_members (
    group_id TEXT NOT NULL,
    reference_kind TEXT NOT NULL,
    reference_id TEXT NOT NULL,
    active INTEGER NOT NULL DEFAULT 0,
    hlc TEXT NOT NULL,
    PRIMARY KEY (group_id, reference_kind, reference_id)
);

CREATE TABLE IF NOT EXISTS team_field_overrides (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entity_kind TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    field TEXT NOT NULL,
    previous_value TEXT NOT NULL DEFAULT '',
    new_value TEXT NOT NULL DEFAULT '',
    by_member_id TEXT NOT NULL DEFAULT '',
    created_at REAL NOT NULL,
    dismissed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_field_overrides_entity
    ON team_field_overrides(entity_kind, entity_id, dismissed);

CREATE TABLE IF NOT EXISTS team_projects (
    id TEXT PRIMARY KEY,
    grant_number TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    funder TEXT NOT NULL DEFAULT '',
    program TEXT NOT NULL DEFAULT '',
    start_month TEXT NOT NULL DEFAULT '',
    end_month TEXT NOT NULL DEFAULT '',
    amount TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'active',
    work_packages_json TEXT NOT NULL DEFAULT '[]',
    milestones_json TEXT NOT NULL DEFAULT '[]',
    publications_json TEXT NOT NULL DEFAULT '[]',
    documents_json TEXT NOT NULL DEFAULT '[]',
    removed INTEGER NOT NULL DEFAULT 0,
    preset TEXT NOT NULL DEFAULT '',
    owner_member_id TEXT NOT NULL DEFAULT '',
    owner TEXT NOT NULL DEFAULT '',
    summary TEXT NOT NULL DEFAULT '',
    reports_json TEXT NOT NULL DEFAULT '[]',
    extensions_json TEXT NOT NULL DEFAULT '[]',
    cost_object TEXT NOT NULL DEFAULT '',
    custom_fields_json TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX IF NOT EXISTS idx_team_projects_roster
    ON team_projects(removed, status, grant_number COLLATE NOCASE, title COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS team_project_field_versions (
    project_id TEXT NOT NULL,
    field TEXT NOT NULL,
    hlc TEXT NOT NULL,
    author_member_id TEXT NOT NULL DEFAULT '',
    op_id TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (project_id, field)
);

CREATE TABLE IF NOT EXISTS team_project_links (
    team_project_id TEXT PRIMARY KEY,
    local_grant_id TEXT NOT NULL UNIQUE
);

CREATE TABLE IF NOT EXISTS team_tasks (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    details TEXT NOT NULL DEFAULT '',
    assignee_member_id TEXT NOT NULL DEFAULT '',
    due_date TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'open',
    archived INTEGER NOT NULL DEFAULT 0,
    project_id TEXT NOT NULL DEFAULT '',
    author_member_id TEXT NOT NULL,
    create_op_id TEXT NOT NULL,
    created_at REAL NOT NULL DEFAULT 0,
    updated_at REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_tasks_status_due
    ON team_tasks(status, due_date, updated_at DESC, id);
CREATE INDEX IF NOT EXISTS idx_team_tasks_assignee
    ON team_tasks(assignee_member_id, status, due_date);
CREATE INDEX IF NOT EXISTS idx_team_tasks_project ON team_tasks(project_id, status, due_date);

CREATE TABLE IF NOT EXISTS team_task_field_versions (
    task_id TEXT NOT NULL,
    field TEXT NOT NULL,
    hlc TEXT NOT NULL,
    op_id TEXT NOT NULL,
    PRIMARY KEY (task_id, field)
);

CREATE TABLE IF NOT EXISTS team_task_operations (
    op_id TEXT PRIMARY KEY,
    task_id TEXT NOT NULL,
    author_member_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    hlc TEXT NOT NULL,
    fields_json TEXT NOT NULL,
    applied INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_task_operations_pending
    ON team_task_operations(task_id, applied, hlc, op_id);

CREATE TABLE IF NOT EXISTS team_task_workflow_operations (
    op_id TEXT PRIMARY KEY,
    author_member_id TEXT NOT NULL,
    payload BLOB NOT NULL,
    server_seq INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS team_task_assignment_notifications (
    member_id TEXT NOT NULL,
    op_id TEXT NOT NULL,
    task_id TEXT NOT NULL,
    pending INTEGER NOT NULL DEFAULT 0,
    observed_at REAL NOT NULL,
    PRIMARY KEY (member_id, op_id)
);
CREATE INDEX IF NOT EXISTS idx_team_task_assignment_notifications_pending
    ON team_task_assignment_notifications(member_id, pending, observed_at, op_id);

CREATE TABLE IF NOT EXISTS team_notes (
    id TEXT PRIMARY KEY,
    parent_id TEXT NOT NULL DEFAULT '',
    text TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    author_member_id TEXT NOT NULL DEFAULT '',
    created_at REAL NOT NULL DEFAULT 0,
    updated_at REAL NOT NULL DEFAULT 0,
    archived INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_notes_thread ON team_notes(parent_id, deleted, created_at, id);
CREATE INDEX IF NOT EXISTS idx_team_notes_activity
    ON team_notes(deleted, archived, updated_at DESC, id);

CREATE TABLE IF NOT EXISTS team_note_field_versions (
    note_id TEXT NOT NULL,
    field TEXT NOT NULL,
    hlc TEXT NOT NULL,
    author_member_id TEXT NOT NULL DEFAULT '',
    op_id TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (note_id, field)
);

CREATE TABLE IF NOT EXISTS team_note_pending_mutations (
    op_id TEXT PRIMARY KEY,
    note_id TEXT NOT NULL,
    author_member_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    hlc TEXT NOT NULL,
    fields_json TEXT NOT NULL DEFAULT '{}',
    operation_fingerprint TEXT NOT NULL,
    arrival_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS team_note_revisions (
    op_id TEXT PRIMARY KEY,
    note_id TEXT NOT NULL,
    root_id TEXT NOT NULL,
    author_member_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    hlc TEXT NOT NULL,
    recorded_at REAL NOT NULL,
    previous_text TEXT,
    previous_body TEXT,
    text TEXT NOT NULL DEFAULT '',
    body TEXT,
    archived INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0,
    is_current INTEGER NOT NULL DEFAULT 1,
    observation_order INTEGER NOT NULL DEFAULT 0,
    operation_fingerprint TEXT NOT NULL DEFAULT '',
    application_order INTEGER NOT NULL DEFAULT 0,
    applied_fields TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_item
    ON team_note_revisions(note_id, hlc DESC, op_id DESC);
CREATE INDEX IF NOT EXISTS idx_team_note_revisions_thread
    ON team_note_revisions(root_id, is_current, hlc DESC, op_id DESC);

CREATE TABLE IF NOT EXISTS team_note_member_state (
    root_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    pinned INTEGER NOT NULL DEFAULT 0,
    pinned_at REAL,
    last_read_hlc TEXT NOT NULL DEFAULT '',
    last_read_observation_order INTEGER NOT NULL DEFAULT 0,
    read_at REAL,
    PRIMARY KEY (root_id, member_id)
);
CREATE INDEX IF NOT EXISTS idx_team_note_member_pins
    ON team_note_member_state(member_id, pinned, pinned_at DESC);

CREATE TABLE IF NOT EXISTS team_note_revision_reads (
    op_id TEXT NOT NULL,
    root_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    read_at REAL NOT NULL,
    PRIMARY KEY (op_id, member_id)
);
CREATE INDEX IF NOT EXISTS idx_team_note_revision_reads_thread
    ON team_note_revision_reads(root_id, member_id);

CREATE TABLE IF NOT EXISTS team_notepad_drafts (
    account_id TEXT NOT NULL,
    workspace_id TEXT NOT NULL,
    payload BLOB NOT NULL,
    updated_at REAL NOT NULL,
    PRIMARY KEY (account_id, workspace_id)
);

CREATE TABLE IF NOT EXISTS team_lab_links (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT '',
    note TEXT NOT NULL DEFAULT '',
    author_member_id TEXT NOT NULL,
    create_op_id TEXT NOT NULL,
    created_at REAL NOT NULL DEFAULT 0,
    updated_at REAL NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_lab_links_visible
    ON team_lab_links(deleted, category COLLATE NOCASE, title COLLATE NOCASE, id);

CREATE TABLE IF NOT EXISTS team_lab_link_field_versions (
    link_id TEXT NOT NULL,
    field TEXT NOT NULL,
    hlc TEXT NOT NULL,
    op_id TEXT NOT NULL,
    PRIMARY KEY (link_id, field)
);

CREATE TABLE IF NOT EXISTS team_lab_link_operations (
    op_id TEXT PRIMARY KEY,
    link_id TEXT NOT NULL,
    author_member_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    hlc TEXT NOT NULL,
    fields_json TEXT NOT NULL,
    applied INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_team_lab_link_operations_pending
    ON team_lab_link_operations(link_id, applied, hlc, op_id);
)sql";
