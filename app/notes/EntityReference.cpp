#include "notes/EntityReference.h"

namespace {

constexpr RawValue::Entry<EntityReferenceOwnerKind> kOwnerTexts[] = {
    {EntityReferenceOwnerKind::note, u"note"},
    {EntityReferenceOwnerKind::todo, u"todo"},
    {EntityReferenceOwnerKind::event, u"event"},
};

constexpr RawValue::Entry<EntityReferenceTargetKind> kTargetTexts[] = {
    {EntityReferenceTargetKind::person, u"person"},
    {EntityReferenceTargetKind::todo, u"todo"},
    {EntityReferenceTargetKind::grant, u"grant"},
    {EntityReferenceTargetKind::email, u"email"},
};

} // namespace

QString toRaw(EntityReferenceOwnerKind kind)
{
    return RawValue::text(kOwnerTexts, kind);
}

template<>
std::optional<EntityReferenceOwnerKind> fromRaw<EntityReferenceOwnerKind>(const QString &raw)
{
    return RawValue::find(kOwnerTexts, raw);
}

QString toRaw(EntityReferenceTargetKind kind)
{
    return RawValue::text(kTargetTexts, kind);
}

template<>
std::optional<EntityReferenceTargetKind> fromRaw<EntityReferenceTargetKind>(const QString &raw)
{
    return RawValue::find(kTargetTexts, raw);
}
