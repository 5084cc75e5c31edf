#pragma once

#include "domain/NoteItem.h"
#include "notes/EntityReference.h"
#include "notes/NotepadSection.h"
#include "notes/PrivateNotepadDraft.h"
#include "state/ObservableProperty.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class AppState;

// The private notepad's projection and view state: the notes of the shown
// week and the thread projection, the sections, the zoom, the composers'
// drafts and the cached entity references. Only the last selected thread is
// remembered, per account.
class NotesViewState
{
public:
    explicit NotesViewState(AppState &state);

    void restore();

    // The thread the private notepad reopens; absent or empty removes the key.
    ObservableProperty<std::optional<QString>> notepadLastSelectedThreadID;

    // The notes of the week starting at notepadWeekStart.
    ObservableProperty<QList<NoteItem>> noteItems;
    // Every note of the thread projection (threads and their entries).
    ObservableProperty<QList<NoteItem>> noteThreadItems;
    ObservableProperty<bool> noteThreadProjectionLoaded{false};
    ObservableProperty<QList<NoteItem>> noteOpenThreads;
    ObservableProperty<std::optional<QString>> noteWeekSummary;
    ObservableProperty<QList<NotepadSection>> notepadSections;
    // Thread identifier → section identifier; a thread without an entry is unfiled.
    ObservableProperty<QHash<QString, QString>> notepadSectionMembership;
    ObservableProperty<std::optional<QString>> selectedNotepadSectionID;
    ObservableProperty<bool> notepadSectionsLoaded{false};
    // Monday 00:00 of the shown week; the current week at construction.
    ObservableProperty<QDateTime> notepadWeekStart;
    ObservableProperty<std::optional<QString>> notepadZoomNoteId;
    ObservableProperty<std::optional<QDateTime>> notepadZoomDay;
    // Keyed like the stored drafts.
    ObservableProperty<QHash<QString, PrivateNotepadDraft>> privateNotepadDrafts;
    // The last load or save error of each composer draft.
    ObservableProperty<QHash<QString, QString>> privateNotepadDraftErrors;
    // Owner kind's text, ":" and owner identifier → that owner's references.
    // Change one owner's list in place with referencesByOwner.mutate().
    ObservableProperty<QHash<QString, QList<EntityReference>>> referencesByOwner;

    // The key of one owner in referencesByOwner.
    static QString referenceOwnerKey(EntityReferenceOwnerKind kind, const QString &ownerId);

    static inline const QString lastSelectedThreadKey = QStringLiteral("notepadLastSelectedThreadID.v1");

private:
    AppState &m_state;
};
