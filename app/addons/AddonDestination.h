#pragma once

#include "domain/AppMode.h"

#include <optional>

// Where an add-on opens: as one of the main window's spaces, or in its own
// workspace view inside the add-ons space.
class AddonDestination
{
public:
    static AddonDestination space(AppMode mode) { return AddonDestination(mode); }
    static AddonDestination workspace() { return AddonDestination(std::nullopt); }

    bool isWorkspace() const { return !m_space; }
    // The space for a space destination; none for the workspace.
    std::optional<AppMode> spaceMode() const { return m_space; }
    bool isSpace(AppMode mode) const { return m_space == mode; }

    bool operator==(const AddonDestination &) const = default;

private:
    explicit AddonDestination(std::optional<AppMode> space) : m_space(space) {}

    std::optional<AppMode> m_space;
};
