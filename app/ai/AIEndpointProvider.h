#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// Which server answers the installation's language-model requests: a hosted
// OpenAI-compatible endpoint, or the local inference server. The raw texts
// are the stored form ("intelligence.provider").
enum class AIEndpointProvider {
    hosted,
    local,
};

QString toRaw(AIEndpointProvider provider);
template<>
std::optional<AIEndpointProvider> fromRaw<AIEndpointProvider>(const QString &raw);
