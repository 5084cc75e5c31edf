#include "platform/GlobalHotKeys.h"

namespace {

class UnavailableGlobalHotKeys final : public GlobalHotKeys
{
public:
    bool install(Kind, quint32, quint32, std::function<void()>) override { return false; }
    void unregister(Kind) override {}
    void unregisterAll() override {}
};

} // namespace

std::shared_ptr<GlobalHotKeys> GlobalHotKeys::unavailable()
{
    static const std::shared_ptr<GlobalHotKeys> instance = std::make_shared<UnavailableGlobalHotKeys>();
    return instance;
}
