#include "shell/core/SpaceMountRule.h"

std::optional<QString> requiredAddonForSpace(AppMode mode)
{
    switch (mode) {
    case AppMode::projects:
        return QStringLiteral("projects");
    case AppMode::notepad:
        return QStringLiteral("notepad");
    default:
        return std::nullopt;
    }
}

bool shouldMount(AppMode mode, AppMode selected, const QSet<QString> &enabledAddonIDs,
                 const QSet<QString> &mountedSpaceIDs)
{
    if (const std::optional<QString> addon = requiredAddonForSpace(mode); addon && !enabledAddonIDs.contains(*addon))
        return false;
    if (mode == selected)
        return true;
    return mountedSpaceIDs.contains(toRaw(mode));
}
