// Notices of shared field values a teammate replaced (team_field_overrides).
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"

void EmailStore::teamRecordFieldOverride(const QString &entityKind, const QString &entityID, const QString &field,
                                         const QString &storedAuthor, const QString &operationAuthor,
                                         const QString &selfMemberID, const std::optional<QString> &currentValue,
                                         const QString &newValue)
{
    // Only a teammate replacing a value this member wrote leaves a notice;
    // this member's own edits, from any device, never do.
    if (selfMemberID.isEmpty() || storedAuthor != selfMemberID || operationAuthor == selfMemberID)
        return;
    if (!currentValue || *currentValue == newValue)
        return;
    run("INSERT INTO team_field_overrides (entity_kind, entity_id, field, previous_value, new_value, by_member_id, "
        "created_at, dismissed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        {entityKind, entityID, field, *currentValue, newValue, operationAuthor,
         Json::secondsSince1970(m_clock->now())});
}

QList<TeamFieldOverride> EmailStore::teamFieldOverrides(const QString &entityKind, const QString &entityID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT id, field, previous_value, new_value, by_member_id, created_at "
                            "FROM team_field_overrides WHERE entity_kind = ? AND entity_id = ? AND dismissed = 0 "
                            "ORDER BY id DESC",
                            {entityKind, entityID});
    QList<TeamFieldOverride> overrides;
    for (const Row &row : rows) {
        const std::optional<QString> field = RowCells::optionalText(row, "field");
        if (!field)
            continue;
        TeamFieldOverride notice;
        notice.id = RowCells::integer(row, "id");
        notice.entityKind = entityKind;
        notice.entityID = entityID;
        notice.field = *field;
        notice.previousValue = RowCells::text(row, "previous_value");
        notice.newValue = RowCells::text(row, "new_value");
        notice.byMemberID = RowCells::text(row, "by_member_id");
        notice.createdAt = Json::fromSecondsSince1970(RowCells::real(row, "created_at").value_or(0));
        overrides.append(notice);
    }
    return overrides;
}

void EmailStore::teamDismissFieldOverride(qint64 id)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE team_field_overrides SET dismissed = 1 WHERE id = ?", {id});
}
