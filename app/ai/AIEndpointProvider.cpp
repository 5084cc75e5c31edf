#include "ai/AIEndpointProvider.h"

namespace {

constexpr RawValue::Entry<AIEndpointProvider> kAIEndpointProviderRawTexts[] = {
    {AIEndpointProvider::hosted, u"hosted"},
    {AIEndpointProvider::local, u"local"},
};

} // namespace

QString toRaw(AIEndpointProvider provider)
{
    return RawValue::text(kAIEndpointProviderRawTexts, provider);
}

template<>
std::optional<AIEndpointProvider> fromRaw<AIEndpointProvider>(const QString &raw)
{
    return RawValue::find(kAIEndpointProviderRawTexts, raw);
}
