#include "state/AppState.h"

AppState::AppState(AppStateBinding binding, QObject *parent)
    : QObject(parent)
    , credentialStorageMode(binding.credentialStorageMode)
    , m_binding(std::move(binding))
    , m_localMutationQueue(new LocalMutationQueue(this))
{
    // ==== Feature construction (every feature exists before any restores) ====

    // ==== Restoring persisted values, in the order the groups are read ====
}

AppState::~AppState() = default;

void AppState::invalidateAccountSession()
{
    if (!m_sessionBoundary.isActive)
        return;
    m_sessionBoundary.isActive = false;
    emit accountSessionEnded();
}
