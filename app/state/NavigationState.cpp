#include "state/NavigationState.h"

#include "addons/AddonRegistry.h"
#include "state/AddonsState.h"
#include "state/AppState.h"
#include "state/AssistantPresentationState.h"
#include "state/StatePersistence.h"

NavigationState::NavigationState(AppState &state)
    : m_state(state)
{
    mode.setChangeHandler([this](const AppMode &previous) { modeDidChange(previous); });
    filesLayout.setChangeHandler([this](const FilesLayout &) {
        StatePersistence::write(m_state.accountDefaults(), filesLayoutKey, filesLayout.get());
    });
}

void NavigationState::restore()
{
    // Only "list" is a choice; anything else is the grid.
    filesLayout.restore(StatePersistence::readEnum(m_state.accountDefaults(), filesLayoutKey, FilesLayout::grid));
    // Through the setter: the restored space is written straight back.
    mode.set(restorableMode().value_or(AppMode::focus));
}

std::optional<AppMode> NavigationState::restorableMode() const
{
    const std::optional<QString> stored = m_state.accountDefaults().string(lastModeKey);
    if (!stored)
        return std::nullopt;
    const std::optional<AppMode> space = fromRaw<AppMode>(*stored);
    if (!space || *space == AppMode::review || !visibleAppModes().contains(*space))
        return std::nullopt;
    if (*space == AppMode::teamChat && !(teamChatSessionIsUsable && teamChatSessionIsUsable()))
        return std::nullopt;
    return space;
}

std::optional<QString> NavigationState::lockedAddonID(AppMode space) const
{
    const AddonsState &addons = m_state.addons();
    if (!addons.addonsLoaded.get())
        return std::nullopt;
    for (const AddonDescriptor &descriptor : AddonRegistry::catalog().descriptors()) {
        if (descriptor.availability == AddonAvailability::optional && descriptor.destination.isSpace(space)
            && !addons.enabledAddonIDs.get().contains(descriptor.id))
            return descriptor.id;
    }
    return std::nullopt;
}

void NavigationState::modeDidChange(AppMode previous)
{
    AddonsState &addons = m_state.addons();
    const std::optional<QString> locked = lockedAddonID(mode.get());
    if (locked)
        mode.set(AppMode::addons); // runs this handler again for the add-ons space

    if (mode.get() == AppMode::addons && addons.selectedAddonID.get())
        addons.selectedAddonID.set(std::nullopt);
    addons.selectedAddonDetailID.set(locked);

    StatePersistence::write(m_state.accountDefaults(), lastModeKey, mode.get());

    // Leaving the intelligence space keeps the way back to its conversation;
    // every other change of space drops it.
    const bool leftIntelligence = mode.get() != AppMode::intelligence && previous == AppMode::intelligence;
    if (!leftIntelligence)
        m_state.assistantPresentation().showsBackToIntelligence.set(false);
}

void NavigationState::openGlobalSearch(const std::optional<QString> &seed)
{
    showSettings.set(false);
    showCommandPalette.set(false);
    globalSearchSeed.set(seed);
    showGlobalSearch.set(true);
}

bool NavigationState::consumeQuickAddFocusRequest()
{
    if (quickAddFocusRequest.get() == handledQuickAddFocusRequest)
        return false;
    handledQuickAddFocusRequest = quickAddFocusRequest.get();
    return true;
}
