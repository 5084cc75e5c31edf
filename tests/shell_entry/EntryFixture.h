#pragma once

// A registry with two registered accounts (Ada's, open, and Grace's), the
// test keyring, recorded session services and an application-side state
// factory like the running application's, for the tests of the window, the
// account switch and the link handlers.

#include "../state/AccountStateFixture.h"
#include "../state/RecordingSessionServices.h"

#include "shell/core/AccountSwitchRunner.h"
#include "shell/core/AppStateHolder.h"

#include <QHash>

class EntryTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        sessionServices = services;
        ada = profile;
        grace = addAccount(QStringLiteral("grace@example.org"));
    }

    // What the application builds a state with: the registry's active
    // account, or `accountID` made active first. A set `initializationError`
    // makes the next state carry it (an account that cannot be opened).
    std::unique_ptr<AppState> buildState(const std::optional<QUuid> &accountID, bool recover)
    {
        ++statesBuilt;
        lastRecover = recover;
        if (accountID)
            registry->setActive(*accountID);
        const MailAccountProfile chosen = *registry->activeProfile();
        AppStateBinding binding(registry->preferences(chosen), sharedSuite(), standardSuite(), chosen.id);
        binding.accountPaths = registry->paths(chosen);
        binding.credentialStorageMode = storage->mode(false);
        binding.credentialStorage = storage.get();
        binding.accountRegistry = registry.get();
        binding.clock = clock;
        binding.delayScheduler = scheduler;
        binding.languageModels = models;
        binding.localModelRuntime = localModels;
        binding.mailTransports = transports;
        binding.graphSignIn = browserSignIn ? browserSignIn : graphSignIn;
        binding.sessionServices = sessionServices;
        binding.accountInitializationError = std::exchange(initializationError, std::nullopt);
        return std::make_unique<AppState>(std::move(binding));
    }

    AccountSwitchRunner::StateFactory factory()
    {
        return [this](const std::optional<QUuid> &id, bool recover) { return buildState(id, recover); };
    }

    static void settle()
    {
        drainBackgroundWork();
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::shared_ptr<RecordingSessionServices> services = std::make_shared<RecordingSessionServices>();
    // When set, the states sign in to Microsoft 365 with it instead of the fake.
    std::shared_ptr<GraphSignIn> browserSignIn;
    MailAccountProfile ada;
    MailAccountProfile grace;
    std::optional<QString> initializationError;
    int statesBuilt = 0;
    bool lastRecover = false;
};
