#include "state/AccountAdditions.h"

#include "accounts/AccountsLogging.h"
#include "accounts/MailAccountRegistry.h"
#include "addons/AddonOperations.h"
#include "domain/Localized.h"
#include "graph/GraphOAuth.h"
#include "graph/GraphSignIn.h"
#include "graph/GraphTokenStore.h"
#include "platform/GuardedContinuation.h"
#include "secrets/CredentialStorage.h"
#include "state/AccountActivity.h"
#include "state/AppState.h"
#include "state/MailConnectionTest.h"
#include "state/ServerAddressRules.h"
#include "store/FileSystemError.h"
#include "platform/WorkerFailure.h"

#include <QtConcurrent/QtConcurrentRun>

const QString AccountAdditions::busyMessage = QStringLiteral("Wait for the current account activity to finish first.");
const QString AccountAdditions::standaloneRestoreMessage
    = QStringLiteral("Saved accounts cannot be changed in standalone Demo Mode.");
const QString AccountAdditions::standaloneAddMessage = QStringLiteral("Accounts cannot be added in Demo Mode.");

namespace {

using Outcome = GraphSignInOutcome;

const QString kSyncRunning = QStringLiteral("Wait for the current sync to finish first.");
const QString kBusyAfter = QStringLiteral("Wait for the current account activity to finish, then try again.");
const QString kInvalidClientID
    = QStringLiteral("Enter a valid Microsoft Entra Application (client) ID before signing in.");
const QString kDetailsChanged
    = QStringLiteral("The tested account details changed before they could be saved. Test the connection again.");
const QString kGraphExchangeVersion = QStringLiteral("Exchange2013_SP1");
const QString kGraphAuthMode = QStringLiteral("Automatic");

// The sentence of a failed account step.
QString describe(std::exception_ptr failure)
{
    failure = WorkerFailure::unwrapped(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError &error) {
        return error.localizedDescription();
    } catch (...) {
        return MailConnectionTest::describe(std::current_exception());
    }
}

bool isCancellation(std::exception_ptr failure)
{
    failure = WorkerFailure::unwrapped(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const GraphOAuth::AuthError &error) {
        return error.kind() == GraphOAuth::AuthError::Kind::signInCancelled;
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

Outcome outcomeOf(std::exception_ptr failure)
{
    return isCancellation(failure) ? Outcome::cancelled() : Outcome::failed(describe(failure));
}

QFuture<Outcome> ready(Outcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

QFuture<std::optional<QString>> readyMessage(const std::optional<QString> &message)
{
    return QtFuture::makeReadyFuture(message);
}

bool cancelled(const std::shared_ptr<CancellationToken> &cancel)
{
    return cancel && cancel->isCancelled();
}

// The registry must be open in normal mode to take a new account.
void requireProductionRegistry(const MailAccountRegistry *registry)
{
    if (!registry || !registry->bootstrapMode())
        throw MailAccountRegistryError::notBootstrapped();
    if (*registry->bootstrapMode() == MailAccountRegistry::BootstrapMode::demo)
        throw MailAccountRegistryError::demoIsReadOnly();
}

// The saved list as it would be with `candidate` added, checked by the
// registry's own rules. The active account stays active; a registry without
// one would take the candidate.
void dryRun(const MailAccountRegistry &registry, const MailAccountProfile &candidate)
{
    PersistedRegistry record;
    record.profiles = registry.profiles();
    record.profiles.append(candidate);
    record.activeProfileID = registry.activeProfile() ? registry.activeProfile()->id : candidate.id;
    MailAccountRegistry::validateProductionState(record);
}

void requireUnusedUsername(const MailAccountRegistry &registry, const QString &username)
{
    const QString normalized = MailAccountNames::normalizedUsername(username);
    if (normalized.isEmpty())
        return; // the registry's own rules decide on an empty name
    for (const MailAccountProfile &existing : registry.profiles()) {
        if (MailAccountNames::normalizedUsername(existing.username) == normalized)
            throw MailAccountRegistryError::duplicateUsername(username);
    }
}

struct SecretWrite
{
    bool stored = false;
    bool removed = false; // only tried when not stored
};

} // namespace

// What one Microsoft 365 addition carries from step to step.
struct GraphAddition
{
    QString clientID; // validated
    std::shared_ptr<CancellationToken> cancel;
    bool firstConversionAnswer = false;
    GraphOAuth::TokenResponse tokens;
    QString address;
    MailAccountProfile candidate;
    bool convertsPlaceholder = false;
    std::shared_ptr<GraphTokenStore> tokenStore;
};

AccountAdditions::AccountAdditions(AppState &state)
    : m_state(state)
{
}

AccountAdditions::~AccountAdditions() = default;

bool AccountAdditions::isBusy() const
{
    return AccountActivity::isUnderWay(m_state);
}

std::optional<QString> AccountAdditions::restoreBundledDemoAccount()
{
    if (m_state.isStandaloneDemoMode())
        return localized(standaloneRestoreMessage);
    if (isBusy())
        return localized(busyMessage);
    MailAccountRegistry *registry = m_state.accountRegistry();
    MailAccountProfile demo;
    try {
        if (!registry)
            throw MailAccountRegistryError::notBootstrapped();
        demo = registry->createBundledDemoAccount(false);
    } catch (...) {
        return describe(std::current_exception());
    }
    m_state.accountSwitching().requestAccountSwitch(demo.id);
    return std::nullopt;
}

MailAccountProfile AccountAdditions::exchangeCandidate(const QUuid &id, const QString &username,
                                                       const QString &serverURL,
                                                       const AdditionalAccountDraft &options) const
{
    const MailAccountRegistry *registry = m_state.accountRegistry();
    requireProductionRegistry(registry);
    if (registry->profile(id))
        throw MailAccountRegistryError::duplicateProfileID(id);
    requireUnusedUsername(*registry, username);

    MailAccountProfile candidate;
    candidate.id = id;
    candidate.username = username;
    candidate.serverURL = serverURL;
    candidate.exchangeVersion = options.exchangeVersion;
    candidate.authMode = options.authMode;
    candidate.acceptSelfSignedCertificates = options.acceptSelfSignedCertificates;
    candidate.storageLayout = MailAccountStorageLayout::isolated;
    dryRun(*registry, candidate);
    return candidate;
}

MailAccountProfile AccountAdditions::preflightAdditionalAccount(const AdditionalAccountDraft &draft,
                                                                const QUuid &candidateID) const
{
    return exchangeCandidate(candidateID, draft.username.trimmed(),
                             ServerAddressRules::normalizedEWSURL(draft.serverURL), draft);
}

QFuture<std::optional<QString>> AccountAdditions::addConnectedAccount(const MailAccountProfile &profile,
                                                                      const QString &password)
{
    if (m_state.isStandaloneDemoMode())
        return readyMessage(localized(standaloneAddMessage));
    if (isBusy())
        return readyMessage(localized(busyMessage));

    AdditionalAccountDraft options;
    options.exchangeVersion = profile.exchangeVersion;
    options.authMode = profile.authMode;
    options.acceptSelfSignedCertificates = profile.acceptSelfSignedCertificates;
    MailAccountProfile candidate;
    try {
        // The profile as tested, without trimming or normalising again.
        candidate = exchangeCandidate(profile.id, profile.username, profile.serverURL, options);
    } catch (...) {
        return readyMessage(describe(std::current_exception()));
    }
    if (!(candidate == profile))
        return readyMessage(localized(kDetailsChanged));

    // Storing the password blocks on the secret store; the account mutation
    // keeps switches, restores and resets out until the account exists.
    if (!m_state.addonOperations().beginAccountMutation(MailAccountNames::lowerCaseID(m_state.accountProfileID())))
        return readyMessage(localized(kBusyAfter));
    MailAccountRegistry *registry = m_state.accountRegistry();
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    try {
        registry->beginAccountCredentialCreation(candidate, mode);
    } catch (...) {
        m_state.addonOperations().endAccountMutation();
        return readyMessage(describe(std::current_exception()));
    }

    CredentialStorage *storage = m_state.credentialStorage();
    const QString account = candidate.keychainAccount();
    auto clearEntry = [registry, id = candidate.id] {
        try {
            registry->clearAccountCredentialCreation(id);
        } catch (const std::exception &error) {
            // The entry then describes a profile the next launch finds.
            qCWarning(lcAccounts) << "could not clear a credential-creation entry:" << error.what();
        }
    };

    return QtConcurrent::run([storage, account, password, mode] {
               SecretWrite write;
               write.stored = storage && storage->setPassword(password, account, mode);
               if (!write.stored)
                   write.removed = storage && storage->deletePassword(account, mode);
               return write;
           })
        .then(Continuation::host(),
              Continuation::guarded(this, [this, registry, candidate, storage, account, mode,
                                           clearEntry](SecretWrite write) -> QFuture<std::optional<QString>> {
                  const QString place = m_state.credentials().storagePlace();
                  if (!write.stored) {
                      m_state.addonOperations().endAccountMutation();
                      if (write.removed) {
                          clearEntry();
                          return readyMessage(localizedFormat(
                              QStringLiteral("Could not save the password in %@. The account was not added."), {place}));
                      }
                      return readyMessage(localizedFormat(
                          QStringLiteral("Could not save or remove the uncommitted password in %@."), {place}));
                  }
                  try {
                      registry->create(candidate.id, candidate.username, candidate.serverURL,
                                       candidate.exchangeVersion, candidate.authMode,
                                       candidate.acceptSelfSignedCertificates, std::nullopt, std::nullopt, false);
                  } catch (...) {
                      const QString description = describe(std::current_exception());
                      return QtConcurrent::run([storage, account, mode] {
                                 return storage && storage->deletePassword(account, mode);
                             })
                          .then(Continuation::host(),
                                Continuation::guarded(this, [this, description, clearEntry](bool removed) {
                                    m_state.addonOperations().endAccountMutation();
                                    if (removed) {
                                        clearEntry();
                                        return std::optional<QString>(description);
                                    }
                                    return std::optional<QString>(
                                        description + QLatin1Char(' ')
                                        + localizedFormat(QStringLiteral("The uncommitted saved password could not be "
                                                                         "removed from %@."),
                                                          {m_state.credentials().storagePlace()}));
                                }));
                  }
                  clearEntry();
                  m_state.addonOperations().endAccountMutation();
                  m_state.accountSwitching().requestAccountSwitch(candidate.id);
                  return readyMessage(std::nullopt);
              }))
        .unwrap();
}

void AccountAdditions::clearCredentialCreation(const QUuid &id)
{
    try {
        if (MailAccountRegistry *registry = m_state.accountRegistry())
            registry->clearAccountCredentialCreation(id);
    } catch (const std::exception &error) {
        // A leftover entry is finished by the next launch's recovery.
        qCWarning(lcAccounts) << "could not clear a credential-creation entry:" << error.what();
    }
}

QFuture<GraphSignInOutcome> AccountAdditions::addGraphAccount(const QString &clientIDText,
                                                              std::shared_ptr<CancellationToken> cancel)
{
    if (m_state.isStandaloneDemoMode())
        return ready(Outcome::failed(localized(standaloneAddMessage)));
    if (m_state.mailSyncStatus().isSyncing())
        return ready(Outcome::failed(localized(kSyncRunning)));
    if (isBusy())
        return ready(Outcome::failed(localized(busyMessage)));
    const std::optional<QString> clientID = GraphOAuth::validatedClientID(clientIDText);
    if (!clientID)
        return ready(Outcome::failed(localized(kInvalidClientID)));

    auto addition = std::make_shared<GraphAddition>();
    addition->clientID = *clientID;
    addition->cancel = cancel;
    std::shared_ptr<GraphSignIn> signIn = m_state.graphSignIn();

    return m_state.graphReauthentication()
        .canConvertCurrentOnboardingProfileToGraph()
        .then(Continuation::host(),
              Continuation::guarded(this, [this, addition, signIn](QFuture<bool> firstAnswer) {
                  try {
                      addition->firstConversionAnswer = firstAnswer.result();
                  } catch (...) {
                      addition->firstConversionAnswer = false;
                  }
                  if (cancelled(addition->cancel))
                      return ready(Outcome::cancelled());
                  // The sign-in window may stay open for minutes: on a worker.
                  return QtConcurrent::run([signIn, addition] {
                             throwIfCancelled(addition->cancel.get());
                             GraphOAuth::TokenResponse tokens = signIn->signIn(addition->clientID, addition->cancel.get());
                             throwIfCancelled(addition->cancel.get());
                             const QString address = signIn->accountAddress(tokens.accessToken);
                             throwIfCancelled(addition->cancel.get());
                             return std::make_pair(tokens, address);
                         })
                      .then(Continuation::host(),
                            Continuation::guarded(this, [this, addition](
                                                            QFuture<std::pair<GraphOAuth::TokenResponse, QString>> done) {
                                try {
                                    std::tie(addition->tokens, addition->address) = done.result();
                                } catch (...) {
                                    return ready(outcomeOf(std::current_exception()));
                                }
                                return chooseGraphCandidate(addition);
                            }))
                      .unwrap();
              }))
        .unwrap();
}

MailAccountProfile AccountAdditions::newGraphCandidate(const GraphAddition &addition) const
{
    const MailAccountRegistry *registry = m_state.accountRegistry();
    requireProductionRegistry(registry);
    MailAccountProfile candidate;
    candidate.id = QUuid::createUuid();
    if (registry->profile(candidate.id))
        throw MailAccountRegistryError::duplicateProfileID(candidate.id);
    requireUnusedUsername(*registry, addition.address);
    const std::optional<QString> clientID = GraphOAuth::validatedClientID(addition.clientID);
    if (!clientID)
        throw MailAccountRegistryError::invalidRegistry(
            localized(QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID.")));
    candidate.username = addition.address;
    candidate.exchangeVersion = kGraphExchangeVersion;
    candidate.authMode = kGraphAuthMode;
    candidate.acceptSelfSignedCertificates = false;
    candidate.storageLayout = MailAccountStorageLayout::isolated;
    candidate.transport = MailTransportKind::graph;
    candidate.graphClientID = *clientID;
    dryRun(*registry, candidate);
    return candidate;
}

QFuture<GraphSignInOutcome> AccountAdditions::chooseGraphCandidate(std::shared_ptr<GraphAddition> addition)
{
    return m_state.graphReauthentication()
        .canConvertCurrentOnboardingProfileToGraph()
        .then(Continuation::host(), Continuation::guarded(this, [this, addition](QFuture<bool> secondAnswer) {
                  bool second = false;
                  try {
                      second = secondAnswer.result();
                  } catch (...) {
                  }
                  if (cancelled(addition->cancel))
                      return ready(Outcome::cancelled());
                  try {
                      // Both answers must agree: the state may have changed
                      // while the sign-in window was open.
                      addition->convertsPlaceholder = addition->firstConversionAnswer && second;
                      if (addition->convertsPlaceholder) {
                          MailAccountRegistry *registry = m_state.accountRegistry();
                          requireProductionRegistry(registry);
                          addition->candidate = registry->preflightGraphOnboardingConversion(
                              m_state.accountProfileID(), addition->address, addition->clientID, true);
                      } else {
                          addition->candidate = newGraphCandidate(*addition);
                      }
                  } catch (...) {
                      return ready(outcomeOf(std::current_exception()));
                  }
                  if (cancelled(addition->cancel))
                      return ready(Outcome::cancelled());
                  if (!m_state.addonOperations().beginAccountMutation(
                          MailAccountNames::lowerCaseID(m_state.accountProfileID())))
                      return ready(Outcome::failed(localized(kBusyAfter)));
                  // From here on every way out ends the account mutation once.
                  return storeGraphSignIn(addition).then(
                      Continuation::host(), Continuation::guarded(this, [this, addition](Outcome outcome) {
                          m_state.addonOperations().endAccountMutation();
                          // Requested once the mutation has ended: a switch
                          // is refused while one is counted.
                          if (outcome.kind == Outcome::Kind::signedIn)
                              m_state.accountSwitching().requestAccountSwitch(addition->candidate.id);
                          return outcome;
                      }));
              }))
        .unwrap();
}

QFuture<GraphSignInOutcome> AccountAdditions::storeGraphSignIn(std::shared_ptr<GraphAddition> addition)
{
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    try {
        m_state.accountRegistry()->beginAccountCredentialCreation(addition->candidate, mode);
    } catch (...) {
        return ready(outcomeOf(std::current_exception()));
    }
    addition->tokenStore = std::make_shared<GraphTokenStore>(addition->candidate.id, mode, addition->clientID,
                                                             m_state.credentialStorage(), m_state.sharedClock());
    std::shared_ptr<GraphTokenStore> store = addition->tokenStore;
    GraphOAuth::TokenResponse tokens = addition->tokens;
    return QtConcurrent::run([store, tokens] { return store->adopt(tokens); })
        .then(Continuation::host(), Continuation::guarded(this, [this, addition](QFuture<bool> done) {
                  bool adopted = false;
                  try {
                      adopted = done.result();
                  } catch (...) {
                  }
                  const QString place = m_state.credentials().storagePlace();
                  if (!adopted)
                      return signOutAndAnswer(
                          addition,
                          Outcome::failed(localizedFormat(
                              QStringLiteral("Could not save the Microsoft sign-in in %@. The account was not added."),
                              {place})),
                          localizedFormat(QStringLiteral("Could not save or remove the uncommitted Microsoft sign-in "
                                                         "in %@."),
                                          {place}));
                  if (cancelled(addition->cancel))
                      return signOutAndAnswer(addition, Outcome::cancelled(),
                                              localizedFormat(QStringLiteral("Setup was cancelled, but the uncommitted "
                                                                             "Microsoft sign-in could not be removed "
                                                                             "from %@."),
                                                              {place}));
                  if (m_state.mailSyncStatus().isSyncing() || m_state.accountSession().accountSwitchInProgress()
                      || !m_state.accountSessionBoundary().isActive)
                      return signOutAndAnswer(addition, Outcome::failed(localized(kBusyAfter)),
                                              localizedFormat(QStringLiteral("Account activity started before setup "
                                                                             "completed. The uncommitted Microsoft "
                                                                             "sign-in could not be removed from %@."),
                                                              {place}));
                  return commitGraphAccount(addition);
              }))
        .unwrap();
}

QFuture<GraphSignInOutcome> AccountAdditions::commitGraphAccount(std::shared_ptr<GraphAddition> addition)
{
    MailAccountRegistry *registry = m_state.accountRegistry();
    const MailAccountProfile &candidate = addition->candidate;
    try {
        if (addition->convertsPlaceholder) {
            registry->convertOnboardingPlaceholderToGraph(candidate);
            m_state.graphReauthentication().continueGraphOnboardingAtIntelligenceIfNeeded();
        } else {
            registry->create(candidate.id, candidate.username, QString(), kGraphExchangeVersion, kGraphAuthMode, false,
                             MailTransportKind::graph, addition->clientID, false);
        }
    } catch (...) {
        const QString description = describe(std::current_exception());
        return signOutAndAnswer(addition, Outcome::failed(description),
                                description + QLatin1Char(' ')
                                    + localizedFormat(QStringLiteral("The uncommitted Microsoft sign-in could not be "
                                                                     "removed from %@."),
                                                      {m_state.credentials().storagePlace()}));
    }
    clearCredentialCreation(candidate.id);
    return ready(Outcome::signedIn());
}

QFuture<GraphSignInOutcome> AccountAdditions::signOutAndAnswer(std::shared_ptr<GraphAddition> addition,
                                                               GraphSignInOutcome whenRemoved, QString whenKept)
{
    std::shared_ptr<GraphTokenStore> store = addition->tokenStore;
    return QtConcurrent::run([store] { return store->signOut(); })
        .then(Continuation::host(),
              Continuation::guarded(this, [this, addition, whenRemoved, whenKept](QFuture<bool> done) {
                  bool removed = false;
                  try {
                      removed = done.result();
                  } catch (...) {
                  }
                  if (!removed)
                      return Outcome::failed(whenKept);
                  clearCredentialCreation(addition->candidate.id);
                  return whenRemoved;
              }));
}
