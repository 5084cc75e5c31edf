#include "workspace/LabNotepadPageDrafts.h"

#include "domain/JsonDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kNewThread = QStringLiteral("newThread");
const QString kReplies = QStringLiteral("replies");
const QString kEdits = QStringLiteral("edits");
const QString kActiveEditIDs = QStringLiteral("activeEditIDs");

QJsonObject sharedDraftJson(const LabSharedNoteDraft &draft)
{
    return QJsonObject{{QStringLiteral("text"), draft.text},
                       {QStringLiteral("bodyText"), draft.bodyText},
                       {QStringLiteral("showsDetails"), draft.showsDetails}};
}

LabSharedNoteDraft sharedDraftFromJson(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        throw DecodingError(key, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    LabSharedNoteDraft draft;
    draft.text = Json::optionalString(object, QStringLiteral("text")).value_or(QString());
    draft.bodyText = Json::optionalString(object, QStringLiteral("bodyText")).value_or(QString());
    draft.showsDetails = Json::optionalBool(object, QStringLiteral("showsDetails")).value_or(false);
    return draft;
}

QJsonObject editDraftJson(const LabNoteEditDraft &draft)
{
    return QJsonObject{{QStringLiteral("itemID"), draft.itemID},
                       {QStringLiteral("text"), draft.text},
                       {QStringLiteral("bodyText"), draft.bodyText},
                       {QStringLiteral("showsBody"), draft.showsBody}};
}

LabNoteEditDraft editDraftFromJson(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        throw DecodingError(key, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    LabNoteEditDraft draft;
    draft.itemID = Json::requireString(object, QStringLiteral("itemID"));
    draft.text = Json::optionalString(object, QStringLiteral("text")).value_or(QString());
    draft.bodyText = Json::optionalString(object, QStringLiteral("bodyText")).value_or(QString());
    draft.showsBody = Json::optionalBool(object, QStringLiteral("showsBody")).value_or(false);
    return draft;
}

} // namespace

bool LabSharedNoteDraft::hasDurableContent() const
{
    return !text.isEmpty() || !bodyText.isEmpty() || showsDetails;
}

LabNotepadPageDrafts LabNotepadPageDrafts::durableCopy() const
{
    LabNotepadPageDrafts copy;
    copy.newThread = newThread;
    copy.newThread.progress = {};
    copy.newThread.submissionID.reset();
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        if (it.key().isEmpty() || !it.value().hasDurableContent())
            continue;
        LabSharedNoteDraft draft = it.value();
        draft.progress = {};
        draft.submissionID.reset();
        copy.replies.insert(it.key(), draft);
    }
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        if (it.key().isEmpty() || it.key() != it.value().itemID)
            continue;
        LabNoteEditDraft draft = it.value();
        draft.progress = {};
        draft.submissionID.reset();
        copy.edits.insert(it.key(), draft);
    }
    for (auto it = activeEditIDs.cbegin(); it != activeEditIDs.cend(); ++it) {
        if (!it.key().isEmpty() && copy.edits.contains(it.value()))
            copy.activeEditIDs.insert(it.key(), it.value());
    }
    return copy;
}

bool LabNotepadPageDrafts::isDurablyEmpty() const
{
    return newThread.text.isEmpty() && newThread.bodyText.isEmpty() && !newThread.showsDetails && replies.isEmpty()
        && edits.isEmpty() && activeEditIDs.isEmpty();
}

QByteArray LabNotepadPageDrafts::toJsonBytes() const
{
    QJsonObject replyObject;
    for (auto it = replies.cbegin(); it != replies.cend(); ++it)
        replyObject.insert(it.key(), sharedDraftJson(it.value()));
    QJsonObject editObject;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        editObject.insert(it.key(), editDraftJson(it.value()));
    QJsonObject activeObject;
    for (auto it = activeEditIDs.cbegin(); it != activeEditIDs.cend(); ++it)
        activeObject.insert(it.key(), it.value());
    // QJsonDocument writes object members sorted by key.
    const QJsonObject root{{kNewThread, sharedDraftJson(newThread)},
                           {kReplies, replyObject},
                           {kEdits, editObject},
                           {kActiveEditIDs, activeObject}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

LabNotepadPageDrafts LabNotepadPageDrafts::fromJsonBytes(const QByteArray &bytes)
{
    const QJsonObject root = Json::parseObject(bytes);
    LabNotepadPageDrafts drafts;
    if (!root.contains(kNewThread))
        throw DecodingError(kNewThread, QStringLiteral("missing"));
    drafts.newThread = sharedDraftFromJson(root.value(kNewThread), kNewThread);
    const QJsonObject replyObject = Json::requireObject(root, kReplies);
    for (auto it = replyObject.constBegin(); it != replyObject.constEnd(); ++it)
        drafts.replies.insert(it.key(), sharedDraftFromJson(it.value(), kReplies));
    const QJsonObject editObject = Json::requireObject(root, kEdits);
    for (auto it = editObject.constBegin(); it != editObject.constEnd(); ++it)
        drafts.edits.insert(it.key(), editDraftFromJson(it.value(), kEdits));
    const QJsonObject activeObject = Json::requireObject(root, kActiveEditIDs);
    for (auto it = activeObject.constBegin(); it != activeObject.constEnd(); ++it) {
        if (!it.value().isString())
            throw DecodingError(kActiveEditIDs, QStringLiteral("expected a string"));
        drafts.activeEditIDs.insert(it.key(), it.value().toString());
    }
    return drafts;
}
