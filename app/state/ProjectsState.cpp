#include "state/ProjectsState.h"

#include "state/AppState.h"

ProjectsState::ProjectsState(AppState &state)
    : m_state(state)
{
    selectedGrantId.setChangeHandler([this](const std::optional<QString> &) {
        if (selectedGrantId.get() && showPrivateProjects)
            showPrivateProjects();
    });
}

bool ProjectsState::beginProjectChatOperation(const QString &sourceKey)
{
    if (projectChatBusySourceKeys.get().contains(sourceKey))
        return false;
    projectChatBusySourceKeys.mutate([&sourceKey](QSet<QString> &keys) { keys.insert(sourceKey); });
    return true;
}

void ProjectsState::endProjectChatOperation(const QString &sourceKey)
{
    projectChatBusySourceKeys.mutate([&sourceKey](QSet<QString> &keys) { keys.remove(sourceKey); });
}
