#pragma once

#include "notes/EntityReference.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A mention typed into a composer, before the note that will own it exists.
struct EntityReferenceDraft
{
    EntityReferenceTargetKind kind = EntityReferenceTargetKind::person;
    QString id;
    QString label;

    bool operator==(const EntityReferenceDraft &) const = default;
};

// What a private notepad composer holds that has not been posted yet.
struct PrivateNotepadDraft
{
    QString text;
    bool rich = false;
    QList<EntityReferenceDraft> references;

    bool operator==(const PrivateNotepadDraft &) const = default;

    // {"text": …, "rich": …, "references": [{"kind", "id", "label"}]},
    // compact. Reading requires every member; throws DecodingError.
    QByteArray toJsonBytes() const;
    static PrivateNotepadDraft fromJsonBytes(const QByteArray &bytes);
};
