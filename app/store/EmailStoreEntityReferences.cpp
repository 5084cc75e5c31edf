// Typed links from notes, tasks and events to people, tasks, grants and mail.
#include "store/EmailStore.h"

#include "store/SqlLists.h"
#include "store/TaskRowValues.h"

#include <algorithm>

using namespace TaskRowValues;

namespace {

// The order of created_at in SQL: NULL, then numbers, then anything else.
struct CreationOrder
{
    int storageRank = 0;
    double seconds = 0.0;
    QByteArray idBytes; // SQLite's BINARY collation compares UTF-8 bytes

    bool operator<(const CreationOrder &other) const
    {
        if (storageRank != other.storageRank)
            return storageRank < other.storageRank;
        if (seconds != other.seconds)
            return seconds < other.seconds;
        return idBytes < other.idBytes;
    }
};

CreationOrder creationOrder(const EmailStore::Row &row)
{
    const SQLValue created = RowCells::cell(row, "created_at");
    CreationOrder order;
    if (const std::optional<double> value = created.realValue()) {
        order.storageRank = 1;
        order.seconds = *value;
    } else if (!created.isNull()) {
        order.storageRank = 2;
    }
    order.idBytes = RowCells::text(row, "id").toUtf8();
    return order;
}

} // namespace

QList<EntityReference> EmailStore::entityReferences(EntityReferenceOwnerKind ownerKind, const QStringList &ownerIds)
{
    if (ownerIds.isEmpty())
        return {};
    std::lock_guard lock(m_mutex);
    QStringList distinctIds = ownerIds;
    distinctIds.removeDuplicates();

    QList<std::pair<CreationOrder, EntityReference>> found;
    for (const QStringList &chunk : SqlLists::chunked(distinctIds, entityReferenceOwnerChunkSize)) {
        const QByteArray sql = "SELECT id, owner_kind, owner_id, target_kind, target_id, fallback_label, created_at "
                               "FROM entity_references WHERE owner_kind = ? AND owner_id IN ("
            + SqlLists::placeholders(chunk.size()) + ") ORDER BY created_at, id";
        Parameters parameters{toRaw(ownerKind)};
        for (const QString &id : chunk)
            parameters.append(id);
        for (const Row &row : query(sql, parameters)) {
            const std::optional<EntityReferenceOwnerKind> owner =
                fromRaw<EntityReferenceOwnerKind>(RowCells::text(row, "owner_kind"));
            const std::optional<EntityReferenceTargetKind> target =
                fromRaw<EntityReferenceTargetKind>(RowCells::text(row, "target_kind"));
            if (!owner || !target)
                continue;
            found.append({creationOrder(row),
                          EntityReference{RowCells::text(row, "id"), *owner, RowCells::text(row, "owner_id"), *target,
                                          RowCells::text(row, "target_id"), RowCells::text(row, "fallback_label")}});
        }
    }
    // Several chunks each come back in order; together they are ordered once more.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<EntityReference> references;
    references.reserve(found.size());
    for (const auto &entry : found)
        references.append(entry.second);
    return references;
}

EntityReference EmailStore::saveEntityReference(const EntityReference &reference)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] { return saveEntityReferenceRow(reference); });
}

QList<EntityReference> EmailStore::replaceEntityReferences(EntityReferenceOwnerKind ownerKind, const QString &ownerId,
                                                           const QList<EntityReference> &references)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        deleteEntityReferences(ownerKind, ownerId);
        QList<EntityReference> saved;
        saved.reserve(references.size());
        for (const EntityReference &reference : references)
            saved.append(saveEntityReferenceRow(reference));
        return saved;
    });
}

void EmailStore::deleteEntityReferences(EntityReferenceOwnerKind ownerKind, const QString &ownerId)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM entity_references WHERE owner_kind = ? AND owner_id = ?", {toRaw(ownerKind), ownerId});
}

EntityReference EmailStore::saveEntityReferenceRow(const EntityReference &reference)
{
    const auto exists = [this](QByteArrayView sql, const QString &id) { return !query(sql, {id}).isEmpty(); };

    QStringList taskIds;
    if (reference.ownerKind == EntityReferenceOwnerKind::todo)
        taskIds.append(reference.ownerId);
    if (reference.targetKind == EntityReferenceTargetKind::todo && !taskIds.contains(reference.targetId))
        taskIds.append(reference.targetId);
    for (const QString &taskId : taskIds) {
        if (!exists("SELECT 1 FROM todos WHERE id = ? LIMIT 1", taskId))
            throw StoreError::sqlite(QStringLiteral("The referenced task no longer exists"));
    }
    if (reference.ownerKind == EntityReferenceOwnerKind::note
        && !exists("SELECT 1 FROM notes WHERE id = ? LIMIT 1", reference.ownerId))
        throw StoreError::sqlite(QStringLiteral("The referencing note no longer exists"));

    EntityReference stored = reference;
    switch (reference.targetKind) {
    case EntityReferenceTargetKind::email: {
        const std::optional<QString> current = currentEmailId(reference.targetId);
        if (!current)
            throw StoreError::sqlite(QStringLiteral("The referenced email no longer exists"));
        stored.targetId = *current;
        break;
    }
    case EntityReferenceTargetKind::grant:
        if (!exists("SELECT 1 FROM grants WHERE id = ? LIMIT 1", reference.targetId))
            throw StoreError::sqlite(QStringLiteral("The referenced project no longer exists"));
        break;
    case EntityReferenceTargetKind::person:
        if (!exists("SELECT 1 FROM people WHERE id = ? LIMIT 1", reference.targetId))
            throw StoreError::sqlite(QStringLiteral("The referenced person no longer exists"));
        break;
    case EntityReferenceTargetKind::todo:
        break; // checked with the owner above
    }

    // The conflict keeps created_at, so a re-saved link keeps its place.
    run("INSERT INTO entity_references (id, owner_kind, owner_id, target_kind, target_id, fallback_label, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(owner_kind, owner_id, target_kind, target_id) DO UPDATE SET id = excluded.id, "
        "fallback_label = excluded.fallback_label",
        {stored.id, toRaw(stored.ownerKind), stored.ownerId, toRaw(stored.targetKind), stored.targetId,
         stored.fallbackLabel, seconds(m_clock->now())});
    return stored;
}
