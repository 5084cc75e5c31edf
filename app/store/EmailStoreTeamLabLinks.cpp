// Shared lab links (team_lab_links): the listing with sync states, the local
// enqueue and the per-field merge with staged operations that pulled pages
// share. The account's private links live in EmailStoreLabLinks.cpp.
#include "store/EmailStore.h"

#include "collab/TeamHybridClock.h"
#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "store/TeamRefusedInTransaction.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QJsonObject wireFields(const QMap<TeamLabLinkField, QString> &fields)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(toRaw(it.key()), it.value());
    return object;
}

QString fieldsJson(const QMap<TeamLabLinkField, QString> &fields)
{
    return QString::fromUtf8(QJsonDocument(wireFields(fields)).toJson(QJsonDocument::Compact));
}

SQLValue storedLinkValue(TeamLabLinkField field, const QString &value)
{
    switch (field) {
    case TeamLabLinkField::createdAt:
    case TeamLabLinkField::updatedAt: {
        bool ok = false;
        const double millis = value.toDouble(&ok);
        return ok ? millis / 1000.0 : 0.0;
    }
    case TeamLabLinkField::deleted:
        return qint64(value == QLatin1String("1") ? 1 : 0);
    default:
        return value;
    }
}

const char *linkColumn(TeamLabLinkField field)
{
    switch (field) {
    case TeamLabLinkField::title:
        return "title";
    case TeamLabLinkField::url:
        return "url";
    case TeamLabLinkField::category:
        return "category";
    case TeamLabLinkField::note:
        return "note";
    case TeamLabLinkField::createdAt:
        return "created_at";
    case TeamLabLinkField::updatedAt:
        return "updated_at";
    case TeamLabLinkField::deleted:
        return "deleted";
    }
    return "title";
}

} // namespace

QList<TeamLabLinkItem> EmailStore::teamLabLinks()
{
    std::lock_guard lock(m_mutex);
    static const QByteArray select =
        teamOutboxBlockedClosureSQL()
        + "SELECT l.id, l.title, l.url, l.category, l.note, l.author_member_id, l.created_at, l.updated_at, "
          "CASE WHEN EXISTS (SELECT 1 FROM team_outbox x WHERE x.feature = 'labLinks' AND x.entity_id = l.id "
          " AND x.pushed_seq IS NULL AND x.failed_at IS NOT NULL) THEN 'failed' "
          "WHEN EXISTS (SELECT 1 FROM blocked b WHERE b.feature = 'labLinks' AND b.entity_id = l.id) THEN 'blocked' "
          "WHEN EXISTS (SELECT 1 FROM team_outbox x WHERE x.feature = 'labLinks' AND x.entity_id = l.id "
          " AND x.pushed_seq IS NULL) THEN 'pending' ELSE 'synced' END AS sync_state "
          "FROM team_lab_links l WHERE l.deleted = 0 AND l.title != '' AND l.url != '' "
          "ORDER BY l.category COLLATE NOCASE, l.title COLLATE NOCASE, l.id";
    QList<TeamLabLinkItem> links;
    for (const Row &row : query(select)) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (!id)
            continue;
        TeamLabLinkItem item;
        item.id = *id;
        item.title = RowCells::text(row, "title");
        item.url = RowCells::text(row, "url");
        item.category = RowCells::text(row, "category");
        item.note = RowCells::text(row, "note");
        item.authorMemberID = RowCells::text(row, "author_member_id");
        item.createdAt = Json::fromSecondsSince1970(RowCells::real(row, "created_at").value_or(0));
        item.updatedAt = Json::fromSecondsSince1970(RowCells::real(row, "updated_at").value_or(0));
        item.syncState =
            fromRaw<TeamNoteSyncState>(RowCells::text(row, "sync_state")).value_or(TeamNoteSyncState::synced);
        links.append(item);
    }
    return links;
}

bool EmailStore::teamLabLinkPayload(const QByteArray &payload, const TeamLabLinkMutation &mutation)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject envelope = document.object();
    static const QStringList keys = {QStringLiteral("deviceId"), QStringLiteral("entity"),
                                     QStringLiteral("entityId"), QStringLiteral("fields"),
                                     QStringLiteral("hlc"),      QStringLiteral("kind"),
                                     QStringLiteral("v")};
    if (envelope.keys() != keys) // keys() is sorted
        return false;
    const QJsonValue v = envelope.value(QLatin1String("v"));
    if (!v.isDouble() || v.toDouble() != 1.0)
        return false;
    const QJsonValue deviceID = envelope.value(QLatin1String("deviceId"));
    if (envelope.value(QLatin1String("entity")) != QJsonValue(QStringLiteral("labLink"))
        || envelope.value(QLatin1String("entityId")) != QJsonValue(mutation.itemID)
        || envelope.value(QLatin1String("kind")) != QJsonValue(toRaw(mutation.kind))
        || envelope.value(QLatin1String("hlc")) != QJsonValue(mutation.hlc) || !deviceID.isString()
        || !TeamLabLinkFields::validIdentifier(deviceID.toString())
        || deviceID.toString() != mutation.hlc.mid(TeamHybridClock::kPrefixLength))
        return false;
    const QJsonValue fields = envelope.value(QLatin1String("fields"));
    return fields.isObject() && fields.toObject() == wireFields(mutation.fields);
}

bool EmailStore::teamEnqueueLabLinkMutation(const TeamLabLinkMutation &mutation, const QByteArray &opPayload)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    if (!mutation.isValid() || !teamLabLinkPayload(opPayload, mutation))
        return false;
    try {
        return inTransaction([&] {
            addonRequireEnabled(QStringLiteral("lab-links"));
            const Rows queued =
                query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {mutation.opID});
            if (!queued.isEmpty()) {
                const Row &row = queued.first();
                return RowCells::optionalText(row, "entity_id") == mutation.itemID
                    && RowCells::optionalText(row, "feature") == TeamSyncKeys::labLinksFeature
                    && RowCells::cell(row, "payload").blobValue() == opPayload;
            }
            if (mutation.kind != TeamLabLinkMutation::Kind::create
                && query("SELECT 1 FROM team_lab_links WHERE id = ? AND deleted = 0 AND title != '' AND url != ''",
                         {mutation.itemID})
                       .isEmpty())
                return false;
            if (!teamReduceLabLinkMutation(mutation))
                throw TeamRefusedInTransaction{};
            TeamOutboxOperation operation;
            operation.opID = mutation.opID;
            operation.entityID = mutation.itemID;
            operation.feature = TeamSyncKeys::labLinksFeature;
            operation.payload = opPayload;
            operation.dependency.isEntityCreate = mutation.kind == TeamLabLinkMutation::Kind::create;
            teamEnqueueOutboxOperation(operation);
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}

bool EmailStore::teamReduceLabLinkMutation(const TeamLabLinkMutation &mutation)
{
    std::lock_guard lock(m_mutex);
    if (!mutation.isValid())
        return false;
    const QString json = fieldsJson(mutation.fields);
    const QString kind = toRaw(mutation.kind);

    const Rows recorded = query("SELECT link_id, author_member_id, kind, hlc, fields_json, applied "
                                "FROM team_lab_link_operations WHERE op_id = ?",
                                {mutation.opID});
    if (!recorded.isEmpty()) {
        const Row &row = recorded.first();
        if (RowCells::optionalText(row, "link_id") != mutation.itemID
            || RowCells::optionalText(row, "author_member_id") != mutation.authorMemberID
            || RowCells::optionalText(row, "kind") != kind || RowCells::optionalText(row, "hlc") != mutation.hlc
            || RowCells::optionalText(row, "fields_json") != json)
            return false;
        if (RowCells::integer(row, "applied") == 1)
            return false;
    } else {
        run("INSERT INTO team_lab_link_operations (op_id, link_id, author_member_id, kind, hlc, fields_json, applied) "
            "VALUES (?, ?, ?, ?, ?, ?, 0)",
            {mutation.opID, mutation.itemID, mutation.authorMemberID, kind, mutation.hlc, json});
    }

    const bool isCreate = mutation.kind == TeamLabLinkMutation::Kind::create;
    const Rows link = query("SELECT create_op_id, deleted FROM team_lab_links WHERE id = ?", {mutation.itemID});
    bool releasesStaged = false;
    if (link.isEmpty()) {
        if (!isCreate)
            return false; // staged until the link's create arrives
        run("INSERT INTO team_lab_links (id, author_member_id, create_op_id) VALUES (?, ?, ?)",
            {mutation.itemID, mutation.authorMemberID, mutation.opID});
        releasesStaged = true;
    } else {
        if (isCreate) {
            if (RowCells::optionalText(link.first(), "create_op_id") != mutation.opID)
                return false; // another create made this link
            releasesStaged = true;
        }
        if (RowCells::integer(link.first(), "deleted") == 1) {
            // A deleted link takes no further changes.
            run("UPDATE team_lab_link_operations SET applied = 1 WHERE op_id = ?", {mutation.opID});
            return false;
        }
    }

    bool wrote = false;
    QMap<QString, TeamLabLinkField> byWireName;
    for (auto it = mutation.fields.begin(); it != mutation.fields.end(); ++it)
        byWireName.insert(toRaw(it.key()), it.key());
    for (auto it = byWireName.begin(); it != byWireName.end(); ++it) {
        const TeamLabLinkField field = it.value();
        const std::optional<QString> value =
            TeamLabLinkFields::normalizedValue(mutation.fields.value(field), field);
        if (!value)
            continue;
        const Row stored = query("SELECT hlc, op_id FROM team_lab_link_field_versions WHERE link_id = ? AND field = ?",
                                 {mutation.itemID, it.key()})
                               .value(0);
        const QString storedHLC = RowCells::text(stored, "hlc");
        const QString storedOpID = RowCells::text(stored, "op_id");
        const bool deletes = field == TeamLabLinkField::deleted && *value == QLatin1String("1");
        const bool wins = mutation.hlc > storedHLC || (mutation.hlc == storedHLC && mutation.opID > storedOpID);
        if (!deletes && !wins)
            continue;
        run("UPDATE team_lab_links SET " + QByteArray(linkColumn(field)) + " = ? WHERE id = ?",
            {storedLinkValue(field, *value), mutation.itemID});
        run("INSERT OR REPLACE INTO team_lab_link_field_versions (link_id, field, hlc, op_id) VALUES (?, ?, ?, ?)",
            {mutation.itemID, it.key(), mutation.hlc, mutation.opID});
        wrote = true;
    }
    run("UPDATE team_lab_link_operations SET applied = 1 WHERE op_id = ?", {mutation.opID});

    if (!releasesStaged)
        return wrote;
    const Rows staged = query("SELECT op_id, author_member_id, kind, hlc, fields_json FROM team_lab_link_operations "
                              "WHERE link_id = ? AND applied = 0 AND kind IN ('set', 'delete') ORDER BY hlc, op_id",
                              {mutation.itemID});
    for (const Row &row : staged) {
        const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
        const std::optional<QString> author = RowCells::optionalText(row, "author_member_id");
        const std::optional<QString> hlc = RowCells::optionalText(row, "hlc");
        const std::optional<QString> storedJson = RowCells::optionalText(row, "fields_json");
        const std::optional<TeamLabLinkMutation::Kind> stagedKind =
            fromRaw<TeamLabLinkMutation::Kind>(RowCells::text(row, "kind"));
        if (!opID || !author || !hlc || !storedJson || !stagedKind)
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(storedJson->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        TeamLabLinkMutation replay{*opID, mutation.itemID, *author, *stagedKind, *hlc, {}};
        const QJsonObject object = document.object();
        for (auto field = object.begin(); field != object.end(); ++field) {
            const std::optional<TeamLabLinkField> known = fromRaw<TeamLabLinkField>(field.key());
            if (known && field.value().isString())
                replay.fields.insert(*known, field.value().toString());
        }
        if (teamReduceLabLinkMutation(replay))
            wrote = true;
    }
    return wrote;
}
