#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One recorded change of a shared note: both sides of the change, kept
// through tombstones and server rewinds.
struct TeamNoteRevision
{
    QString id; // the operation identifier
    QString itemID;
    QString rootID;
    QString authorMemberID;
    QString kind; // the operation kind's wire name
    QString hlc;
    QDateTime recordedAt;
    std::optional<QString> previousText; // none when the note did not exist
    std::optional<QString> previousBody;
    QString text;
    std::optional<QString> body;
    bool wasArchived = false;
    bool wasDeleted = false;
    bool isCanonical = true; // part of the current history (not only seen before a rewind)
    bool isCurrent = false;  // the latest current revision of its note

    bool operator==(const TeamNoteRevision &) const = default;
};
