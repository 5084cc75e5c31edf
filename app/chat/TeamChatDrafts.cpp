#include "chat/TeamChatDrafts.h"

#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Persistence-key prefixes of the eight maps: the tag and a colon.
const QString kChannelText = QStringLiteral("channelText:");
const QString kChannelMentions = QStringLiteral("channelMentions:");
const QString kThreadText = QStringLiteral("threadText:");
const QString kThreadMentions = QStringLiteral("threadMentions:");
const QString kThreadChannel = QStringLiteral("threadChannel:");
const QString kChannelAttachments = QStringLiteral("channelAttachments:");
const QString kThreadAttachments = QStringLiteral("threadAttachments:");
const QString kPlateEditors = QStringLiteral("plateEditors:");

template<typename Value>
void patch(QMap<QString, Value> &receiver, const QMap<QString, Value> &from, const QMap<QString, Value> &to,
           const QSet<QString> &retryingFields, const QString &prefix)
{
    QSet<QString> retried;
    for (const QString &field : retryingFields) {
        if (field.startsWith(prefix))
            retried.insert(field.mid(prefix.size()));
    }
    QSet<QString> candidates = retried;
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        candidates.insert(it.key());
    for (auto it = to.cbegin(); it != to.cend(); ++it)
        candidates.insert(it.key());
    for (const QString &key : candidates) {
        const auto before = from.constFind(key);
        const auto after = to.constFind(key);
        const bool beforePresent = before != from.cend();
        const bool afterPresent = after != to.cend();
        const bool differs = beforePresent != afterPresent || (beforePresent && !(*before == *after));
        if (!differs && !retried.contains(key))
            continue;
        if (afterPresent)
            receiver.insert(key, *after);
        else
            receiver.remove(key);
    }
}

QJsonObject textMap(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject mentionMaps(const QMap<QString, TeamChatDrafts::Mentions> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), textMap(it.value()));
    return object;
}

QJsonObject attachmentMaps(const QMap<QString, TeamChatDrafts::Attachments> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QJsonArray list;
        for (const TeamChatAttachment &attachment : it.value())
            list.append(attachment.toJson());
        object.insert(it.key(), list);
    }
    return object;
}

QJsonObject plateMap(const QMap<QString, QJsonObject> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The member as an object; missing or null gives an empty one.
QJsonObject optionalMember(const QJsonObject &object, const QString &key)
{
    return Json::optionalObject(object, key).value_or(QJsonObject());
}

QMap<QString, QString> readTextMap(const QJsonObject &object, const QString &key)
{
    QMap<QString, QString> map;
    const QJsonObject member = optionalMember(object, key);
    for (auto it = member.constBegin(); it != member.constEnd(); ++it) {
        if (!it.value().isString())
            throw DecodingError(key, QStringLiteral("value is not a string"));
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QMap<QString, TeamChatDrafts::Mentions> readMentionMaps(const QJsonObject &object, const QString &key)
{
    QMap<QString, TeamChatDrafts::Mentions> map;
    const QJsonObject member = optionalMember(object, key);
    for (auto it = member.constBegin(); it != member.constEnd(); ++it) {
        if (!it.value().isObject())
            throw DecodingError(key, QStringLiteral("value is not an object"));
        QJsonObject wrapper{{key, it.value()}};
        map.insert(it.key(), readTextMap(wrapper, key));
    }
    return map;
}

QMap<QString, TeamChatDrafts::Attachments> readAttachmentMaps(const QJsonObject &object, const QString &key)
{
    QMap<QString, TeamChatDrafts::Attachments> map;
    const QJsonObject member = optionalMember(object, key);
    for (auto it = member.constBegin(); it != member.constEnd(); ++it) {
        if (!it.value().isArray())
            throw DecodingError(key, QStringLiteral("value is not an array"));
        TeamChatDrafts::Attachments list;
        for (const QJsonValue &element : it.value().toArray()) {
            if (!element.isObject())
                throw DecodingError(key, QStringLiteral("attachment is not an object"));
            list.append(TeamChatAttachment::fromJson(element.toObject()));
        }
        map.insert(it.key(), list);
    }
    return map;
}

QMap<QString, QJsonObject> readPlateMap(const QJsonObject &object, const QString &key)
{
    QMap<QString, QJsonObject> map;
    const QJsonObject member = optionalMember(object, key);
    for (auto it = member.constBegin(); it != member.constEnd(); ++it) {
        if (!it.value().isObject())
            throw DecodingError(key, QStringLiteral("value is not an object"));
        map.insert(it.key(), it.value().toObject());
    }
    return map;
}

} // namespace

TeamChatDrafts::Attachments TeamChatDrafts::attachments(const QString &channelID, const QString &rootID) const
{
    if (!rootID.isEmpty())
        return threadAttachments.value(rootID);
    return channelAttachments.value(channelID);
}

void TeamChatDrafts::setAttachments(const Attachments &list, const QString &channelID, const QString &rootID)
{
    if (!rootID.isEmpty()) {
        if (list.isEmpty()) {
            threadAttachments.remove(rootID);
        } else {
            threadAttachments.insert(rootID, list);
            threadDraftChannelIDs.insert(rootID, channelID);
        }
        return;
    }
    if (list.isEmpty())
        channelAttachments.remove(channelID);
    else
        channelAttachments.insert(channelID, list);
}

void TeamChatDrafts::clearSubmitted(const QString &channelID, const QString &rootID, const QString &text,
                                    const QSet<QString> &attachmentIDs)
{
    Attachments kept;
    for (const TeamChatAttachment &attachment : attachments(channelID, rootID)) {
        if (!attachmentIDs.contains(attachment.id))
            kept.append(attachment);
    }
    setAttachments(kept, channelID, rootID);

    if (!rootID.isEmpty()) {
        const auto draft = threadDrafts.constFind(rootID);
        if (draft == threadDrafts.cend() || *draft != text)
            return;
        threadDrafts.remove(rootID);
        threadDraftMentions.remove(rootID);
        if (kept.isEmpty())
            threadDraftChannelIDs.remove(rootID);
        return;
    }
    const auto draft = channelDrafts.constFind(channelID);
    if (draft == channelDrafts.cend() || *draft != text)
        return;
    channelDrafts.remove(channelID);
    channelDraftMentions.remove(channelID);
}

void TeamChatDrafts::merge(const TeamChatDrafts &from, const TeamChatDrafts &to, const QSet<QString> &retryingFields)
{
    patch(channelDrafts, from.channelDrafts, to.channelDrafts, retryingFields, kChannelText);
    patch(channelDraftMentions, from.channelDraftMentions, to.channelDraftMentions, retryingFields, kChannelMentions);
    patch(threadDrafts, from.threadDrafts, to.threadDrafts, retryingFields, kThreadText);
    patch(threadDraftMentions, from.threadDraftMentions, to.threadDraftMentions, retryingFields, kThreadMentions);
    patch(threadDraftChannelIDs, from.threadDraftChannelIDs, to.threadDraftChannelIDs, retryingFields,
          kThreadChannel);
    patch(channelAttachments, from.channelAttachments, to.channelAttachments, retryingFields, kChannelAttachments);
    patch(threadAttachments, from.threadAttachments, to.threadAttachments, retryingFields, kThreadAttachments);
    patch(plateEditors, from.plateEditors, to.plateEditors, retryingFields, kPlateEditors);
}

QByteArray TeamChatDrafts::toJsonBytes() const
{
    const QJsonObject object{
        {QStringLiteral("channelDrafts"), textMap(channelDrafts)},
        {QStringLiteral("channelDraftMentions"), mentionMaps(channelDraftMentions)},
        {QStringLiteral("threadDrafts"), textMap(threadDrafts)},
        {QStringLiteral("threadDraftMentions"), mentionMaps(threadDraftMentions)},
        {QStringLiteral("threadDraftChannelIDs"), textMap(threadDraftChannelIDs)},
        {QStringLiteral("channelAttachments"), attachmentMaps(channelAttachments)},
        {QStringLiteral("threadAttachments"), attachmentMaps(threadAttachments)},
        {QStringLiteral("plateEditors"), plateMap(plateEditors)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TeamChatDrafts TeamChatDrafts::fromJsonBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DecodingError(QString(), QStringLiteral("chat drafts are not a JSON object"));
    const QJsonObject object = document.object();
    TeamChatDrafts drafts;
    drafts.channelDrafts = readTextMap(object, QStringLiteral("channelDrafts"));
    drafts.channelDraftMentions = readMentionMaps(object, QStringLiteral("channelDraftMentions"));
    drafts.threadDrafts = readTextMap(object, QStringLiteral("threadDrafts"));
    drafts.threadDraftMentions = readMentionMaps(object, QStringLiteral("threadDraftMentions"));
    drafts.threadDraftChannelIDs = readTextMap(object, QStringLiteral("threadDraftChannelIDs"));
    drafts.channelAttachments = readAttachmentMaps(object, QStringLiteral("channelAttachments"));
    drafts.threadAttachments = readAttachmentMaps(object, QStringLiteral("threadAttachments"));
    drafts.plateEditors = readPlateMap(object, QStringLiteral("plateEditors"));
    return drafts;
}
