// The shared person groups (team_person_groups, team_person_group_members):
// reads, the local enqueue and the per-cell merge shared with pulled pages.
#include "store/EmailStore.h"

#include "domain/Localized.h"
#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {


bool isGroupOperationKind(const QString &kind)
{
    return fromRaw<TeamPersonGroupMutation::Kind>(kind).has_value();
}

} // namespace

QList<TeamPersonGroup> EmailStore::teamPersonGroups()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT g.id, g.name, EXISTS (SELECT 1 FROM team_outbox o WHERE o.feature = 'people' "
                            "AND o.entity_id = g.id AND o.pushed_seq IS NULL) AS pending "
                            "FROM team_person_groups g "
                            "WHERE g.removed = 0 AND g.name != '' AND g.created_hlc != '' "
                            "ORDER BY g.created_hlc, g.id");
    QList<TeamPersonGroup> groups;
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        const std::optional<QString> name = RowCells::optionalText(row, "name");
        if (!id || !name)
            continue;
        groups.append(TeamPersonGroup{*id, *name, RowCells::integer(row, "pending") == 1});
    }
    return groups;
}

QHash<QString, QSet<TeamPersonGroupMemberReference>> EmailStore::teamPersonGroupMembers()
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT m.group_id, m.reference_kind, m.reference_id "
                            "FROM team_person_group_members m JOIN team_person_groups g ON g.id = m.group_id "
                            "WHERE m.active = 1 AND g.removed = 0 AND g.created_hlc != ''");
    QHash<QString, QSet<TeamPersonGroupMemberReference>> members;
    for (const Row &row : rows) {
        const std::optional<QString> groupID = RowCells::optionalText(row, "group_id");
        const std::optional<QString> kind = RowCells::optionalText(row, "reference_kind");
        const std::optional<QString> referenceID = RowCells::optionalText(row, "reference_id");
        if (!groupID || !kind || !referenceID)
            continue;
        if (const auto reference = TeamPersonGroupMemberReference::make(*kind, *referenceID))
            members[*groupID].insert(*reference);
    }
    return members;
}

QStringList EmailStore::teamPersonGroupPendingIDs()
{
    std::lock_guard lock(m_mutex);
    const Rows rows =
        query("SELECT entity_id, payload FROM team_outbox WHERE feature = 'people' AND pushed_seq IS NULL");
    QSet<QString> ids;
    for (const Row &row : rows) {
        const std::optional<QString> entityID = RowCells::optionalText(row, "entity_id");
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        if (!entityID || !payload)
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*payload, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject envelope = document.object();
        const QJsonValue entity = envelope.value(QLatin1String("entity"));
        const QJsonValue kind = envelope.value(QLatin1String("kind"));
        if (entity.toString() == QLatin1String("directoryPerson") && kind.isString()
            && isGroupOperationKind(kind.toString()))
            ids.insert(*entityID);
    }
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

EmailStore::TeamPersonGroupSnapshot EmailStore::teamPersonGroupSnapshot()
{
    std::lock_guard lock(m_mutex);
    TeamPersonGroupSnapshot snapshot;
    snapshot.groups = teamPersonGroups();
    snapshot.members = teamPersonGroupMembers();
    snapshot.pendingIDs = teamPersonGroupPendingIDs();
    return snapshot;
}

bool EmailStore::teamEnqueuePersonGroupMutations(const QList<TeamPersonGroupMutation> &mutations,
                                                 const QList<QByteArray> &opPayloads)
{
    std::lock_guard lock(m_mutex);
    if (mutations.isEmpty() || mutations.size() != opPayloads.size())
        return false;
    if (!std::all_of(mutations.begin(), mutations.end(), [](const auto &m) { return m.isValid(); }))
        return false;
    for (const QByteArray &payload : opPayloads)
        teamCheckOutboxPayloadSize(payload);

    return inTransaction([&] {
        bool wroteOutbox = false;
        for (qsizetype i = 0; i < mutations.size(); ++i) {
            const TeamPersonGroupMutation &mutation = mutations.at(i);
            const QByteArray &payload = opPayloads.at(i);
            if (mutation.kind != TeamPersonGroupMutation::Kind::create) {
                const Rows live = query("SELECT 1 FROM team_person_groups WHERE id = ? AND removed = 0 "
                                        "AND created_hlc != ''",
                                        {mutation.groupID});
                if (live.isEmpty())
                    throw StoreError::sqlite(localized("The shared group no longer exists."));
            }
            const bool changed = teamReducePersonGroupMutation(mutation);
            const bool queued = !query("SELECT 1 FROM team_outbox WHERE op_id = ?", {mutation.opID}).isEmpty();
            if (queued) {
                // A retried operation keeps its place in the queue.
                run("UPDATE team_outbox SET payload = ? WHERE op_id = ?", {payload, mutation.opID});
                wroteOutbox = true;
            } else if (changed) {
                TeamOutboxOperation operation;
                operation.opID = mutation.opID;
                operation.entityID = mutation.groupID;
                operation.feature = TeamSyncKeys::peopleFeature;
                operation.payload = payload;
                operation.dependency = teamOutboxDependencyMetadata(payload);
                teamEnqueueOutboxOperation(operation);
                wroteOutbox = true;
            }
        }
        return wroteOutbox;
    });
}

bool EmailStore::teamReducePersonGroupMutation(const TeamPersonGroupMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (!mutation.isValid())
        return false;
    run("INSERT OR IGNORE INTO team_person_groups (id) VALUES (?)", {mutation.groupID});

    using Kind = TeamPersonGroupMutation::Kind;
    switch (mutation.kind) {
    case Kind::create:
    case Kind::rename: {
        if (!mutation.name)
            return false;
        const Rows rows = query("SELECT name_hlc, created_hlc FROM team_person_groups WHERE id = ?",
                                {mutation.groupID});
        const Row row = rows.value(0);
        bool createdChanged = false;
        if (mutation.kind == Kind::create) {
            // Of several creates of one id, the earliest stamp dates the group.
            const QString created = RowCells::text(row, "created_hlc");
            if (created.isEmpty() || mutation.hlc < created) {
                run("UPDATE team_person_groups SET created_hlc = ? WHERE id = ?", {mutation.hlc, mutation.groupID});
                createdChanged = true;
            }
        }
        if (RowCells::text(row, "name_hlc") < mutation.hlc) {
            run("UPDATE team_person_groups SET name = ?, name_hlc = ? WHERE id = ?",
                {*mutation.name, mutation.hlc, mutation.groupID});
            return true;
        }
        return createdChanged;
    }
    case Kind::delete_: {
        const Rows rows = query("SELECT removed_hlc FROM team_person_groups WHERE id = ?", {mutation.groupID});
        if (!(RowCells::text(rows.value(0), "removed_hlc") < mutation.hlc))
            return false;
        run("UPDATE team_person_groups SET removed = 1, removed_hlc = ? WHERE id = ?",
            {mutation.hlc, mutation.groupID});
        return true;
    }
    case Kind::addMember:
    case Kind::removeMember: {
        if (!mutation.member)
            return false;
        const QString kind = mutation.member->kindText();
        const Rows rows = query("SELECT hlc FROM team_person_group_members WHERE group_id = ? AND reference_kind = ? "
                                "AND reference_id = ?",
                                {mutation.groupID, kind, mutation.member->id});
        if (!(RowCells::text(rows.value(0), "hlc") < mutation.hlc))
            return false;
        const qint64 active = mutation.kind == Kind::addMember ? 1 : 0;
        run("INSERT INTO team_person_group_members (group_id, reference_kind, reference_id, active, hlc) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(group_id, reference_kind, reference_id) DO UPDATE SET "
            "active = excluded.active, hlc = excluded.hlc WHERE team_person_group_members.hlc < excluded.hlc",
            {mutation.groupID, kind, mutation.member->id, active, mutation.hlc});
        return true;
    }
    }
    return false;
}
