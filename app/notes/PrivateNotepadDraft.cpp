#include "notes/PrivateNotepadDraft.h"

#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray PrivateNotepadDraft::toJsonBytes() const
{
    QJsonArray referenceArray;
    for (const EntityReferenceDraft &reference : references) {
        referenceArray.append(QJsonObject{{QStringLiteral("kind"), toRaw(reference.kind)},
                                          {QStringLiteral("id"), reference.id},
                                          {QStringLiteral("label"), reference.label}});
    }
    const QJsonObject object{{QStringLiteral("text"), text},
                             {QStringLiteral("rich"), rich},
                             {QStringLiteral("references"), referenceArray}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PrivateNotepadDraft PrivateNotepadDraft::fromJsonBytes(const QByteArray &bytes)
{
    const QJsonObject object = Json::parseObject(bytes);
    PrivateNotepadDraft draft;
    draft.text = Json::requireString(object, QStringLiteral("text"));
    draft.rich = Json::requireBool(object, QStringLiteral("rich"));
    const QString referencesKey = QStringLiteral("references");
    for (const QJsonValue &value : Json::requireArray(object, referencesKey)) {
        if (!value.isObject())
            throw DecodingError(referencesKey, QStringLiteral("expected an object"));
        const QJsonObject entry = value.toObject();
        EntityReferenceDraft reference;
        reference.kind = Json::requireEnum<EntityReferenceTargetKind>(
            entry, QStringLiteral("kind"), [](const QString &raw) { return fromRaw<EntityReferenceTargetKind>(raw); });
        reference.id = Json::requireString(entry, QStringLiteral("id"));
        reference.label = Json::requireString(entry, QStringLiteral("label"));
        draft.references.append(reference);
    }
    return draft;
}
