#include "platform/GlobalHotKeys.h"

namespace {

class UnavailableGlobalHotKeys final : public GlobalHotKeys
{
public:
    bool install(Kind, quint32, quint32, std::function<void()>) override { return false; }
    void unregister(Kind) override {}
    void unregisterAll() override {}
    bool isSupported() const override { return false; }
};

} // namespace

std::shared_ptr<GlobalHotKeys> GlobalHotKeys::unavailable()
{
    static const std::shared_ptr<GlobalHotKeys> instance = std::make_shared<UnavailableGlobalHotKeys>();
    return instance;
}

quint32 GlobalHotKeys::carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= 0x100;
    if (modifiers & Qt::ShiftModifier)
        mask |= 0x200;
    if (modifiers & Qt::AltModifier)
        mask |= 0x800;
    if (modifiers & Qt::MetaModifier)
        mask |= 0x1000;
    return mask;
}
