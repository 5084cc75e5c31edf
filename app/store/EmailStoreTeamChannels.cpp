// The team chat's channels (team_channels): local channel operations with
// their outbox rows, the per-property merge shared with pulled pages, and the
// restore of the default channel from its retained create.
#include "store/EmailStore.h"

#include "collab/TeamHybridClock.h"
#include "store/RowCells.h"
#include "store/TeamChatConditions.h"
#include "store/TeamOutboxRecords.h"
#include "store/TeamRefusedInTransaction.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString kDefaultChannelName = QStringLiteral("General");

bool withinUtf8Bytes(const QString &text, qsizetype limit)
{
    const qsizetype bytes = text.toUtf8().size();
    return bytes >= 1 && bytes <= limit;
}

bool isProtected(const TeamChannelMutation &mutation, const std::optional<QString> &protectedChannelID)
{
    return protectedChannelID && *protectedChannelID == mutation.channelID;
}

// The default channel can be created and described, never renamed, archived
// or deleted.
bool protectedChannelRefuses(const TeamChannelMutation &mutation, const std::optional<QString> &protectedChannelID)
{
    if (!isProtected(mutation, protectedChannelID))
        return false;
    if (mutation.kind == TeamChannelMutation::Kind::delete_)
        return true;
    return mutation.kind == TeamChannelMutation::Kind::set && (mutation.name || mutation.archived);
}

// One clocked property of a channel: its value column and clock pair.
struct ChannelProperty
{
    const char *column;
    const char *hlcColumn;
    const char *opIdColumn;
    SQLValue value;
};

QByteArray propertyUpdate(const ChannelProperty &property)
{
    const QByteArray hlc(property.hlcColumn);
    const QByteArray opId(property.opIdColumn);
    return "UPDATE team_channels SET " + QByteArray(property.column) + " = ?, " + hlc + " = ?, " + opId
        + " = ? WHERE id = ? AND (" + hlc + " < ? OR (" + hlc + " = ? AND " + opId + " < ?))";
}

} // namespace

bool EmailStore::teamReduceChannelMutation(const TeamChannelMutation &mutation,
                                           const std::optional<QString> &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    if (mutation.opID.isEmpty() || mutation.channelID.isEmpty() || mutation.authorMemberID.isEmpty()
        || mutation.hlc.isEmpty())
        return false;
    if (protectedChannelRefuses(mutation, protectedChannelID))
        return false;
    const bool protectedChannel = isProtected(mutation, protectedChannelID);

    // Every value is checked before anything is written.
    QList<ChannelProperty> properties;
    if (mutation.kind != TeamChannelMutation::Kind::delete_) {
        std::optional<QString> name = mutation.name;
        if (mutation.kind == TeamChannelMutation::Kind::create) {
            if (protectedChannel)
                name = kDefaultChannelName;
            if (!name)
                return false;
        }
        if (name) {
            const std::optional<QString> stored = teamValidatedStoredChannelName(*name);
            if (!stored)
                return false;
            properties.append({"name", "name_hlc", "name_op_id", *stored});
        }
        if (mutation.description) {
            const std::optional<QString> description = TeamChannel::normalizedDescription(*mutation.description);
            if (!description)
                return false;
            properties.append({"description", "description_hlc", "description_op_id", *description});
        }
        if (mutation.researchTools)
            properties.append(
                {"research_tools", "research_tools_hlc", "research_tools_op_id", *mutation.researchTools});
        // A create's archived flag is not applied.
        if (mutation.kind == TeamChannelMutation::Kind::set && mutation.archived)
            properties.append({"archived", "archived_hlc", "archived_op_id", *mutation.archived});
        if (mutation.kind == TeamChannelMutation::Kind::set && properties.isEmpty())
            return false;
    }

    // An operation that arrives before its channel's create leaves an
    // invisible placeholder that carries its clocked values.
    run("INSERT OR IGNORE INTO team_channels (id, name, created) VALUES (?, '', 0)", {mutation.channelID});

    bool changed = false;
    if (mutation.kind == TeamChannelMutation::Kind::create) {
        if (protectedChannel) {
            // The default channel comes back with its next create.
            run("UPDATE team_channels SET created = 1, deleted = 0, delete_hlc = '', delete_op_id = '' "
                "WHERE id = ? AND (created != 1 OR deleted != 0)",
                {mutation.channelID});
        } else {
            // A deleted ordinary channel stays deleted.
            run("UPDATE team_channels SET created = 1 WHERE id = ? AND created = 0", {mutation.channelID});
        }
        changed = sqlite3_changes(m_db.get()) == 1 || changed;
    }
    for (const ChannelProperty &property : properties) {
        run(propertyUpdate(property), {property.value, mutation.hlc, mutation.opID, mutation.channelID, mutation.hlc,
                                       mutation.hlc, mutation.opID});
        changed = sqlite3_changes(m_db.get()) == 1 || changed;
    }
    if (mutation.kind == TeamChannelMutation::Kind::delete_) {
        // The tombstone's clock only moves forward.
        run("UPDATE team_channels SET deleted = 1, delete_hlc = ?, delete_op_id = ? "
            "WHERE id = ? AND (deleted != 1 OR delete_hlc < ? OR (delete_hlc = ? AND delete_op_id < ?))",
            {mutation.hlc, mutation.opID, mutation.channelID, mutation.hlc, mutation.hlc, mutation.opID});
        changed = sqlite3_changes(m_db.get()) == 1 || changed;
    }
    return changed;
}

void EmailStore::teamRejectDuplicateAuthoredChannelName(const TeamChannelMutation &mutation,
                                                        const std::optional<QString> &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    if (mutation.kind == TeamChannelMutation::Kind::delete_ || !mutation.name)
        return;
    // A name that does not normalise is refused by the caller's own check.
    const std::optional<QString> normalized = TeamChannel::normalizedName(*mutation.name);
    if (!normalized)
        return;
    // The default channel owns "general".
    if (protectedChannelID && *protectedChannelID != mutation.channelID && *normalized == u"general")
        throw StoreError::teamChannelNameAlreadyExists();
    // Archived channels keep their names; deleted ones give them up.
    const Rows others = query("SELECT name FROM team_channels c WHERE c.id != ? AND "
                                  + TeamChatConditions::liveChannel("c"),
                              {mutation.channelID});
    for (const Row &row : others) {
        const std::optional<QString> name = RowCells::optionalText(row, "name");
        if (name && TeamChannel::normalizedName(*name) == normalized)
            throw StoreError::teamChannelNameAlreadyExists();
    }
}

bool EmailStore::teamEnqueueChannelMutation(const TeamChannelMutation &mutation,
                                            const std::optional<QString> &protectedChannelID,
                                            const QByteArray &opPayload)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    if (!withinUtf8Bytes(mutation.opID, teamChannelOpIDLimit)
        || !withinUtf8Bytes(mutation.channelID, teamChannelIdentifierLimit)
        || !withinUtf8Bytes(mutation.authorMemberID, teamChannelIdentifierLimit)
        || !withinUtf8Bytes(mutation.hlc, teamChannelClockLimit) || opPayload.isEmpty())
        return false;
    if (protectedChannelRefuses(mutation, protectedChannelID))
        return false;
    const bool protectedChannel = isProtected(mutation, protectedChannelID);

    try {
        return inTransaction([&] {
            // The lookup and the insert share the write lock: an op id is
            // queued once. A repeat is accepted only for the same operation.
            const Rows queued =
                query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {mutation.opID});
            if (!queued.isEmpty()) {
                const Row &row = queued.first();
                return RowCells::optionalText(row, "entity_id") == mutation.channelID
                    && RowCells::optionalText(row, "feature") == TeamSyncKeys::chatFeature
                    && RowCells::cell(row, "payload").blobValue() == opPayload;
            }

            if (mutation.kind != TeamChannelMutation::Kind::create && !teamChannelIsVisible(mutation.channelID))
                throw TeamRefusedInTransaction();
            if (!protectedChannel) {
                teamRejectDuplicateAuthoredChannelName(mutation, protectedChannelID);
                // Authored names arrive already in their normalised form.
                if (mutation.name && TeamChannel::normalizedName(*mutation.name) != *mutation.name)
                    throw TeamRefusedInTransaction();
            }
            if (!teamReduceChannelMutation(mutation, protectedChannelID))
                throw TeamRefusedInTransaction();
            // This device's own delete must still be sent; the operations
            // queued into the removed channel cannot be.
            if (mutation.kind == TeamChannelMutation::Kind::delete_)
                teamQuarantinePendingChatOperations(mutation.channelID, false);
            const bool lifecycle =
                teamChannelLifecycleRequirement(opPayload, mutation.opID, protectedChannelID).value_or(true);
            teamEnqueueOutboxOperation(
                TeamOutboxOperation{mutation.opID, mutation.channelID, TeamSyncKeys::chatFeature, opPayload, dependency, lifecycle});
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}

bool EmailStore::teamRestoreRetainedDefaultChannel(const QString &opID, const QString &authorMemberID,
                                                   const QString &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    // The default channel's create uses the channel id as its op id.
    if (!withinUtf8Bytes(opID, teamChannelIdentifierLimit) || opID != protectedChannelID
        || !withinUtf8Bytes(authorMemberID, teamChannelIdentifierLimit))
        return false;

    try {
        return inTransaction([&] {
            const Rows rows = query("SELECT entity_id, feature, payload FROM team_outbox WHERE op_id = ?", {opID});
            if (rows.isEmpty())
                throw TeamRefusedInTransaction();
            const Row &row = rows.first();
            const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
            if (RowCells::optionalText(row, "entity_id") != protectedChannelID
                || RowCells::optionalText(row, "feature") != TeamSyncKeys::chatFeature || !payload)
                throw TeamRefusedInTransaction();
            // Only a well-formed create of "General" for this channel.
            if (teamChannelLifecycleRequirement(*payload, opID, protectedChannelID) != false)
                throw TeamRefusedInTransaction();

            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(*payload, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                throw TeamRefusedInTransaction();
            const QJsonObject envelope = document.object();
            const QJsonObject fields = envelope.value(u"fields").toObject();
            const std::optional<QString> hlc = TeamHybridClock::validated(envelope.value(u"hlc"));
            if (envelope.value(u"entity") != QJsonValue(QStringLiteral("chatChannel"))
                || envelope.value(u"kind") != QJsonValue(QStringLiteral("create"))
                || envelope.value(u"entityId") != QJsonValue(protectedChannelID) || !hlc
                || !envelope.value(u"fields").isObject() || fields.value(u"name") != QJsonValue(kDefaultChannelName))
                throw TeamRefusedInTransaction();

            TeamChannelMutation create;
            create.opID = opID;
            create.channelID = protectedChannelID;
            create.authorMemberID = authorMemberID;
            create.kind = TeamChannelMutation::Kind::create;
            create.hlc = *hlc;
            create.name = kDefaultChannelName;
            if (fields.value(u"description").isString())
                create.description = TeamChannel::normalizedDescription(fields.value(u"description").toString());
            const bool changed = teamReduceChannelMutation(create, protectedChannelID);
            if (!changed && !teamChannelIsVisible(protectedChannelID))
                throw TeamRefusedInTransaction();
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}
