#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// What owns a reference: something the user edits.
enum class EntityReferenceOwnerKind { note, todo, event };
// What a reference points at: a durable record.
enum class EntityReferenceTargetKind { person, todo, grant, email };

QString toRaw(EntityReferenceOwnerKind kind);
template<>
std::optional<EntityReferenceOwnerKind> fromRaw<EntityReferenceOwnerKind>(const QString &raw);
QString toRaw(EntityReferenceTargetKind kind);
template<>
std::optional<EntityReferenceTargetKind> fromRaw<EntityReferenceTargetKind>(const QString &raw);

// A typed link (a mention) from a note, task or event to a person, task,
// grant or message. The fallback label keeps its chip readable while the
// target is not among the records at hand.
struct EntityReference
{
    QString id;
    EntityReferenceOwnerKind ownerKind = EntityReferenceOwnerKind::note;
    QString ownerId;
    EntityReferenceTargetKind targetKind = EntityReferenceTargetKind::person;
    QString targetId; // for a message: its current item id
    QString fallbackLabel;

    bool operator==(const EntityReference &) const = default;
};
