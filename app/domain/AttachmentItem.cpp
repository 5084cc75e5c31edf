#include "domain/AttachmentItem.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<AttachmentKind> kAttachmentItemKinds[] = {
    {AttachmentKind::copy, u"copy"},
    {AttachmentKind::link, u"link"},
};

constexpr RawValue::Entry<AttachmentOrigin> kOrigins[] = {
    {AttachmentOrigin::user, u""},
    {AttachmentOrigin::mail, u"mail"},
};

} // namespace

QString toRaw(AttachmentKind kind)
{
    return RawValue::text(kAttachmentItemKinds, kind);
}

QString toRaw(AttachmentOrigin origin)
{
    return RawValue::text(kOrigins, origin);
}

template<>
std::optional<AttachmentKind> fromRaw<AttachmentKind>(const QString &raw)
{
    return RawValue::find(kAttachmentItemKinds, raw);
}

template<>
std::optional<AttachmentOrigin> fromRaw<AttachmentOrigin>(const QString &raw)
{
    return RawValue::find(kOrigins, raw);
}

size_t qHash(const AttachmentItem &item, size_t seed) noexcept
{
    return Hashing::combine(seed, item.id, item.todoId, item.eventId, item.kind, item.filename, item.contentType,
                            item.size, item.relPath, item.bookmark, item.lastPath, item.createdAt, item.origin);
}
