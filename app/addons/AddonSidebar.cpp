#include "addons/AddonSidebar.h"

namespace AddonRegistry {

QList<AddonDescriptor> sidebarAddons(const QSet<QString> &enabledIDs, const QSet<AppMode> &availableSpaces,
                                     const QList<AddonDescriptor> &catalog)
{
    QList<AddonDescriptor> entries;
    for (const AddonDescriptor &descriptor : catalog) {
        if (descriptor.availability != AddonAvailability::optional || !enabledIDs.contains(descriptor.id))
            continue;
        const std::optional<AppMode> space = descriptor.destination.spaceMode();
        if (!space || availableSpaces.contains(*space))
            entries.append(descriptor);
    }
    return entries;
}

} // namespace AddonRegistry
