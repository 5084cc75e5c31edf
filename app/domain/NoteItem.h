#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The marker of a notepad entry. Stored as its raw text; the empty text is a
// valid value and means `plain`.
enum class NoteStatus {
    plain,    // ""
    open,     // "open"
    done,     // "done"
    decision, // "decision"
    question, // "question"
};

QString toRaw(NoteStatus status);
template<>
std::optional<NoteStatus> fromRaw<NoteStatus>(const QString &raw);

QList<NoteStatus> allNoteStatuses();

// Open items and questions: what the open-thread counts count.
bool isUnresolved(NoteStatus status);

inline size_t qHash(NoteStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

// One entry of the private notepad.
struct NoteItem
{
    QString id;
    std::optional<QString> parentId; // the entry this one is nested under
    QString weekStart;               // Monday of the entry's ISO week, "yyyy-MM-dd"
    std::optional<QString> day;      // "yyyy-MM-dd"; absent for an entry of the whole week
    QString text;
    double position = 0.0; // order among siblings, ascending
    bool collapsed = false;
    NoteStatus status = NoteStatus::plain;
    std::optional<QString> body; // Markdown body of a rich thread entry
    bool isArchived = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const NoteItem &) const = default;
};

size_t qHash(const NoteItem &note, size_t seed = 0) noexcept;
