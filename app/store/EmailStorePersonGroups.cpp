// The user's roster groups with their hand-arranged members, and the people
// tagged on calendar events.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"

using namespace TaskRowValues;

QList<PersonGroup> EmailStore::personGroups()
{
    std::lock_guard lock(m_mutex);
    QList<PersonGroup> groups;
    for (const Row &row : query("SELECT id, name, position FROM person_groups ORDER BY position ASC, created_at ASC")) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            groups.append({*id, RowCells::text(row, "name"), int(integer(row, "position").value_or(0))});
    }
    return groups;
}

void EmailStore::addPersonGroup(const PersonGroup &group)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO person_groups (id, name, position, created_at) VALUES (?, ?, ?, ?)",
        {group.id, group.name, group.position, seconds(m_clock->now())});
}

void EmailStore::renamePersonGroup(const QString &id, const QString &name)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE person_groups SET name = ? WHERE id = ?", {name, id});
}

void EmailStore::deletePersonGroup(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("DELETE FROM person_group_members WHERE group_id = ?", {id});
        run("DELETE FROM person_groups WHERE id = ?", {id});
    });
}

QHash<QString, QStringList> EmailStore::personGroupMembers()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, QStringList> members;
    for (const Row &row : query("SELECT group_id, person_id FROM person_group_members "
                                "ORDER BY group_id, position ASC, created_at ASC")) {
        const std::optional<QString> groupId = RowCells::optionalText(row, "group_id");
        const std::optional<QString> personId = RowCells::optionalText(row, "person_id");
        if (groupId && personId)
            members[*groupId].append(*personId);
    }
    return members;
}

void EmailStore::addPersonGroupMember(const QString &groupId, const QString &personId)
{
    std::lock_guard lock(m_mutex);
    const Rows next = query("SELECT COALESCE(MAX(position), -1) + 1 AS next FROM person_group_members "
                            "WHERE group_id = ?",
                            {groupId});
    const qint64 slot = next.isEmpty() ? 0 : integer(next.first(), "next").value_or(0);
    run("INSERT OR IGNORE INTO person_group_members (group_id, person_id, position, created_at) VALUES (?, ?, ?, ?)",
        {groupId, personId, slot, seconds(m_clock->now())});
}

void EmailStore::removePersonGroupMember(const QString &groupId, const QString &personId)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM person_group_members WHERE group_id = ? AND person_id = ?", {groupId, personId});
}

void EmailStore::setPersonGroupMemberOrder(const QString &groupId, const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        for (qsizetype index = 0; index < ids.size(); ++index)
            run("UPDATE person_group_members SET position = ? WHERE group_id = ? AND person_id = ?",
                {index, groupId, ids[index]});
    });
}

void EmailStore::addEventPerson(const QString &eventId, const QString &personId, const QString &eventTitle,
                                const std::optional<QDateTime> &eventStart)
{
    std::lock_guard lock(m_mutex);
    run("INSERT OR IGNORE INTO event_people (event_id, person_id, event_title, event_start, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {eventId, personId, eventTitle, eventStart ? SQLValue(seconds(*eventStart)) : SQLValue::null(),
         seconds(m_clock->now())});
}

void EmailStore::removeEventPerson(const QString &eventId, const QString &personId)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM event_people WHERE event_id = ? AND person_id = ?", {eventId, personId});
}

QStringList EmailStore::personIds(const QString &eventId)
{
    std::lock_guard lock(m_mutex);
    QStringList ids;
    for (const Row &row :
         query("SELECT person_id FROM event_people WHERE event_id = ? ORDER BY created_at ASC", {eventId})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "person_id"))
            ids.append(*id);
    }
    return ids;
}

QList<PersonMeeting> EmailStore::eventsForPerson(const QString &personId)
{
    std::lock_guard lock(m_mutex);
    QList<PersonMeeting> meetings;
    for (const Row &row : query("SELECT event_id, event_title, event_start FROM event_people WHERE person_id = ? "
                                "ORDER BY event_start IS NULL, event_start DESC",
                                {personId})) {
        if (const std::optional<QString> eventId = RowCells::optionalText(row, "event_id"))
            meetings.append({*eventId, RowCells::text(row, "event_title"), date(row, "event_start")});
    }
    return meetings;
}
