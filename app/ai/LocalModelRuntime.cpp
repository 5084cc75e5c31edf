#include "ai/LocalModelRuntime.h"

namespace {

class UnavailableLocalModelRuntime final : public LocalModelRuntime
{
public:
    std::optional<LocalModelDefinition> chatModel(const QString &) const override { return std::nullopt; }
    QString resolvedChatModelID(const QString &storedID) const override { return storedID; }
    std::optional<LocalModelDefinition> recommendedEmbedding() const override { return std::nullopt; }
    bool isInstalled(const QString &) const override { return false; }
    bool machineQualifies(const LocalModelDefinition &) const override { return false; }
    void stopRuntime() override {}
};

} // namespace

std::shared_ptr<LocalModelRuntime> LocalModelRuntime::unavailable()
{
    static const auto runtime = std::make_shared<UnavailableLocalModelRuntime>();
    return runtime;
}
