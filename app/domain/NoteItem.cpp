#include "domain/NoteItem.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<NoteStatus> kStatusTexts[] = {
    {NoteStatus::plain, u""},
    {NoteStatus::open, u"open"},
    {NoteStatus::done, u"done"},
    {NoteStatus::decision, u"decision"},
    {NoteStatus::question, u"question"},
};

} // namespace

QString toRaw(NoteStatus status)
{
    return RawValue::text(kStatusTexts, status);
}

template<>
std::optional<NoteStatus> fromRaw<NoteStatus>(const QString &raw)
{
    return RawValue::find(kStatusTexts, raw);
}

QList<NoteStatus> allNoteStatuses()
{
    return RawValue::cases(kStatusTexts);
}

bool isUnresolved(NoteStatus status)
{
    return status == NoteStatus::open || status == NoteStatus::question;
}

size_t qHash(const NoteItem &note, size_t seed) noexcept
{
    return Hashing::combine(seed, note.id, note.parentId, note.weekStart, note.day, note.text, note.position,
                            note.collapsed, note.status, note.body, note.isArchived, note.createdAt,
                            note.updatedAt);
}
