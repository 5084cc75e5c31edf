#include "state/GraphReauthentication.h"

#include "accounts/MailAccountRegistry.h"
#include "addons/AddonOperations.h"
#include "domain/Localized.h"
#include "graph/GraphClient.h"
#include "graph/GraphOAuth.h"
#include "graph/GraphSignIn.h"
#include "graph/GraphTokenStore.h"
#include "platform/GuardedContinuation.h"
#include "state/AccountActivity.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionState.h"
#include "state/AccountSwitching.h"
#include "state/AppState.h"
#include "state/CredentialState.h"
#include "state/MailConnectionTest.h"
#include "state/MailSyncStatusState.h"
#include "state/NavigationState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"
#include "platform/WorkerFailure.h"

#include <QtConcurrent/QtConcurrentRun>

const QString GraphReauthentication::continueAtIntelligenceKey
    = QStringLiteral("graphOnboardingContinueAtIntelligence.v1");

namespace {

using Outcome = GraphReauthenticationOutcome;

const QString kNotGraph = QStringLiteral("This account does not use Microsoft 365 sign-in.");
const QString kBusyBefore = QStringLiteral("Wait for the current account activity to finish first.");
const QString kBusyAfter = QStringLiteral("Wait for the current account activity to finish, then try again.");
const QString kInvalidClientID
    = QStringLiteral("Enter a valid Microsoft Entra Application (client) ID before signing in.");

struct SignedIn
{
    GraphOAuth::TokenResponse tokens;
    QString address;
};

QFuture<Outcome> ready(Outcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

void throwIfCancelled(const std::shared_ptr<CancellationToken> &cancel)
{
    ::throwIfCancelled(cancel.get());
}

// Errors of the sign-in, the address lookup and reopening the client.
Outcome outcomeOf(std::exception_ptr failure)
{
    failure = WorkerFailure::unwrapped(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const GraphOAuth::AuthError &error) {
        if (error.kind() == GraphOAuth::AuthError::Kind::signInCancelled)
            return Outcome::cancelled();
        return Outcome::failed(error.errorDescription());
    } catch (const CancellationError &) {
        return Outcome::cancelled();
    } catch (...) {
        return Outcome::failed(MailConnectionTest::describe(std::current_exception()));
    }
}

} // namespace

GraphReauthentication::GraphReauthentication(AppState &state)
    : m_state(state)
{
}

GraphReauthentication::~GraphReauthentication() = default;

QString GraphReauthentication::locationPhrase() const
{
    return m_state.credentials().storagePlace();
}

QFuture<Outcome> GraphReauthentication::reauthenticateGraphAccount(const QString &clientIDText,
                                                                   std::shared_ptr<CancellationToken> cancel)
{
    const AccountConnectionState &connection = m_state.accountConnection();
    if (connection.accountTransportKind != MailTransportKind::graph || m_state.isDemo())
        return ready(Outcome::failed(localized(kNotGraph)));
    if (AccountActivity::isUnderWay(m_state))
        return ready(Outcome::failed(localized(kBusyBefore)));
    const std::optional<QString> clientID = GraphOAuth::validatedClientID(clientIDText);
    if (!clientID)
        return ready(Outcome::failed(localized(kInvalidClientID)));

    std::shared_ptr<GraphSignIn> signIn = m_state.graphSignIn();
    return QtConcurrent::run([signIn, clientID = *clientID, cancel] {
               SignedIn result;
               result.tokens = signIn->signIn(clientID, cancel.get());
               throwIfCancelled(cancel);
               result.address = signIn->accountAddress(result.tokens.accessToken);
               throwIfCancelled(cancel);
               return result;
           })
        .then(Continuation::host(),
              Continuation::guarded(this, [this, clientID = *clientID, cancel](QFuture<SignedIn> done) {
                  SignedIn signedIn;
                  try {
                      signedIn = done.result();
                  } catch (...) {
                      return ready(outcomeOf(std::current_exception()));
                  }
                  AccountConnectionState &connection = m_state.accountConnection();
                  if (signedIn.address.compare(connection.username(), Qt::CaseInsensitive) != 0) {
                      return ready(Outcome::failed(
                          localizedFormat(QStringLiteral("That sign-in belongs to %@, but this account is %@. The "
                                                         "saved sign-in was not changed."),
                                          {signedIn.address, connection.username()})));
                  }
                  const std::optional<QString> previous = connection.accountGraphClientID;
                  const bool sameRegistration = previous && *previous == clientID;
                  if (cancel && cancel->isCancelled())
                      return ready(Outcome::cancelled());
                  // The sign-in window may have stayed open for minutes.
                  if (AccountActivity::isUnderWay(m_state))
                      return ready(Outcome::failed(localized(kBusyAfter)));
                  if (sameRegistration)
                      return adoptInPlace(signedIn.tokens);
                  return adoptNewRegistration(previous.value_or(QString()), clientID, signedIn.tokens, cancel);
              }))
        .unwrap();
}

QFuture<Outcome> GraphReauthentication::adoptInPlace(const GraphOAuth::TokenResponse &tokens)
{
    ObservableProperty<bool> &switching = m_state.accountSession().accountSwitchInProgress;
    // Keeps switches and other account operations out while the tokens change.
    switching.set(true);
    std::shared_ptr<GraphClient> client;
    try {
        client = std::dynamic_pointer_cast<GraphClient>(m_state.accountConnection().makeGraphClient());
    } catch (...) {
        switching.set(false);
        return ready(outcomeOf(std::current_exception()));
    }
    if (!client || !client->tokenStore()) {
        switching.set(false);
        return ready(Outcome::failed(localized(QStringLiteral("The Microsoft 365 session could not be reopened."))));
    }

    std::shared_ptr<GraphTokenStore> store = client->tokenStore();
    return QtConcurrent::run([store, tokens] { return store->adopt(tokens); })
        .then(Continuation::host(), Continuation::guarded(this, [this](QFuture<bool> done) {
                  AccountConnectionState &connection = m_state.accountConnection();
                  bool adopted = false;
                  try {
                      adopted = done.result();
                  } catch (...) {
                  }
                  if (!adopted) {
                      m_state.accountSession().accountSwitchInProgress.set(false);
                      return Outcome::failed(localizedFormat(
                          QStringLiteral("Could not save the Microsoft sign-in in %@."), {locationPhrase()}));
                  }
                  connection.mailTransportSettingsDidChange();
                  connection.authBlocked.set(false);
                  continueGraphOnboardingAtIntelligenceIfNeeded();
                  m_state.accountSession().accountSwitchInProgress.set(false);
                  if (connection.isConfigured() && connection.hasImported())
                      m_state.sessionServices().startAutoSync();
                  return Outcome::reauthenticated();
              }));
}

QFuture<Outcome> GraphReauthentication::adoptNewRegistration(const QString &previousClientID,
                                                             const QString &clientID,
                                                             const GraphOAuth::TokenResponse &tokens,
                                                             std::shared_ptr<CancellationToken> cancel)
{
    MailAccountRegistry *registry = m_state.accountRegistry();
    if (previousClientID.isEmpty() || !registry)
        return ready(Outcome::failed(localized(QStringLiteral("The previous Microsoft registration is unavailable."))));
    if (!m_state.addonOperations().beginAccountMutation(MailAccountNames::lowerCaseID(m_state.accountProfileID())))
        return ready(Outcome::failed(localized(kBusyAfter)));
    // From here on every exit ends the account mutation.

    const QUuid profileID = m_state.accountProfileID();
    try {
        // The journal lets the next launch finish or undo this change.
        registry->beginGraphRegistrationTransition(profileID, previousClientID, clientID);
    } catch (...) {
        m_state.addonOperations().endAccountMutation();
        return ready(Outcome::failed(MailConnectionTest::describe(std::current_exception())));
    }

    std::shared_ptr<GraphTokenStore> staged = m_state.accountConnection().makeGraphTokenStore(clientID);
    return QtConcurrent::run([staged, tokens] { return staged->adopt(tokens); })
        .then(Continuation::host(),
              Continuation::guarded(this, [this, staged, previousClientID, clientID, cancel,
                                           profileID](QFuture<bool> done) -> QFuture<Outcome> {
                  bool adopted = false;
                  try {
                      adopted = done.result();
                  } catch (...) {
                  }
                  const QString place = locationPhrase();
                  if (!adopted) {
                      return removeStaged(
                          staged,
                          Outcome::failed(localizedFormat(QStringLiteral("Could not save the Microsoft sign-in in %@."),
                                                          {place})),
                          localizedFormat(QStringLiteral("Could not save or remove the staged Microsoft sign-in in %@."),
                                          {place}));
                  }
                  if (cancel && cancel->isCancelled()) {
                      return removeStaged(staged, Outcome::cancelled(),
                                          localizedFormat(QStringLiteral("Sign-in was cancelled, but the staged "
                                                                         "Microsoft sign-in could not be removed "
                                                                         "from %@."),
                                                          {place}));
                  }
                  if (m_state.mailSyncStatus().isSyncing() || m_state.accountSession().accountSwitchInProgress()
                      || !m_state.accountSessionBoundary().isActive) {
                      return removeStaged(staged, Outcome::failed(localized(kBusyAfter)),
                                          localizedFormat(QStringLiteral("Account activity started before sign-in "
                                                                         "completed. The staged Microsoft sign-in "
                                                                         "could not be removed from %@."),
                                                          {place}));
                  }
                  try {
                      m_state.accountRegistry()->updateGraphClientID(profileID, clientID);
                  } catch (...) {
                      const QString description = MailConnectionTest::describe(std::current_exception());
                      return removeStaged(staged, Outcome::failed(description),
                                          description
                                              + localizedFormat(QStringLiteral(" The staged Microsoft sign-in could "
                                                                               "not be removed from %@."),
                                                                {place}));
                  }

                  AccountConnectionState &connection = m_state.accountConnection();
                  std::shared_ptr<GraphTokenStore> previousStore;
                  if (auto client = std::dynamic_pointer_cast<GraphClient>(connection.cachedEWSClient))
                      previousStore = client->tokenStore();
                  m_state.accountSwitching().pendingGraphRegistrationTransition
                      = PendingGraphRegistrationTransition{previousClientID, clientID, previousStore};
                  connection.mailTransportSettingsDidChange();
                  connection.authBlocked.set(false);
                  continueGraphOnboardingAtIntelligenceIfNeeded();
                  m_state.addonOperations().endAccountMutation();
                  // The profile no longer matches this session, so the switch
                  // reopens the account under the new registration.
                  m_state.accountSwitching().requestAccountSwitch(profileID);
                  return ready(Outcome::reauthenticated());
              }))
        .unwrap();
}

QFuture<Outcome> GraphReauthentication::removeStaged(std::shared_ptr<GraphTokenStore> staged, Outcome whenRemoved,
                                                     QString whenKept)
{
    return QtConcurrent::run([staged] { return staged->signOut(); })
        .then(Continuation::host(), Continuation::guarded(this, [this, whenRemoved, whenKept](QFuture<bool> done) {
                  bool removed = false;
                  try {
                      removed = done.result();
                  } catch (...) {
                  }
                  Outcome outcome = Outcome::failed(whenKept);
                  if (removed) {
                      try {
                          m_state.accountRegistry()->clearGraphRegistrationTransition(m_state.accountProfileID());
                      } catch (...) {
                          // A leftover entry is finished by the next launch's recovery.
                      }
                      outcome = whenRemoved;
                  }
                  // Kept: the journal entry stays for start-up recovery.
                  m_state.addonOperations().endAccountMutation();
                  return outcome;
              }));
}

void GraphReauthentication::continueGraphOnboardingAtIntelligenceIfNeeded()
{
    if (m_state.navigation().launchPhase() == LaunchPhase::onboarding && !m_state.accountConnection().hasImported())
        m_state.accountDefaults().setBoolean(continueAtIntelligenceKey, true);
}

QFuture<bool> GraphReauthentication::canConvertCurrentOnboardingProfileToGraph()
{
    if (m_state.accountConnection().accountTransportKind != MailTransportKind::ews)
        return QtFuture::makeReadyFuture(false);
    const MailAccountRegistry *registry = m_state.accountRegistry();
    if (!registry || !registry->activeProfile() || registry->activeProfile()->id != m_state.accountProfileID())
        return QtFuture::makeReadyFuture(false);
    if (!m_state.accountStore().current())
        return QtFuture::makeReadyFuture(false);

    return StoreTask::run(m_state.accountStore().shared(), false,
                          [](EmailStore &store) { return store.hasDurableWorkspaceContent(); })
        .then(Continuation::host(), Continuation::guarded(this, [this](const StoreOutcome<bool> &outcome) {
                  // A store that cannot answer is not known to be empty.
                  if (!outcome.succeeded() || *outcome.value)
                      return false;
                  const AccountConnectionState &connection = m_state.accountConnection();
                  return m_state.navigation().launchPhase() == LaunchPhase::onboarding && !connection.hasImported()
                         && connection.password().isEmpty() && !m_state.credentials().credentialsLocked()
                         && !m_state.requiresCredentialStorageDisclosure();
              }));
}
