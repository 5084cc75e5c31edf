#pragma once

#include "platform/GuardedContinuation.h"
#include "secrets/CredentialStorageMode.h"
#include "secrets/SecretReadOutcome.h"
#include "secrets/SecretSnapshot.h"
#include "state/AccountSessionBoundary.h"
#include "state/ObservableProperty.h"
#include "state/SecretWriteKind.h"
#include "state/StoredOptionalSecret.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>

class AppState;
class CredentialStorage;

// What links the account's secrets held in memory (the mailbox password, the
// language-model key, the calendar feed list, the collaboration token) to the
// secret store: the account keys, the flags saying a secret could not be read
// or written, the guard that keeps loaded values from being written straight
// back, the in-memory snapshot a direct vault setup writes, and the re-reads.
//
// A store that cannot be read is reported (credentialsLocked,
// optionalSecretsUnavailable) and never taken for an empty one: the property
// that would have received the secret keeps its value.
//
// Secret-store calls block (D-Bus, file system), so the state makes them on
// one worker of its own, in call order, and applies each result on the main
// thread while the account session is still current.
class CredentialState : public QObject
{
    Q_OBJECT
public:
    explicit CredentialState(AppState &state);
    ~CredentialState() override;

    // The mailbox password exists but cannot be read now.
    ObservableProperty<bool> credentialsLocked{false};
    // At least one optional secret could not be read.
    ObservableProperty<bool> optionalSecretsUnavailable{false};

    // Set only while values read from the store are assigned; the change
    // handlers of secret properties then write nothing.
    bool isLoadingStoredSecrets = false;
    // Secrets whose last write failed; while one is listed an ordinary change
    // of store is refused (it would carry the old value over).
    QSet<SecretWriteKind> failedSecretWrites;

    // "profile:" and the lower-case account id: the mailbox password's item.
    QString mailCredentialAccount() const;
    // The store named in status sentences: "the system keyring" or "the
    // Quorvex Lab data folder", after the state's storage mode.
    QString storagePlace() const;

    // Assigns values read from the store: handlers skip writing them back.
    template<typename Assign>
    void assignLoaded(Assign &&assign)
    {
        const bool wasLoading = std::exchange(isLoadingStoredSecrets, true);
        std::forward<Assign>(assign)();
        isLoadingStoredSecrets = wasLoading;
    }

    // Runs blocking secret-store work on the state's secret worker after the
    // work queued before it, then `apply` on the main thread, only while the
    // account session is current. `work` must not throw and must capture
    // values, never the state.
    template<typename Result>
    void runSecretWork(std::function<Result()> work, std::function<void(const Result &)> apply)
    {
        ++m_pendingSecretWork;
        QtConcurrent::run(&m_secretWorker, std::move(work))
            .then(Continuation::host(), Continuation::guarded(this, [this, session = sessionStamp(), apply = std::move(apply)](const Result &result) {
                --m_pendingSecretWork;
                if (isSessionCurrent(session))
                    apply(result);
            }));
    }

    // Writes a non-empty value, or deletes the item for an empty one, in the
    // store in force; `done` gets the outcome on the main thread. Without a
    // secret store (tests that touch none) nothing is written or reported.
    void writeSecret(const QString &account, const QString &value, std::function<void(bool succeeded)> done);
    // The bookkeeping of one write: success clears the kind; failure lists it
    // and shows `failureSentence` as a failed status.
    void recordSecretWrite(SecretWriteKind kind, bool succeeded, const QString &failureSentence);
    // Secret work started and not yet applied.
    int pendingSecretWork() const { return m_pendingSecretWork; }

    // Registers an optional secret of a sibling feature (call from restore()).
    void addOptionalSecret(StoredOptionalSecret &secret);

    // Whether a registered optional secret of this kind holds a value in
    // memory (a value that cannot be encoded counts as held).
    bool holdsOptionalSecret(SecretWriteKind kind) const;

    // The secrets held in memory as a snapshot of the current namespace: the
    // mailbox password (the override when given) when a user name is set, the
    // language-model key and the registered optional secrets that are not
    // empty. Throws when a value cannot be encoded.
    SecretSnapshot inMemoryCredentialSnapshot(const std::optional<QString> &passwordOverride = std::nullopt) const;

    // Reads the optional secrets again from the store in force, assigns them
    // as loaded values and recomputes optionalSecretsUnavailable. Nothing for
    // a demo account.
    void retryOptionalStoredSecrets();
    // Re-reads every secret of the account from the store in force: the
    // mailbox password (Exchange accounts only), the language-model key, the
    // calendar feeds and the collaboration token (saving a joined lab's
    // unsaved token instead of reading it). Recomputes credentialsLocked and
    // optionalSecretsUnavailable as a whole from these reads; with every
    // optional secret readable, a configured lab starts its sync. Unless the
    // password is locked: a missing password opens the settings, otherwise
    // `startSync` asks for a synchronisation. Nothing without a user name or
    // for a demo account. The future finishes once the results are applied.
    QFuture<void> retryKeychainPassword(bool startSync);

    // ==== Commits of typed secrets ====

    // The password the user typed: saved (deleted when empty) under the
    // mailbox's item first, and only then put in effect. A failed write keeps
    // the previous password in memory and in the store and says so in the
    // status line. True when the password is in effect. A demo account only
    // takes it in memory.
    QFuture<bool> commitMailPassword(const QString &password);

    // A joined lab's token that could not be saved: saves it again. True when
    // a token is in effect and saved (also when nothing was pending and a
    // token is held); reports in the collaboration status line.
    QFuture<bool> retryTeamTokenPersistence();
    // Asked before the application quits: none when quitting may go ahead;
    // otherwise (a joined lab's token still cannot be saved) the sentence
    // refusing the quit, with the collaboration settings opened.
    QFuture<std::optional<QString>> teamAccessTerminationFailure();

    // ==== Where secrets are kept ====

    // Moves every secret of the installation to the other store (or, with
    // `withoutReadingKeychain`, fills a new vault from what memory holds, the
    // password replaced by `setupPassword` when given). True when the state
    // now uses `target`; a failure is reported in the status line.
    QFuture<bool> changeCredentialStorageMode(CredentialStorageMode target, bool withoutReadingKeychain,
                                              const std::optional<QString> &setupPassword = std::nullopt);
    // The first-run choice of where secrets are kept: unless the chosen mode
    // is in force it is changed first; once it is, every secret is read
    // again, the choice is recorded for the installation and the question
    // ends. A failed change leaves the question pending.
    QFuture<void> completeCredentialStorageDisclosure(CredentialStorageMode mode, bool withoutReadingKeychain);

    // The bookkeeping of saving a joined lab's token: success ends the
    // invitation's pending mark, reports the lab as connected and starts its
    // sync; failure lists the token and says so. Returns `saved`.
    bool recordTeamTokenPersistence(bool saved);
    // The token of a joined lab is gone from memory before it was saved.
    void reportTeamTokenLost();

    // Sentences of these operations.
    static const QString usernameRequiredMessage;
    static const QString teamTokenLostMessage;
    static const QString teamTokenUnsavedMessage;
    static const QString teamAccessTerminationMessage;

    // Whether onboarding may offer to keep secrets in the data folder without
    // ever reading the keyring: only while no mail was imported and no other
    // real account has a user name.
    bool canInitializeAppDataWithoutKeychain() const;

signals:
    // A re-read found every optional secret readable.
    void optionalSecretsReloaded();
    // retryKeychainPassword(startSync: true) finished reading.
    void synchronisationRequested();

private:
    // Every optional secret could be read again: tells the observers and
    // starts the collaboration sync of a configured lab.
    void optionalSecretsReadable();
    // Every optional secret in the order they are re-read: the language-model
    // key first, then the secrets of the other features as they registered.
    QList<StoredOptionalSecret *> optionalSecrets();
    static QList<StoredOptionalSecret::Read> prepareReads(const QList<StoredOptionalSecret *> &secrets);
    AccountSessionBoundary sessionStamp() const;
    bool isSessionCurrent(const AccountSessionBoundary &stamp) const;

    AppState &m_state;
    QThreadPool m_secretWorker;
    int m_pendingSecretWork = 0;
    QList<StoredOptionalSecret *> m_optionalSecrets;
};
