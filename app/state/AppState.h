#pragma once

#include "state/AccountSessionBoundary.h"
#include "state/AppStateBinding.h"
#include "state/LocalMutationQueue.h"
#include "state/ObservableProperty.h"

#include <QObject>

#include <memory>

// The observable state of the open account: the composition root every view
// and feature reaches the account through. One instance per account session,
// on the main thread; an account switch builds a new one.
//
// Each feature keeps its properties and operations in a feature state class
// of its own (NavigationState, CalendarSettingsState, ...) that AppState owns
// and hands out by reference. A feature class:
//  - is constructed with the AppState, and may reach sibling features through
//    it once construction has finished (change handlers only run later);
//  - declares its properties as public ObservableProperty members, installs
//    their change handlers in its constructor (persistence through
//    StatePersistence::persist or a handler of its own), and reads its stored
//    values in restore(), which stores them silently (restore()) or through
//    the setter where the restored value must be written back;
//  - starts asynchronous work with the session stamp it captured
//    (accountSessionBoundary()) and applies results only while
//    isCurrentSession() still holds.
// Adding a feature: create its class in the feature's area, add a member and
// accessor in the "Features" block below, construct it and call its restore()
// in AppState.cpp in the order the groups are read.
class AppState : public QObject
{
    Q_OBJECT
public:
    explicit AppState(AppStateBinding binding, QObject *parent = nullptr);
    ~AppState() override;

    // ==== Identity (fixed for the life of the state) ====
    UserDefaults &accountDefaults() { return m_binding.accountDefaults; }
    UserDefaults &sharedDefaults() { return m_binding.sharedDefaults; }
    UserDefaults &standardDefaults() { return m_binding.standardDefaults; }
    QUuid accountProfileID() const { return m_binding.accountProfileID; }
    const std::optional<QString> &accountInitializationError() const { return m_binding.accountInitializationError; }
    bool isStandaloneDemoMode() const { return m_binding.isStandaloneDemoMode; }
    bool isDemo() const { return m_binding.isDemo; }
    Clock &clock() const { return *m_binding.clock; }
    std::shared_ptr<Clock> sharedClock() const { return m_binding.clock; }
    // Null only in tests that touch no secret.
    CredentialStorage *credentialStorage() const { return m_binding.credentialStorage; }

    // ==== Session ====
    const AccountSessionBoundary &accountSessionBoundary() const { return m_sessionBoundary; }
    // True while `captured` is this state's session and it is still active.
    bool isCurrentSession(const AccountSessionBoundary &captured) const
    {
        return m_sessionBoundary.isActive && captured.id == m_sessionBoundary.id;
    }
    // Ends the session for good: work that captured it applies nothing more.
    void invalidateAccountSession();

    ObservableProperty<CredentialStorageMode> credentialStorageMode;
    ObservableProperty<bool> requiresCredentialStorageDisclosure{false};

    LocalMutationQueue &localMutationQueue() { return *m_localMutationQueue; }

    // ==== Features ====

signals:
    // The session was invalidated (account switch being prepared).
    void accountSessionEnded();

private:
    AppStateBinding m_binding;
    AccountSessionBoundary m_sessionBoundary;
    LocalMutationQueue *m_localMutationQueue;

    // ==== Feature members ====
};
