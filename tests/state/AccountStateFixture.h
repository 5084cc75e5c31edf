#pragma once

// Shared by the tests of the account, credential and assistant state groups:
// a state bound to a registered account of a temporary registry, the real
// keyring of the test session under services of its own (with failures on
// demand), and fakes of the language-model endpoint and local model runtime.

#include "../accounts/RegistrationClientIDs.h"
#include "../secrets/SecretTestSupport.h"

#include "EventLoop.h"
#include "FakeMailTransports.h"
#include "FakeClock.h"
#include "ManualDelayScheduler.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include "accounts/MailAccountRegistry.h"
#include "accounts/MailTransport.h"
#include "ai/AIError.h"
#include "ai/LanguageModelService.h"
#include "ai/LocalModelRuntime.h"
#include "secrets/CredentialStorage.h"
#include "state/AppState.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

// Delivers the main thread's events until `done` holds. Blocks while no
// event is due (a worker's result arrives as one) instead of sleeping; the
// watchdog only ends a wait for a result that never comes.
inline bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds watchdog = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(watchdog);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(watchdog);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits as waitFor does until `future` has finished (a failure when the
// watchdog ends the wait) and returns its result.
template<typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
    if constexpr (std::is_void_v<T>)
        return;
    else
        return future.result();
}

// As await for work without a result, with a fatal failure when the watchdog
// ends the wait.
inline void awaitOrFail(QFuture<void> future)
{
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
}

// Lets every piece of background work started so far run to its end and
// delivers what it hands to the main thread, including the work that those
// continuations start in turn.
inline void drainBackgroundWork()
{
    for (int round = 0; round < 20; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A language-model endpoint in memory. Requests are answered by the
// functions below (by default "OK", one 3-component vector per text, a
// two-line summary) and recorded. With `holdRequests` set, each request waits
// until the test calls release(), so the test can change settings meanwhile.
class FakeLanguageModelService final : public LanguageModelService
{
public:
    std::function<QString(const AIClient &)> chatReply = [](const AIClient &) { return QStringLiteral("OK"); };
    std::function<QList<EmbeddingVector>(const QStringList &)> embedReply = [](const QStringList &texts) {
        return QList<EmbeddingVector>(texts.size(), EmbeddingVector{0.6f, 0.8f, 0.0f});
    };
    std::function<QString(const QString &body)> summaryReply = [](const QString &) {
        return QStringLiteral("- First point\n- Second point");
    };
    std::atomic<bool> holdRequests{false};

    QString chatCompletion(const AIClient &client, const QString &system, const QString &user) override
    {
        record(QStringLiteral("chat %1 | %2 | %3").arg(client.model, system, user), client);
        waitIfHeld();
        return chatReply(client);
    }
    QList<EmbeddingVector> embed(const AIClient &client, const QStringList &texts, const QString &model) override
    {
        record(QStringLiteral("embed %1 | %2").arg(model, texts.join(u'|')), client);
        waitIfHeld();
        return embedReply(texts);
    }
    QString summarize(const AIClient &client, const QString &subject, const QString &from,
                      const QString &body) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_summaryBodies.append(body);
        }
        record(QStringLiteral("summarize %1 | %2").arg(subject, from), client);
        waitIfHeld();
        return summaryReply(body);
    }
    void resetRequestGovernor(const QString &host) override { record(QStringLiteral("reset %1").arg(host), {}); }

    // Lets one held request answer.
    void release() { m_gate.release(); }

    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QList<AIClient> clients() const
    {
        std::lock_guard lock(m_mutex);
        return m_clients;
    }
    QStringList summaryBodies() const
    {
        std::lock_guard lock(m_mutex);
        return m_summaryBodies;
    }
    int heldRequests() const { return m_held.load(); }

private:
    void record(const QString &call, const AIClient &client)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
        m_clients.append(client);
    }
    void waitIfHeld()
    {
        if (!holdRequests)
            return;
        ++m_held;
        // Wakes a test waiting for the request to arrive.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        m_gate.acquire();
        --m_held;
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
    QList<AIClient> m_clients;
    QStringList m_summaryBodies;
    QSemaphore m_gate;
    std::atomic<int> m_held{0};
};

// A catalogue of two chat models and one embedding model.
class FakeLocalModelRuntime final : public LocalModelRuntime
{
public:
    LocalModelDefinition recommended{QStringLiteral("chat-small"), QStringLiteral("Small chat"),
                                     LocalChatModelTier::small, QStringLiteral("rev-s"), QString(64, u'a'), 48};
    LocalModelDefinition untiered{QStringLiteral("chat-plain"), QStringLiteral("Plain Chat 2"), std::nullopt,
                                  QStringLiteral("rev-p"), QString(64, u'b'), 32};
    LocalModelDefinition embedding{QStringLiteral("embed-local"), QStringLiteral("Local embedding"), std::nullopt,
                                   QStringLiteral("rev-e"), QString(64, u'C'), 8};
    QSet<QString> installed;
    bool qualifies = true;
    int stops = 0;

    std::optional<LocalModelDefinition> chatModel(const QString &id) const override
    {
        for (const LocalModelDefinition &model : {recommended, untiered}) {
            if (model.id == id)
                return model;
        }
        return std::nullopt;
    }
    QString resolvedChatModelID(const QString &storedID) const override
    {
        return chatModel(storedID) ? storedID : recommended.id;
    }
    std::optional<LocalModelDefinition> recommendedEmbedding() const override { return embedding; }
    bool isInstalled(const QString &modelID) const override { return installed.contains(modelID); }
    bool machineQualifies(const LocalModelDefinition &) const override { return qualifies; }
    void stopRuntime() override { ++stops; }
};

// A mail transport that only fetches message details, each by a function of
// the test; every other operation fails.
class DetailOnlyMailTransport final : public MailTransport
{
public:
    std::function<EWSMessageDetail(const QString &)> detail;
    std::atomic<int> fetches{0};
    std::atomic<int> invalidations{0};

    EWSMessageDetail fetchMessageDetail(const QString &itemId) override
    {
        ++fetches;
        return detail(itemId);
    }
    void invalidate() override { ++invalidations; }

    EWSFolderInfo fetchInboxInfo() override { throw unsupported(); }
    QHash<QString, QString> fetchBodies(const QStringList &) override { throw unsupported(); }
    SyncFolderResult syncItems(const MailFolderRef &, const std::optional<QString> &, int) override
    {
        throw unsupported();
    }
    MailFolderEnumeration findMailFoldersForSync(int) override { throw unsupported(); }
    QHash<QString, ItemDetails> fetchDetails(const QStringList &) override { throw unsupported(); }
    QHash<QString, QString> fetchConversationIDs(const QStringList &) override { throw unsupported(); }
    QHash<QString, QList<EWSAttachmentInfo>> fetchAttachmentMetadata(const QStringList &) override
    {
        throw unsupported();
    }
    QByteArray fetchAttachmentData(const QString &) override { throw unsupported(); }
    void moveItems(const QStringList &, const MailFolderRef &) override { throw unsupported(); }
    MailItemIdentity setRead(const QString &, const QString &, bool) override { throw unsupported(); }
    EWSFolderInfo fetchFolderInfo(const QString &) override { throw unsupported(); }
    EWSFolder createFolder(const QString &, const std::optional<QString> &) override { throw unsupported(); }
    void deleteFolderToDeletedItems(const QString &) override { throw unsupported(); }
    void renameFolder(const QString &, const QString &) override { throw unsupported(); }
    MailItemIdentity createReplyDraft(const QString &, const QString &, const QString &, bool,
                                      const QStringList &) override
    {
        throw unsupported();
    }
    MailItemIdentity createMessageDraft(const QString &, const QString &, const QStringList &, const QStringList &,
                                        const QStringList &) override
    {
        throw unsupported();
    }
    void deleteDraft(const QString &, const QString &) override { throw unsupported(); }
    QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &, const QDateTime &, int) override
    {
        throw unsupported();
    }
    MailItemIdentity createCalendarEvent(const QString &, const QDateTime &, const QDateTime &, bool,
                                         const QString &, const std::optional<QString> &) override
    {
        throw unsupported();
    }
    MailItemIdentity updateCalendarEvent(const QString &, const QString &, const std::optional<QString> &,
                                         const std::optional<QString> &, const std::optional<CalendarEventTimes> &,
                                         const std::optional<QString> &) override
    {
        throw unsupported();
    }
    void deleteCalendarEvent(const QString &) override { throw unsupported(); }
    EWSMeetingInvite fetchMeetingInvite(const QString &) override { throw unsupported(); }
    void respondToMeetingRequest(const QString &, MeetingRSVP) override { throw unsupported(); }
    void removeCancelledMeeting(const QString &) override { throw unsupported(); }
    OutgoingServerDraft fetchOutgoingDraft(const QString &) override { throw unsupported(); }
    MailItemIdentity updateOutgoingDraft(const OutgoingServerDraft &, const OutgoingDraftUpdate &) override
    {
        throw unsupported();
    }
    MailItemIdentity stampReplyDraft(const QString &, const QString &, const QString &) override
    {
        throw unsupported();
    }
    void sendOutgoingDraft(const OutgoingServerDraft &) override { throw unsupported(); }
    std::optional<MailItemIdentity> findSentItem(const QString &) override { throw unsupported(); }

private:
    static std::runtime_error unsupported() { return std::runtime_error("not used by this test"); }
};

// The account "ada.lind@example.org" on an Exchange server, registered in a
// registry of its own, with the storage disclosure already answered.
class AccountStateTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        MailAccountRegistry::Configuration configuration{UserDefaults::atPath(path(QStringLiteral("registry.json"))),
                                                         QList<UserDefaults>{},
                                                         std::make_shared<PreferenceSuites>(path("suites")),
                                                         path(QStringLiteral("support")),
                                                         path(QStringLiteral("tmp"))};
        registry = std::make_unique<MailAccountRegistry>(configuration);
        registry->bootstrap(false);
        profile = registry->create(QUuid::createUuid(), QStringLiteral("ada.lind@example.org"),
                                   QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"),
                                   QStringLiteral("Exchange2013"), QStringLiteral("Basic"), false,
                                   MailTransportKind::ews, std::nullopt, true);

        storage = std::make_unique<CredentialStorage>(CredentialStorage::Configuration{
            UserDefaults::atPath(path(QStringLiteral("preferences.json"))),
            DiskSecretVault::atPath(path(QStringLiteral("Secrets/secrets-v1.json"))),
            Keychain(backend, uniqueServices())});
        storage->preferences().setInteger(CredentialStorage::disclosureVersionKey, 1);
        storage->mode(false);
    }

    void TearDown() override
    {
        backend->setScript({});
        QSet<SecretItemID> all;
        try {
            for (const auto &item : storage->keychain().snapshot().items)
                all.insert(item.first);
            storage->keychain().removeSnapshotItems(all);
        } catch (const std::exception &) {
        }
    }

    UserDefaults accountSuite() { return registry->preferences(profile); }
    UserDefaults sharedSuite() const { return UserDefaults::atPath(path(QStringLiteral("shared.json"))); }
    UserDefaults standardSuite() const { return UserDefaults::atPath(path(QStringLiteral("standard.json"))); }

    std::unique_ptr<AppState> makeState(bool demo = false)
    {
        AppStateBinding binding(accountSuite(), demo ? accountSuite() : sharedSuite(), standardSuite(), profile.id);
        binding.accountPaths = registry->paths(profile);
        binding.isDemo = demo;
        binding.credentialStorageMode = storage->mode(demo);
        binding.credentialStorage = storage.get();
        binding.accountRegistry = registry.get();
        binding.clock = clock;
        binding.delayScheduler = scheduler;
        binding.languageModels = models;
        binding.localModelRuntime = localModels;
        binding.mailTransports = transports;
        binding.graphSignIn = graphSignIn;
        binding.sessionServices = sessionServices;
        return std::make_unique<AppState>(std::move(binding));
    }

    // Another registered account with a user name.
    MailAccountProfile addAccount(const QString &username)
    {
        return registry->create(QUuid::createUuid(), username, QStringLiteral("https://other.example.org"),
                                QStringLiteral("Exchange2013"), QStringLiteral("Basic"), false,
                                MailTransportKind::ews, std::nullopt, false);
    }

    // Waits (without real time) until every secret read or write the state
    // started has been applied.
    static void settleSecrets(AppState &state)
    {
        ASSERT_TRUE(waitFor([&] { return state.credentials().pendingSecretWork() == 0; }));
    }

    // Makes every keyring call of `operation` ("lookup", "store", "remove")
    // fail; the keyring then answers as a locked or broken one would.
    void failKeyring(const QString &operation)
    {
        backend->setScript([operation](const ScriptedSecretServiceBackend::Call &call,
                                       int) -> std::optional<SecretServiceBackend::Status> {
            if (call.operation == operation)
                return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
            return std::nullopt;
        });
    }

    SecretReadOutcome storedSecret(const QString &account) { return storage->readPassword(account); }

    std::shared_ptr<ScriptedSecretServiceBackend> backend = std::make_shared<ScriptedSecretServiceBackend>();
    std::unique_ptr<CredentialStorage> storage;
    std::unique_ptr<MailAccountRegistry> registry;
    MailAccountProfile profile;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> scheduler = std::make_shared<ManualDelayScheduler>(clock);
    std::shared_ptr<FakeLanguageModelService> models = std::make_shared<FakeLanguageModelService>();
    std::shared_ptr<FakeLocalModelRuntime> localModels = std::make_shared<FakeLocalModelRuntime>();
    std::shared_ptr<FakeMailTransportFactory> transports = std::make_shared<FakeMailTransportFactory>();
    std::shared_ptr<FakeGraphSignIn> graphSignIn = std::make_shared<FakeGraphSignIn>();
    std::shared_ptr<AccountSessionServices> sessionServices = AccountSessionServices::none();
};
