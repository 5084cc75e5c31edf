// Which chat operations need a server that supports channel lifecycle
// operations. Whatever cannot be shown to concern the workspace's default
// ("protected") channel alone is marked, so an older server never receives
// an operation on a channel it does not know.
#include "store/EmailStore.h"

#include "collab/TeamHybridClock.h"
#include "domain/TeamChannel.h"
#include "store/RowCells.h"
#include "store/TeamSyncKeys.h"

#include <QJsonDocument>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kIdentifierMaxBytes = 256;
constexpr qsizetype kStoredNameMaxCharacters = 80;
constexpr qsizetype kStoredNameMaxUtf8Bytes = 320;


bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QJsonObject> parseObject(const QByteArray &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// "v" must be the number 1; JSON true does not count.
bool isVersionOne(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == 1.0;
}

std::optional<QString> textOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isReactionValue(const QString &value)
{
    return value == QLatin1String("agree") || value == QLatin1String("acknowledged")
        || value == QLatin1String("question") || value == QLatin1String("disagree");
}

} // namespace

std::optional<QString> EmailStore::teamLifecycleIdentifier(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    // Only "!" to "~" is accepted, so UTF-16 units and UTF-8 bytes agree.
    if (value->size() > kIdentifierMaxBytes)
        return std::nullopt;
    for (const QChar c : *value) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return std::nullopt;
    }
    return value;
}

std::optional<QString> EmailStore::teamLifecycleIdentifier(const QJsonValue &value)
{
    return teamLifecycleIdentifier(textOf(value));
}

bool EmailStore::teamChannelRequiresLifecycle(const std::optional<QString> &channelID,
                                              const std::optional<QString> &protectedChannelID)
{
    const std::optional<QString> channel = teamLifecycleIdentifier(channelID);
    const std::optional<QString> protectedChannel = teamLifecycleIdentifier(protectedChannelID);
    return !channel || !protectedChannel || *channel != *protectedChannel;
}

std::optional<QString> EmailStore::teamValidatedStoredChannelName(const QString &name)
{
    // A trailing line break would vanish in the trim; it is refused anyway.
    if (std::any_of(name.cbegin(), name.cend(), isLineBreak))
        return std::nullopt;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || graphemeCount(trimmed) > kStoredNameMaxCharacters
        || trimmed.toUtf8().size() > kStoredNameMaxUtf8Bytes)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || isLineBreak(c))
            return std::nullopt;
    }
    return trimmed;
}

std::optional<QJsonObject> EmailStore::teamLifecycleEnvelope(const QByteArray &payload,
                                                             const QString &expectedEntityID)
{
    const std::optional<QJsonObject> envelope = parseObject(payload);
    if (!envelope || !isVersionOne(envelope->value(QLatin1String("v")))
        || !TeamHybridClock::validated(envelope->value(QLatin1String("hlc"))))
        return std::nullopt;
    const std::optional<QString> entityID = teamLifecycleIdentifier(envelope->value(QLatin1String("entityId")));
    if (!entityID || *entityID != expectedEntityID || !envelope->value(QLatin1String("kind")).isString()
        || !envelope->value(QLatin1String("fields")).isObject())
        return std::nullopt;
    return envelope;
}

std::optional<QString> EmailStore::teamLifecycleMessageCreateChannelID(const QJsonObject &envelope,
                                                                       const QString &expectedMessageID)
{
    if (envelope.value(QLatin1String("entity")) != QLatin1String("chatMessage")
        || envelope.value(QLatin1String("kind")) != QLatin1String("create"))
        return std::nullopt;
    const std::optional<QString> messageID = teamLifecycleIdentifier(envelope.value(QLatin1String("entityId")));
    const QJsonValue fieldsValue = envelope.value(QLatin1String("fields"));
    if (!messageID || *messageID != expectedMessageID || !fieldsValue.isObject())
        return std::nullopt;
    const QJsonObject fields = fieldsValue.toObject();
    if (!fields.value(QLatin1String("body")).isString())
        return std::nullopt;
    if (fields.contains(QLatin1String("rootId"))) {
        const std::optional<QString> rootID = teamLifecycleIdentifier(fields.value(QLatin1String("rootId")));
        if (!rootID || *rootID == *messageID)
            return std::nullopt;
    }
    return teamLifecycleIdentifier(fields.value(QLatin1String("channelId")));
}

std::optional<QString> EmailStore::teamLifecycleStoredMessageChannelID(const QString &messageID)
{
    if (!teamLifecycleIdentifier(std::optional<QString>(messageID)))
        return std::nullopt;
    const Rows rows = query("SELECT channel_id FROM team_chat_messages WHERE id = ? LIMIT 1", {messageID});
    if (rows.isEmpty())
        return std::nullopt;
    return teamLifecycleIdentifier(RowCells::optionalText(rows.first(), "channel_id"));
}

std::optional<QString> EmailStore::teamLifecycleRetainedMessageChannelID(const QString &messageID)
{
    if (!teamLifecycleIdentifier(std::optional<QString>(messageID)))
        return std::nullopt;
    const Rows rows = query("SELECT payload FROM team_outbox WHERE feature = 'chat' "
                            "AND (entity_id = ?1 OR (entity_id = '' AND op_id = ?1)) ORDER BY enqueue_order",
                            {messageID});
    QSet<QString> channels;
    for (const Row &row : rows) {
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        if (!payload)
            continue;
        const std::optional<QJsonObject> object = parseObject(*payload);
        if (!object || object->value(QLatin1String("entity")) != QLatin1String("chatMessage")
            || object->value(QLatin1String("kind")) != QLatin1String("create")
            || object->value(QLatin1String("entityId")) != messageID)
            continue;
        // A malformed create of this message makes its channel unknowable.
        const std::optional<QJsonObject> envelope = teamLifecycleEnvelope(*payload, messageID);
        if (!envelope)
            return std::nullopt;
        const std::optional<QString> channel = teamLifecycleMessageCreateChannelID(*envelope, messageID);
        if (!channel)
            return std::nullopt;
        channels.insert(*channel);
        if (channels.size() > 1)
            return std::nullopt;
    }
    if (channels.isEmpty())
        return std::nullopt;
    return *channels.cbegin();
}

std::optional<bool> EmailStore::teamChannelLifecycleRequirement(const QByteArray &payload,
                                                                const std::optional<QString> &operationID,
                                                                const std::optional<QString> &protectedChannelID)
{
    const std::optional<QJsonObject> envelope = parseObject(payload);
    if (!envelope || envelope->isEmpty() || envelope->value(QLatin1String("entity")) != QLatin1String("chatChannel"))
        return std::nullopt;
    if (!isVersionOne(envelope->value(QLatin1String("v")))
        || !TeamHybridClock::validated(envelope->value(QLatin1String("hlc"))))
        return true;
    const std::optional<QString> entityID = teamLifecycleIdentifier(envelope->value(QLatin1String("entityId")));
    const std::optional<QString> kind = textOf(envelope->value(QLatin1String("kind")));
    const QJsonValue fieldsValue = envelope->value(QLatin1String("fields"));
    if (!entityID || !kind
        || (*kind != QLatin1String("create") && *kind != QLatin1String("set") && *kind != QLatin1String("delete"))
        || !fieldsValue.isObject())
        return true;
    const QJsonObject fields = fieldsValue.toObject();
    std::optional<QString> name;
    if (fields.contains(QLatin1String("name"))) {
        name = textOf(fields.value(QLatin1String("name")));
        if (!name || !teamValidatedStoredChannelName(*name))
            return true;
    }
    if (fields.contains(QLatin1String("description"))) {
        const std::optional<QString> description = textOf(fields.value(QLatin1String("description")));
        if (!description || !TeamChannel::normalizedDescription(*description))
            return true;
    }
    // Only the bootstrap create of the default channel, queued under the
    // channel's own id, is something every server understands.
    const bool bootstrapCreate = *kind == QLatin1String("create") && name == QStringLiteral("General")
        && operationID && protectedChannelID && *operationID == *protectedChannelID
        && *entityID == *protectedChannelID;
    return !bootstrapCreate;
}

bool EmailStore::teamOperationRequiresChannelLifecycle(const QString &operationID, const QString &entityID,
                                                       const QString &feature, const QString &dependencyEntityID,
                                                       const QByteArray &payload,
                                                       const std::optional<QString> &protectedChannelID)
{
    if (feature != TeamSyncKeys::chatFeature)
        return false;
    const std::optional<QString> protectedChannel = teamLifecycleIdentifier(protectedChannelID);
    if (!protectedChannel)
        return true;
    const std::optional<QJsonObject> object = parseObject(payload);
    if (!object)
        return true;
    const std::optional<QString> payloadEntityID = teamLifecycleIdentifier(object->value(QLatin1String("entityId")));
    if (!payloadEntityID)
        return true;
    if (!entityID.isEmpty() && entityID != *payloadEntityID)
        return true;
    const std::optional<QJsonObject> envelope = teamLifecycleEnvelope(payload, *payloadEntityID);
    const std::optional<QString> entity = textOf(object->value(QLatin1String("entity")));
    const std::optional<QString> kind = textOf(object->value(QLatin1String("kind")));
    if (!envelope || !entity || !kind || !object->value(QLatin1String("fields")).isObject())
        return true;
    const QJsonObject fields = object->value(QLatin1String("fields")).toObject();

    if (*entity == QLatin1String("chatChannel")) {
        if (entityID != *payloadEntityID)
            return true;
        return teamChannelLifecycleRequirement(payload, operationID, protectedChannel).value_or(true);
    }

    std::optional<QString> channel;
    if (*entity == QLatin1String("chatMessage")) {
        const QString &messageID = *payloadEntityID;
        const auto storedOrRetained = [&] {
            std::optional<QString> found = teamLifecycleStoredMessageChannelID(messageID);
            return found ? found : teamLifecycleRetainedMessageChannelID(messageID);
        };
        if (*kind == QLatin1String("create")) {
            if (!fields.value(QLatin1String("body")).isString())
                return true;
            channel = teamLifecycleMessageCreateChannelID(*envelope, messageID);
            // An id already taken by a message of another channel.
            const Rows stored = query("SELECT channel_id FROM team_chat_messages WHERE id = ? LIMIT 1", {messageID});
            if (channel && !stored.isEmpty() && RowCells::optionalText(stored.first(), "channel_id") != *channel)
                channel.reset();
        } else if (*kind == QLatin1String("set")) {
            if (!fields.value(QLatin1String("body")).isString())
                return true;
            channel = storedOrRetained();
        } else if (*kind == QLatin1String("delete")) {
            channel = storedOrRetained();
        }
    } else if (*entity == QLatin1String("chatReaction")) {
        const std::optional<QString> messageID = teamLifecycleIdentifier(fields.value(QLatin1String("messageId")));
        const std::optional<QString> reaction = textOf(fields.value(QLatin1String("reaction")));
        const std::optional<QString> active = textOf(fields.value(QLatin1String("active")));
        if (*kind != QLatin1String("set") || !messageID
            || (!dependencyEntityID.isEmpty() && dependencyEntityID != *messageID) || !reaction
            || !isReactionValue(*reaction) || !active
            || (*active != QLatin1String("0") && *active != QLatin1String("1")))
            return true;
        channel = teamLifecycleStoredMessageChannelID(*messageID);
        if (!channel)
            channel = teamLifecycleRetainedMessageChannelID(*messageID);
    } else {
        return true;
    }
    return !channel || *channel != *protectedChannel;
}

void EmailStore::teamPrepareChannelLifecycleOutbox(const std::optional<QString> &protectedChannelID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const Rows rows = query("SELECT op_id, entity_id, feature, dependency_entity_id, requires_channel_lifecycle, "
                                "payload FROM team_outbox WHERE feature = 'chat' AND pushed_seq IS NULL "
                                "ORDER BY enqueue_order");
        for (const Row &row : rows) {
            const std::optional<QString> opID = RowCells::optionalText(row, "op_id");
            const std::optional<QString> entityID = RowCells::optionalText(row, "entity_id");
            const std::optional<QString> feature = RowCells::optionalText(row, "feature");
            const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
            if (!opID || !entityID || !feature || !payload)
                continue;
            const bool required =
                teamOperationRequiresChannelLifecycle(*opID, *entityID, *feature,
                                                      RowCells::text(row, "dependency_entity_id"), *payload,
                                                      protectedChannelID);
            // A real flag counts by its integer part, anything else as 0.
            const qint64 stored = RowCells::integer(row, "requires_channel_lifecycle");
            if (stored != (required ? 1 : 0))
                run("UPDATE team_outbox SET requires_channel_lifecycle = ? WHERE op_id = ?", {required, *opID});
        }
    });
}
