#include "addons/AddonResourceHost.h"

#include "addons/AddonFutures.h"
#include "notes/PrivateNotepadSectionCreation.h"
#include "platform/GuardedContinuation.h"
#include "platform/WorkerFailure.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <QPromise>

using namespace AddonFutures;

namespace {

template<typename T>
QFuture<T> failedWith(std::exception_ptr failure)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(failure);
    promise.finish();
    return future;
}

// The result of worker work, its exception rethrown as the worker threw it
// (QtConcurrent wraps exceptions that are not QExceptions).
template<typename T>
T resultOf(QFuture<T> future)
{
    try {
        return future.result();
    } catch (...) {
        std::rethrow_exception(WorkerFailure::unwrapped(std::current_exception()));
    }
}

} // namespace

AddonResourceHost::AddonResourceHost(AppState &appState, AddonResourceSource source, QObject *parent)
    : QObject(parent)
    , m_appState(&appState)
    , m_source(std::move(source))
    , m_context(AddonResourceContext::capture(appState))
{
}

AppState &AddonResourceHost::state() const
{
    if (!m_appState)
        throw AddonResourceError(AddonResourceError::Kind::staleSession);
    return *m_appState;
}

void AddonResourceHost::validate(AddonResourceCapability capability) const
{
    AppState &appState = state();
    AddonResourceChecks::requireCurrentContext(appState, m_context);
    AddonResourceChecks::requireUsableAddon(appState, m_source.addonID, capability);
    AddonResourceChecks::requireAcceptableSource(m_source);
    AddonResourceChecks::requireReachableSource(appState, m_source, m_context);
}

QFuture<void> AddonResourceHost::validateSource(AddonResourceCapability capability)
{
    try {
        validate(capability);
    } catch (...) {
        return failedWith<void>(std::current_exception());
    }
    if (!m_context.store)
        return failed<void>(AddonResourceError(AddonResourceError::Kind::sourceUnavailable));

    const bool grant = m_source.entityType == AddonResourceContext::grantEntityType;
    QFuture<QStringList> ids = onStore(m_context.store, [grant](EmailStore &db) {
        QStringList found;
        if (grant) {
            for (const Grant &record : db.grants())
                found.append(record.id);
        } else {
            for (const TeamProject &record : db.teamProjects(false))
                found.append(record.id);
        }
        return found;
    });
    return ids.then(Continuation::host(), Continuation::guarded(this, [this, capability](QFuture<QStringList> read) {
        const QStringList found = resultOf(read);
        // An account switch, restore, reset or installation change may have
        // happened during the read.
        validate(capability);
        if (!found.contains(m_source.entityID))
            throw AddonResourceError(AddonResourceError::Kind::sourceUnavailable);
    }));
}

QFuture<ProjectChatBinding> AddonResourceHost::createChatChannel(const QString &name, const QString &description,
                                                                 const QSet<QString> &selectedMemberIDs)
{
    return validateSource(AddonResourceCapability::chatChannel)
        .then(Continuation::host(), Continuation::guarded(this, [this, name, description, selectedMemberIDs] {
            const auto &create = state().projects().projectCreateChat;
            if (!create)
                throw AddonResourceError(AddonResourceError::Kind::unavailable);
            return create(m_source, name, description, selectedMemberIDs);
        }))
        .unwrap();
}

QFuture<ProjectChatBinding> AddonResourceHost::linkChatChannel(const QString &channelID)
{
    return validateSource(AddonResourceCapability::chatChannel)
        .then(Continuation::host(), Continuation::guarded(this, [this, channelID] {
            const auto &link = state().projects().projectLinkChat;
            if (!link)
                throw AddonResourceError(AddonResourceError::Kind::unavailable);
            return link(m_source, channelID);
        }))
        .unwrap();
}

QFuture<ProjectChatBinding> AddonResourceHost::resumeChatSetup(const ProjectChatBinding &binding)
{
    return validateSource(AddonResourceCapability::chatChannel)
        .then(Continuation::host(), Continuation::guarded(this, [this, binding] {
            if (binding.source.identityKey() != m_source.identityKey())
                throw AddonResourceError(AddonResourceError::Kind::invalidSource);
            const auto &resume = state().projects().projectResumeChat;
            if (!resume)
                throw AddonResourceError(AddonResourceError::Kind::unavailable);
            return resume(binding);
        }))
        .unwrap();
}

QFuture<NotepadSection> AddonResourceHost::createPrivateNotepadSection(const QString &title,
                                                                       const QString &description)
{
    return validateSource(AddonResourceCapability::privateNotepadSection)
        .then(Continuation::host(), Continuation::guarded(this, [this, title, description] {
            return PrivateNotepadSections::createPrivateNotepadSection(state(), title, description, m_source);
        }))
        .unwrap();
}
