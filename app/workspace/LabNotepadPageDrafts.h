#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

// Where a draft's submission stands. Never stored: a draft read back is idle.
struct LabMutationProgress
{
    enum class Kind { idle, working, queued, failed };

    Kind kind = Kind::idle;
    QString message; // empty for idle

    bool operator==(const LabMutationProgress &) const = default;
};

// A new thread or a reply being written on the Shared Notepad.
struct LabSharedNoteDraft
{
    QString text;
    QString bodyText;
    bool showsDetails = false;
    LabMutationProgress progress;
    std::optional<QUuid> submissionID;

    // Worth keeping across restarts: some text, or the details area open.
    bool hasDurableContent() const;

    bool operator==(const LabSharedNoteDraft &) const = default;
};

// An edit of an existing note being written.
struct LabNoteEditDraft
{
    QString itemID;
    QString text;
    QString bodyText;
    bool showsBody = false;
    LabMutationProgress progress;
    std::optional<QUuid> submissionID;

    bool operator==(const LabNoteEditDraft &) const = default;
};

// Every unsent draft of one Shared Notepad page.
struct LabNotepadPageDrafts
{
    LabSharedNoteDraft newThread;
    QMap<QString, LabSharedNoteDraft> replies; // by thread root item id
    QMap<QString, LabNoteEditDraft> edits;     // by item id
    QMap<QString, QString> activeEditIDs;      // values are keys of edits

    // Without progress and submission ids, and without entries that cannot
    // be restored: empty reply drafts, edits filed under another item, and
    // active edits naming no kept edit draft.
    LabNotepadPageDrafts durableCopy() const;
    bool isDurablyEmpty() const;

    // The stored JSON form: keys sorted; progress and submission ids left out.
    QByteArray toJsonBytes() const;
    // All four members are required; throws DecodingError.
    static LabNotepadPageDrafts fromJsonBytes(const QByteArray &bytes);

    bool operator==(const LabNotepadPageDrafts &) const = default;
};
