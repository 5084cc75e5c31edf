#include "accounts/MailAccountKinds.h"

namespace {

constexpr RawValue::Entry<MailAccountStorageLayout> kLayoutTexts[] = {
    {MailAccountStorageLayout::legacy, u"legacy"},
    {MailAccountStorageLayout::isolated, u"isolated"},
    {MailAccountStorageLayout::demo, u"demo"},
};

constexpr RawValue::Entry<MailAccountKind> kKindTexts[] = {
    {MailAccountKind::demo, u"demo"},
};

constexpr RawValue::Entry<MailTransportKind> kTransportTexts[] = {
    {MailTransportKind::ews, u"ews"},
    {MailTransportKind::graph, u"graph"},
};

} // namespace

QString toRaw(MailAccountStorageLayout layout)
{
    return RawValue::text(kLayoutTexts, layout);
}

template<>
std::optional<MailAccountStorageLayout> fromRaw<MailAccountStorageLayout>(const QString &raw)
{
    return RawValue::find(kLayoutTexts, raw);
}

QString toRaw(MailAccountKind kind)
{
    return RawValue::text(kKindTexts, kind);
}

template<>
std::optional<MailAccountKind> fromRaw<MailAccountKind>(const QString &raw)
{
    return RawValue::find(kKindTexts, raw);
}

QString toRaw(MailTransportKind kind)
{
    return RawValue::text(kTransportTexts, kind);
}

template<>
std::optional<MailTransportKind> fromRaw<MailTransportKind>(const QString &raw)
{
    return RawValue::find(kTransportTexts, raw);
}

QList<MailTransportKind> allMailTransportKinds()
{
    return RawValue::cases(kTransportTexts);
}
