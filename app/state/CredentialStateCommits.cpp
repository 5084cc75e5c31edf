// The commits of secrets the user typed and the retry of a lab token that
// could not be saved (CredentialState operations; see CredentialState.h).

#include "state/CredentialState.h"

#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"
#include "secrets/CredentialStorage.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/CollaborationSessionState.h"
#include "state/NavigationState.h"

#include <QPromise>

const QString CredentialState::usernameRequiredMessage
    = QStringLiteral("Enter the mailbox username before saving its password.");
const QString CredentialState::teamTokenLostMessage
    = QStringLiteral("Quorvex Lab cannot recover the lab access token in this session. Ask a lab administrator for a "
                     "new invitation.");
const QString CredentialState::teamTokenUnsavedMessage
    = QStringLiteral("Quorvex Lab joined the lab, but could not save its access token. Keep Quorvex Lab open and try "
                     "saving again.");
const QString CredentialState::teamAccessTerminationMessage
    = QStringLiteral("Quorvex Lab could not save the new lab access token. The app will stay open so you can retry "
                     "in Settings → Collaboration.");

namespace {

template<typename T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// A promise that answers `fallback` when it is dropped unanswered (the secret
// work's result arrived after the session ended), so that a caller waiting on
// the future always gets an answer.
template<typename T>
class Answer
{
public:
    explicit Answer(T fallback)
        : m_fallback(std::move(fallback))
    {
        m_promise.start();
    }
    ~Answer()
    {
        if (!m_answered)
            finish(m_fallback);
    }
    void finish(const T &value)
    {
        m_answered = true;
        m_promise.addResult(value);
        m_promise.finish();
    }
    QFuture<T> future() { return m_promise.future(); }

private:
    QPromise<T> m_promise;
    T m_fallback;
    bool m_answered = false;
};

} // namespace

QFuture<bool> CredentialState::commitMailPassword(const QString &password)
{
    AccountConnectionState &connection = m_state.accountConnection();
    if (m_state.isDemo()) {
        connection.password.set(password);
        return ready(true);
    }
    if (connection.username().isEmpty()) {
        connection.status.set(ConnectionStatus::failed(localized(usernameRequiredMessage)));
        return ready(false);
    }
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage) {
        assignLoaded([&] { connection.password.set(password); });
        return ready(true);
    }
    const bool deleting = password.isEmpty();
    auto answer = std::make_shared<Answer<bool>>(false);
    runSecretWork<bool>(
        [storage, account = mailCredentialAccount(), password, deleting] {
            return deleting ? storage->deletePassword(account) : storage->setPassword(password, account);
        },
        [this, answer, password, deleting](const bool &succeeded) {
            if (!succeeded) {
                // The password in memory stays the one the store still holds.
                recordSecretWrite(SecretWriteKind::exchangePassword, false,
                                  localizedFormat(deleting ? QStringLiteral("Could not remove the password from %@. "
                                                                            "The previous saved password was kept.")
                                                           : QStringLiteral("Could not save the password to %@. The "
                                                                            "previous saved password was kept."),
                                                  {storagePlace()}));
                answer->finish(false);
                return;
            }
            failedSecretWrites.remove(SecretWriteKind::exchangePassword);
            // Written already: the change handler only drops the sign-in
            // block and the cached client when the value really changed.
            assignLoaded([&] { m_state.accountConnection().password.set(password); });
            answer->finish(true);
        });
    return answer->future();
}

bool CredentialState::recordTeamTokenPersistence(bool saved)
{
    CollaborationSessionState &team = m_state.collaborationSession();
    if (!saved) {
        failedSecretWrites.insert(SecretWriteKind::teamToken);
        team.teamTestStatus.set(ConnectionStatus::failed(localized(teamTokenUnsavedMessage)));
        return false;
    }
    failedSecretWrites.remove(SecretWriteKind::teamToken);
    team.teamUnpersistedInvitationID.set(std::nullopt);
    team.teamTestStatus.set(ConnectionStatus::connected(team.teamWorkspaceName()));
    m_state.sessionServices().startTeamSync(false);
    return true;
}

void CredentialState::reportTeamTokenLost()
{
    m_state.collaborationSession().teamTestStatus.set(ConnectionStatus::failed(localized(teamTokenLostMessage)));
}

QFuture<bool> CredentialState::retryTeamTokenPersistence()
{
    CollaborationSessionState &team = m_state.collaborationSession();
    if (!team.teamUnpersistedInvitationID())
        return ready(!team.teamToken().isEmpty());
    if (team.teamToken().isEmpty()) {
        reportTeamTokenLost();
        return ready(false);
    }
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage)
        return ready(recordTeamTokenPersistence(false));
    auto answer = std::make_shared<Answer<bool>>(false);
    runSecretWork<bool>(
        [storage, token = team.teamToken(),
         account = CollaborationSessionState::teamTokenKeychainAccount(m_state.accountProfileID())] {
            return storage->setPassword(token, account);
        },
        [this, answer](const bool &saved) { answer->finish(recordTeamTokenPersistence(saved)); });
    return answer->future();
}

QFuture<std::optional<QString>> CredentialState::teamAccessTerminationFailure()
{
    if (!m_state.collaborationSession().teamUnpersistedInvitationID())
        return ready(std::optional<QString>());
    auto answer = std::make_shared<Answer<std::optional<QString>>>(localized(teamAccessTerminationMessage));
    retryTeamTokenPersistence().then(Continuation::host(), Continuation::guarded(this, [this, answer](bool saved) {
        if (saved) {
            answer->finish(std::nullopt);
            return;
        }
        NavigationState &navigation = m_state.navigation();
        navigation.settingsSelectedPage.set(SettingsPage::team);
        navigation.showSettings.set(true);
        answer->finish(localized(teamAccessTerminationMessage));
    }));
    return answer->future();
}
