#pragma once

#include "state/AccountSessionServices.h"

#include <memory>

class GlobalHotKeys;

// The session services of the running application: each hook reaches the
// component that does the work. A feature whose service an account session
// runs, stops or resumes fills its hooks here once it exists; until then its
// hooks keep the base class's do-nothing answers.
class ApplicationSessionServices final : public AccountSessionServices
{
public:
    // Not kept alive here: the application object owns the hot keys and
    // drops them before the application goes.
    explicit ApplicationSessionServices(std::weak_ptr<GlobalHotKeys> hotKeys);

    void unregisterAllCaptureHotKeys() override;

private:
    std::weak_ptr<GlobalHotKeys> m_hotKeys;
};
