#include "state/SidebarLayoutState.h"

#include "addons/AddonSidebar.h"
#include "state/AddonsState.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

#include <algorithm>

SidebarLayoutState::SidebarLayoutState(AppState &state)
    : m_state(state)
{
    StatePersistence::persist(sidebarModeOrder, m_state.sharedDefaults(), sidebarModeOrderKey);
    StatePersistence::persist(sidebarHiddenModes, m_state.sharedDefaults(), sidebarHiddenModesKey);
}

void SidebarLayoutState::restore()
{
    const UserDefaults &shared = m_state.sharedDefaults();
    sidebarModeOrder.set(shared.stringList(sidebarModeOrderKey).value_or(QStringList{}));
    sidebarHiddenModes.set(StatePersistence::readStringSet(shared, sidebarHiddenModesKey));
}

QList<AppMode> SidebarLayoutState::customizableSpaces()
{
    QSet<AppMode> addonSpaces;
    for (const AddonDescriptor &descriptor : AddonRegistry::catalog().descriptors()) {
        const std::optional<AppMode> space = descriptor.destination.spaceMode();
        if (descriptor.availability == AddonAvailability::optional && space)
            addonSpaces.insert(*space);
    }
    QList<AppMode> spaces;
    for (AppMode space : visibleAppModes()) {
        if (space != AppMode::addons && !addonSpaces.contains(space))
            spaces.append(space);
    }
    return spaces;
}

QList<AppMode> SidebarLayoutState::orderedSpaces() const
{
    const QList<AppMode> customizable = customizableSpaces();
    QList<AppMode> ordered;
    for (const QString &raw : sidebarModeOrder.get()) {
        const std::optional<AppMode> space = fromRaw<AppMode>(raw);
        if (space && customizable.contains(*space) && !ordered.contains(*space))
            ordered.append(*space);
    }
    for (AppMode space : customizable) {
        if (!ordered.contains(space))
            ordered.append(space);
    }
    return ordered;
}

bool SidebarLayoutState::chatIsAvailable() const
{
    return teamChatIsAvailable && teamChatIsAvailable();
}

QList<AppMode> SidebarLayoutState::availableSidebarSpaces() const
{
    QList<AppMode> spaces = orderedSpaces();
    // Chat keeps its place in the order while it is unavailable.
    if (!chatIsAvailable())
        spaces.removeAll(AppMode::teamChat);
    return spaces;
}

QList<AppMode> SidebarLayoutState::visibleRailSpaces() const
{
    QList<AppMode> spaces = availableSidebarSpaces();
    const QSet<QString> &hidden = sidebarHiddenModes.get();
    spaces.removeIf([&hidden](AppMode space) { return hidden.contains(toRaw(space)); });
    return spaces;
}

QList<AppMode> SidebarLayoutState::railSpaces() const
{
    const QList<AppMode> shown = visibleRailSpaces();
    if (!shown.isEmpty())
        return shown;
    // Everything hidden (say, chat was the only one left and went away):
    // never leave the rail empty.
    const QList<AppMode> available = availableSidebarSpaces();
    return available.isEmpty() ? QList<AppMode>{} : QList<AppMode>{available.first()};
}

QList<AddonDescriptor> SidebarLayoutState::addonSidebarEntries() const
{
    QSet<AppMode> availableSpaces;
    for (AppMode space : visibleAppModes()) {
        if (space != AppMode::teamChat || chatIsAvailable())
            availableSpaces.insert(space);
    }
    return AddonRegistry::sidebarAddons(m_state.addons().effectiveEnabledAddonIDs(), availableSpaces,
                                        AddonRegistry::catalog().descriptors());
}

bool SidebarLayoutState::isSidebarLayoutCustomized() const
{
    const QList<AppMode> customizable = customizableSpaces();
    for (const QString &raw : sidebarHiddenModes.get()) {
        const std::optional<AppMode> space = fromRaw<AppMode>(raw);
        if (space && customizable.contains(*space))
            return true;
    }
    return orderedSpaces() != customizable;
}

bool SidebarLayoutState::isLastShownSidebarSpace(AppMode space) const
{
    const QList<AppMode> shown = visibleRailSpaces();
    return shown.size() == 1 && shown.first() == space;
}

void SidebarLayoutState::moveSidebarSpaces(const QList<int> &sourceOffsets, int targetOffset)
{
    const QList<AppMode> ordered = orderedSpaces();
    QList<int> sources;
    for (int offset : sourceOffsets) {
        if (offset >= 0 && offset < ordered.size() && !sources.contains(offset))
            sources.append(offset);
    }
    std::sort(sources.begin(), sources.end());
    const int target = std::clamp(targetOffset, 0, static_cast<int>(ordered.size()));

    // The moved elements keep their relative order and land before the
    // element that was at `target` before the move.
    QList<AppMode> moved;
    QList<AppMode> rest;
    int insertAt = 0;
    for (int i = 0; i < ordered.size(); ++i) {
        if (sources.contains(i)) {
            moved.append(ordered.at(i));
        } else {
            if (i < target)
                ++insertAt;
            rest.append(ordered.at(i));
        }
    }
    for (int i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved.at(i));

    QStringList order;
    for (AppMode space : rest)
        order.append(toRaw(space));
    sidebarModeOrder.set(order);
}

void SidebarLayoutState::setSidebarSpace(AppMode space, bool hidden)
{
    if (hidden) {
        if (isLastShownSidebarSpace(space))
            return;
        sidebarHiddenModes.mutate([&space](QSet<QString> &modes) { modes.insert(toRaw(space)); });
    } else {
        sidebarHiddenModes.mutate([&space](QSet<QString> &modes) { modes.remove(toRaw(space)); });
    }
}
