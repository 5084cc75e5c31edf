#pragma once

// SQL fragments shared by the task readers. The table alias of todos is `t`;
// conditions are joined with " AND ".
namespace TaskConditions {

// A task row: t.* plus the anchor mail's subject, sender, date and live tags
// (joined with U+001F). Tasks whose mail is gone, or that have none, come
// back with NULL mail columns. Only the anchor mail is joined, not follow-ups.
inline constexpr char rowSelect[] =
    "SELECT t.*, e.subject AS e_subject, e.from_name AS e_from_name, e.from_email AS e_from_email, "
    "e.date_received AS e_date, "
    "(SELECT GROUP_CONCAT(et.tag, char(31)) FROM email_tags et "
    "WHERE et.email_id = t.email_id AND et.source != 'removed') AS e_tags "
    "FROM todos t LEFT JOIN emails e ON e.item_id = t.email_id";

// The same without the tags (e_tags NULL), for readers that show none.
inline constexpr char rowSelectWithoutTags[] =
    "SELECT t.*, e.subject AS e_subject, e.from_name AS e_from_name, e.from_email AS e_from_email, "
    "e.date_received AS e_date, NULL AS e_tags "
    "FROM todos t LEFT JOIN emails e ON e.item_id = t.email_id";

// Keeps a task unless its stored anchor mail comes from a blocked sender.
// A task without a stored mail is always kept.
inline constexpr char sourceNotBlocked[] =
    "NOT EXISTS (SELECT 1 FROM emails be JOIN blocked_senders bs ON bs.address = unicode_lower(be.from_email) "
    "WHERE be.item_id = t.email_id)";

// One per hidden tag, the tag bound: keeps a task unless its anchor mail
// carries the tag (ignoring ASCII case); a tombstoned tag neither shows nor
// hides.
inline constexpr char withoutHiddenTag[] =
    "NOT EXISTS (SELECT 1 FROM email_tags ht WHERE ht.email_id = t.email_id AND ht.source != 'removed' "
    "AND ht.tag = ? COLLATE NOCASE)";

// Drops the open tasks nobody accepted that the analysis was unsure of. A
// confidence of exactly 0.6 counts as sure.
inline constexpr char acceptedOnly[] =
    "NOT (t.status = 'open' AND t.user_modified = 0 AND (t.detection = 'possible' OR t.confidence < 0.6))";

// The negation of acceptedOnly, over any alias `t`.
inline constexpr char untouchedUnsureSuggestion[] =
    "(t.status = 'open' AND t.user_modified = 0 AND (t.detection = 'possible' OR t.confidence < 0.6))";

// A task the analysis may replace: nobody touched it and nothing hangs on it.
// A reminder counts as the user's: setting one leaves user_modified alone,
// and replacing the task would silently drop it.
inline constexpr char untouchedSuggestion[] =
    "t.user_modified = 0 AND t.status IN ('open', 'backlog') AND t.reminder_at IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM todo_emails te WHERE te.todo_id = t.id) "
    "AND NOT EXISTS (SELECT 1 FROM comments c WHERE c.todo_id = t.id) "
    "AND NOT EXISTS (SELECT 1 FROM attachments a WHERE a.todo_id = t.id) "
    "AND NOT EXISTS (SELECT 1 FROM todo_feedback f WHERE f.todo_id = t.id) "
    "AND NOT EXISTS (SELECT 1 FROM todo_dependencies d WHERE d.blocker_id = t.id OR d.blocked_id = t.id) "
    "AND NOT EXISTS (SELECT 1 FROM entity_references r WHERE (r.owner_kind = 'todo' AND r.owner_id = t.id) "
    "OR (r.target_kind = 'todo' AND r.target_id = t.id)) "
    "AND COALESCE(TRIM(t.note_id), '') = ''";

// An explicit or implied deadline before the bound instant. A date under
// "unclear" or "none" never makes a task due.
inline constexpr char dueBefore[] = "t.deadline_kind IN ('explicit', 'implied') AND t.deadline_date < ?";

// The project conditions. json_extract fails on text that is not JSON, so it
// only ever sees text that json_valid accepted.
inline constexpr char withoutProject[] =
    "(t.project_link IS NULL OR (CASE WHEN json_valid(t.project_link) "
    "THEN json_extract(t.project_link, '$.kind') END) = 'none')";
// Binds kind, id, serverURL and workspaceID.
inline constexpr char inProject[] =
    "(CASE WHEN json_valid(t.project_link) THEN json_extract(t.project_link, '$.kind') END) = ? "
    "AND (CASE WHEN json_valid(t.project_link) THEN json_extract(t.project_link, '$.id') END) = ? "
    "AND (CASE WHEN json_valid(t.project_link) THEN json_extract(t.project_link, '$.serverURL') END) = ? "
    "AND (CASE WHEN json_valid(t.project_link) THEN json_extract(t.project_link, '$.workspaceID') END) = ?";

// Open tasks before those completed today, then higher score, dated before
// undated, earlier deadline, newer task.
inline constexpr char activeOrder[] =
    "t.status = 'open' DESC, t.priority_score DESC, t.deadline_date IS NULL, t.deadline_date ASC, "
    "t.created_at DESC";
// Latest activity first.
inline constexpr char historyOrder[] = "COALESCE(t.completed_at, t.updated_at, t.created_at) DESC";

} // namespace TaskConditions
