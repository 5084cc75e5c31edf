#include "shell/core/AccountSwitchRunner.h"

#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistry.h"
#include "accounts/MailAccountRegistryError.h"
#include "accounts/MailAccountRemoval.h"
#include "platform/GuardedContinuation.h"
#include "secrets/SecretStoreError.h"
#include "shell/core/AppStateHolder.h"
#include "state/AppState.h"
#include "store/FileSystemError.h"
#include "store/StoreError.h"

#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString describe(const std::exception &error)
{
    if (const auto *registry = dynamic_cast<const MailAccountRegistryError *>(&error))
        return registry->localizedDescription();
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->localizedDescription();
    if (const auto *files = dynamic_cast<const FileSystemError *>(&error))
        return files->localizedDescription();
    if (const auto *secrets = dynamic_cast<const SecretStoreError *>(&error))
        return secrets->description();
    return QString::fromUtf8(error.what());
}

using Promise = std::shared_ptr<QPromise<void>>;

Promise startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

} // namespace

AccountSwitchRunner::AccountSwitchRunner(AppStateHolder &holder, StateFactory factory, QObject *parent)
    : QObject(parent)
    , m_holder(holder)
    , m_factory(std::move(factory))
{
    watch(m_holder.current());
    connect(&m_holder, &AppStateHolder::replaced, this, [this](AppState *state) { watch(*state); });
}

AccountSwitchRunner::~AccountSwitchRunner() = default;

void AccountSwitchRunner::watch(AppState &state)
{
    disconnect(m_switchWatch);
    disconnect(m_deletionWatch);
    QPointer<AppState> guard(&state);
    m_switchWatch = state.accountSession().requestedAccountSwitchID.onChanged(this, [this, guard] {
        if (!guard)
            return;
        if (const std::optional<QUuid> id = guard->accountSession().requestedAccountSwitchID())
            switchAccount(*id);
    });
    m_deletionWatch = state.accountSession().requestedDemoAccountDeletionID.onChanged(this, [this, guard] {
        if (!guard)
            return;
        if (const std::optional<QUuid> id = guard->accountSession().requestedDemoAccountDeletionID())
            deleteDemoAccount(*id);
    });
}

void AccountSwitchRunner::started()
{
    m_running = true;
    ++m_startedCount;
}

void AccountSwitchRunner::ended()
{
    m_running = false;
}

QFuture<void> AccountSwitchRunner::requestAccountSwitch(const QUuid &target)
{
    const quint64 before = m_startedCount;
    m_holder.current().accountSwitching().requestAccountSwitch(target);
    if (m_startedCount != before)
        return m_current;
    return QtFuture::makeReadyFuture();
}

// One switch in flight: the outgoing state, what it showed, the state being
// built and the future the callers wait on.
struct AccountSwitchRunner::Switch
{
    QPointer<AppState> old;
    QUuid target;
    bool settingsShown = false;
    std::unique_ptr<AppState> next;
    std::shared_ptr<QPromise<void>> promise;
};

QFuture<void> AccountSwitchRunner::switchAccount(const QUuid &target)
{
    // One operation at a time: a second would build its state from an old
    // state that is already being torn down.
    if (m_running)
        return QtFuture::makeReadyFuture();
    started();
    auto run = std::make_shared<Switch>();
    run->old = &m_holder.current();
    run->target = target;
    run->settingsShown = run->old->navigation().showSettings();
    run->promise = startedPromise();
    m_current = run->promise->future();
    // Started from the event loop, never inside the request that asked for
    // it: the requester still has its own steps to take on the old state.
    QMetaObject::invokeMethod(this, [this, run] { prepareSwitch(run); }, Qt::QueuedConnection);
    return m_current;
}

void AccountSwitchRunner::prepareSwitch(const std::shared_ptr<Switch> &run)
{
    if (!run->old) {
        finishSwitch(run);
        return;
    }
    run->old->accountSwitching().prepareForAccountSwitch().then(
        Continuation::host(), Continuation::guarded(this, [this, run](bool prepared) {
            // A refusal was reported by the old state, which also withdrew the request.
            if (!prepared || !run->old) {
                finishSwitch(run);
                return;
            }
            buildSwitchedState(run);
        }));
}

void AccountSwitchRunner::buildSwitchedState(const std::shared_ptr<Switch> &run)
{
    AppState &old = *run->old;
    try {
        if (MailAccountRegistry *registry = old.accountRegistry())
            registry->setActive(run->target);
    } catch (const std::exception &error) {
        failSwitch(run, describe(error));
        return;
    }
    // An interrupted registration change of the old account is finished by
    // the old state below, not recovered by the new one.
    const bool recover = !old.accountSwitching().pendingGraphRegistrationTransition.has_value();
    run->next = m_factory(run->target, recover);
    if (const std::optional<QString> &problem = run->next->accountInitializationError()) {
        const QString description = kInstallationFailedPrefix + *problem;
        run->next.reset();
        failSwitch(run, description);
        return;
    }
    run->next->navigation().showSettings.set(run->settingsShown);
    run->next->collaborationSession().teamInviteDisclosures.set(old.collaborationSession().teamInviteDisclosures());

    old.accountSwitching()
        .finishSuccessfulAccountSwitchCredentialCleanup()
        .then(Continuation::host(), Continuation::guarded(this, [this, run](QFuture<void> done) {
                  try {
                      done.waitForFinished();
                  } catch (const std::exception &error) {
                      run->next.reset();
                      failSwitch(run, describe(error));
                      return;
                  }
                  installSwitchedState(run);
              }))
        .onCanceled(Continuation::host(), Continuation::guarded(this, [this, run] { installSwitchedState(run); }));
}

void AccountSwitchRunner::installSwitchedState(const std::shared_ptr<Switch> &run)
{
    if (run->old)
        run->old->sessionServices().dismissQuickCapturePanel();
    if (prepareNewState)
        prepareNewState(*run->next);
    run->next->keyboardSettings().applyGlobalCaptureHotKeys();
    // The old state's note queues finish their writes before it goes.
    QFuture<void> retired = run->old ? run->old->sessionServices().flushNotePersistence() : QtFuture::makeReadyFuture();
    const auto install = [this, run] {
        m_holder.replace(std::move(run->next));
        finishSwitch(run);
    };
    retired.then(Continuation::host(), Continuation::guarded(this, [install](QFuture<void>) { install(); }))
        .onCanceled(Continuation::host(), Continuation::guarded(this, [install] { install(); }));
}

void AccountSwitchRunner::failSwitch(const std::shared_ptr<Switch> &run, const QString &description)
{
    if (!run->old) {
        finishSwitch(run);
        return;
    }
    if (MailAccountRegistry *registry = run->old->accountRegistry()) {
        try {
            registry->setActive(run->old->accountProfileID());
        } catch (const std::exception &) {
            // The failure being reported matters more.
        }
    }
    run->old->navigation().showSettings.set(run->settingsShown);
    run->old->accountSwitching()
        .accountSwitchFailed(description)
        .then(Continuation::host(), Continuation::guarded(this, [this, run](QFuture<void>) { finishSwitch(run); }))
        .onCanceled(Continuation::host(), Continuation::guarded(this, [this, run] { finishSwitch(run); }));
}

void AccountSwitchRunner::finishSwitch(const std::shared_ptr<Switch> &run)
{
    ended();
    run->promise->finish();
}

QFuture<void> AccountSwitchRunner::deleteDemoAccount(const QUuid &demoID)
{
    if (m_running)
        return QtFuture::makeReadyFuture();
    started();
    Promise promise = startedPromise();
    m_current = promise->future();
    const auto finish = [this, promise] {
        ended();
        promise->finish();
    };

    QPointer<AppState> old(&m_holder.current());
    const bool inUse = demoID == old->accountProfileID();
    const bool settingsShown = old->navigation().showSettings();

    const auto remove = [this, old, demoID, inUse, settingsShown, finish] {
        if (!old) {
            finish();
            return;
        }
        MailAccountRegistry *registry = old->accountRegistry();
        std::optional<MailAccountRemoval> removal;
        try {
            if (!registry)
                throw std::runtime_error("no account registry");
            removal = registry->removeBundledDemoAccount(demoID);
        } catch (const std::exception &error) {
            old->navigation().showSettings.set(settingsShown);
            old->accountSwitching().demoAccountDeletionFailed(describe(error), inUse);
            finish();
            return;
        }
        const QString disclosureKey = MailAccountNames::lowerCaseID(demoID);
        const auto withoutDemo = [disclosureKey](QMap<QString, TeamInviteDisclosure> disclosures) {
            disclosures.remove(disclosureKey);
            return disclosures;
        };

        // Deletes the files off the main thread, then reports on `receiving`.
        const auto deleteFiles = [this, removal, finish](QPointer<AppState> receiving) {
            QtConcurrent::run(QThreadPool::globalInstance(),
                              [removal]() -> std::optional<QString> {
                                  try {
                                      removal->deleteLocalData();
                                      return std::nullopt;
                                  } catch (const std::exception &error) {
                                      return describe(error);
                                  }
                              })
                .then(Continuation::host(),
                      Continuation::guarded(this, [receiving, finish](const std::optional<QString> &warning) {
                          if (receiving)
                              receiving->accountSwitching().demoAccountDeletionFinished(warning);
                          finish();
                      }));
        };

        if (!inUse) {
            old->collaborationSession().teamInviteDisclosures.set(
                withoutDemo(old->collaborationSession().teamInviteDisclosures()));
            deleteFiles(old);
            return;
        }
        const auto replace = [this, old, removal, settingsShown, withoutDemo, deleteFiles, finish] {
            if (!old) {
                finish();
                return;
            }
            old->accountStore().adopt(nullptr);
            std::unique_ptr<AppState> next = m_factory(removal->nextActiveProfileID, true);
            next->navigation().showSettings.set(settingsShown);
            next->collaborationSession().teamInviteDisclosures.set(
                withoutDemo(old->collaborationSession().teamInviteDisclosures()));
            next->accountSession().accountSwitchInProgress.set(true);
            old->sessionServices().dismissQuickCapturePanel();
            if (prepareNewState)
                prepareNewState(*next);
            next->keyboardSettings().applyGlobalCaptureHotKeys();
            QPointer<AppState> receiving(next.get());
            m_holder.replace(std::move(next));
            deleteFiles(receiving);
        };
        old->sessionServices()
            .flushNotePersistence()
            .then(Continuation::host(), Continuation::guarded(this, [replace](QFuture<void>) { replace(); }))
            .onCanceled(Continuation::host(), Continuation::guarded(this, [replace] { replace(); }));
    };

    QMetaObject::invokeMethod(
        this,
        [this, old, inUse, remove, finish] {
            if (!old) {
                finish();
                return;
            }
            if (!inUse) {
                remove();
                return;
            }
            old->accountSwitching().prepareForAccountSwitch().then(
                Continuation::host(), Continuation::guarded(this, [old, remove, finish](bool ok) {
                    if (!old) {
                        finish();
                        return;
                    }
                    if (!ok) {
                        old->accountSession().accountSwitchInProgress.set(false);
                        old->accountSession().requestedDemoAccountDeletionID.set(std::nullopt);
                        old->keyboardSettings().applyGlobalCaptureHotKeys();
                        finish();
                        return;
                    }
                    remove();
                }));
        },
        Qt::QueuedConnection);
    return m_current;
}
