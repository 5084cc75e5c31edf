#include "state/ApplicationSessionServices.h"

#include "platform/GlobalHotKeys.h"

ApplicationSessionServices::ApplicationSessionServices(std::weak_ptr<GlobalHotKeys> hotKeys)
    : m_hotKeys(std::move(hotKeys))
{
}

void ApplicationSessionServices::unregisterAllCaptureHotKeys()
{
    if (const std::shared_ptr<GlobalHotKeys> hotKeys = m_hotKeys.lock())
        hotKeys->unregisterAll();
}
