#include "ai/AIEndpointProvider.h"

namespace {

constexpr RawValue::Entry<AIEndpointProvider> kRawTexts[] = {
    {AIEndpointProvider::hosted, u"hosted"},
    {AIEndpointProvider::local, u"local"},
};

} // namespace

QString toRaw(AIEndpointProvider provider)
{
    return RawValue::text(kRawTexts, provider);
}

template<>
std::optional<AIEndpointProvider> fromRaw<AIEndpointProvider>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}
