#include "state/CollaborationSessionState.h"

#include "accounts/MailAccountProfile.h"
#include "domain/Localized.h"
#include "secrets/CredentialStorage.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

namespace {

const QString kDamagedRecord = QStringLiteral(
    "The saved invitation recovery record is damaged. Restore secret storage or remove the pending lab connection "
    "before trying again.");
const QString kUnreadableRecord = QStringLiteral(
    "Quorvex Lab could not read the saved invitation recovery record. Unlock secret storage and try again.");

// The stored token, or the token of an accepted acceptance saved for exactly
// this session. Blocks: runs on a worker or at construction.
SecretReadOutcome readStoredToken(CredentialStorage &storage, CredentialStorageMode mode, const QUuid &profileID,
                                  const QString &serverURL, const QString &workspaceID, const QString &memberID)
{
    const SecretReadOutcome token
        = storage.readPassword(CollaborationSessionState::teamTokenKeychainAccount(profileID), mode);
    if (token.kind != SecretReadOutcome::Kind::missing)
        return token;
    return CollaborationSessionState::acceptedPendingTeamToken(storage, mode, profileID, serverURL, workspaceID,
                                                               memberID);
}

} // namespace

CollaborationSessionState::CollaborationSessionState(AppState &state)
    : m_state(state)
{
    UserDefaults &defaults = m_state.accountDefaults();
    StatePersistence::persist(teamServerURL, defaults, teamServerURLKey);
    StatePersistence::persist(teamWorkspaceID, defaults, teamWorkspaceIDKey);
    StatePersistence::persist(teamWorkspaceName, defaults, teamWorkspaceNameKey);
    StatePersistence::persist(teamMemberID, defaults, teamMemberIDKey);
    StatePersistence::persist(teamRole, defaults, teamRoleKey);
    StatePersistence::persist(teamDisplayName, defaults, teamDisplayNameKey);
    StatePersistence::persist(teamEmail, defaults, teamEmailKey);
    teamToken.setChangeHandler([this](const QString &) { onTokenChanged(); });
}

CollaborationSessionState::~CollaborationSessionState() = default;

QString CollaborationSessionState::teamTokenKeychainAccount(const QUuid &profileID)
{
    return QStringLiteral("team-sync-token:") + MailAccountNames::lowerCaseID(profileID);
}

QString CollaborationSessionState::pendingAcceptanceAccount(const QUuid &profileID)
{
    return QStringLiteral("team-sync-pending-acceptance:") + MailAccountNames::lowerCaseID(profileID);
}

QString CollaborationSessionState::tokenAccount() const
{
    return teamTokenKeychainAccount(m_state.accountProfileID());
}

QString CollaborationSessionState::acceptanceAccount() const
{
    return pendingAcceptanceAccount(m_state.accountProfileID());
}

bool CollaborationSessionState::isTeamConfigured() const
{
    return !teamServerURL().isEmpty() && !teamWorkspaceID().isEmpty() && !teamToken().isEmpty();
}

bool CollaborationSessionState::hasExistingMembership() const
{
    return !teamServerURL().isEmpty() && !teamWorkspaceID().isEmpty();
}

void CollaborationSessionState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    const auto text = [&defaults](const QString &key) { return defaults.string(key).value_or(QString()); };
    teamServerURL.restore(text(teamServerURLKey));
    teamWorkspaceID.restore(text(teamWorkspaceIDKey));
    teamWorkspaceName.restore(text(teamWorkspaceNameKey));
    teamMemberID.restore(text(teamMemberIDKey));
    teamRole.restore(text(teamRoleKey));
    teamDisplayName.restore(text(teamDisplayNameKey));
    teamEmail.restore(text(teamEmailKey));

    m_state.credentials().addOptionalSecret(*this);
    teamToken.restore(QString());
    CredentialStorage *storage = m_state.credentialStorage();
    // Each keyring read may prompt: nothing is read before the user chose
    // where secrets live (the re-read after that choice restores the token).
    if (!storage || m_state.isDemo() || m_state.requiresCredentialStorageDisclosure())
        return;
    const SecretReadOutcome outcome = readStoredToken(*storage, m_state.credentialStorageMode(),
                                                      m_state.accountProfileID(), teamServerURL(),
                                                      teamWorkspaceID(), teamMemberID());
    if (outcome.isFound())
        teamToken.restore(outcome.text);
    else if (outcome.kind == SecretReadOutcome::Kind::unavailable)
        m_state.credentials().optionalSecretsUnavailable.restore(true);
}

SecretReadOutcome CollaborationSessionState::acceptedPendingTeamToken(CredentialStorage &storage,
                                                                      CredentialStorageMode mode,
                                                                      const QUuid &profileID,
                                                                      const QString &serverURL,
                                                                      const QString &workspaceID,
                                                                      const QString &memberID)
{
    if (serverURL.isEmpty() || workspaceID.isEmpty() || memberID.isEmpty())
        return SecretReadOutcome::missing();
    const SecretReadOutcome saved = storage.readPassword(pendingAcceptanceAccount(profileID), mode);
    if (!saved.isFound())
        return saved;
    const std::optional<TeamPendingAcceptance> record = TeamPendingAcceptance::decode(saved.text);
    if (!record)
        return SecretReadOutcome::unavailable();
    if (record->serverURL == serverURL && record->acceptedWorkspaceID == workspaceID
        && record->acceptedMemberID == memberID)
        return SecretReadOutcome::found(record->token);
    return SecretReadOutcome::missing();
}

void CollaborationSessionState::onTokenChanged()
{
    CredentialState &credentials = m_state.credentials();
    if (credentials.isLoadingStoredSecrets || m_state.isDemo())
        return;
    credentials.writeSecret(tokenAccount(), teamToken(), [this](bool succeeded) { recordTokenWrite(succeeded); });
}

void CollaborationSessionState::recordTokenWrite(bool succeeded)
{
    CredentialState &credentials = m_state.credentials();
    credentials.recordSecretWrite(
        SecretWriteKind::teamToken, succeeded,
        localizedFormat(QStringLiteral("Could not update the team token in %@. The previous saved value was kept."),
                        {credentials.storagePlace()}));
}

void CollaborationSessionState::assignLoadedToken(const QString &token)
{
    m_state.credentials().assignLoaded([&] { teamToken.set(token); });
}

void CollaborationSessionState::installTeamSessionToken(const QString &token, std::function<void(bool)> done)
{
    const auto answer = [done](bool saved) {
        if (done)
            done(saved);
    };
    CredentialStorage *storage = m_state.credentialStorage();
    if (m_state.isDemo() || token.isEmpty() || !storage) {
        answer(false);
        return;
    }
    m_state.credentials().runSecretWork<bool>(
        [storage, token, account = tokenAccount()] { return storage->setPassword(token, account); },
        [this, token, answer](const bool &saved) {
            QSet<SecretWriteKind> &failed = m_state.credentials().failedSecretWrites;
            if (saved)
                failed.remove(SecretWriteKind::teamToken);
            else
                failed.insert(SecretWriteKind::teamToken);
            // In memory the new token holds either way; the session code offers
            // to save it again.
            assignLoadedToken(token);
            answer(saved);
        });
}

void CollaborationSessionState::removeTeamSessionTokenFromStorage(std::function<void(bool)> done)
{
    const auto answer = [done](bool removed) {
        if (done)
            done(removed);
    };
    CredentialStorage *storage = m_state.credentialStorage();
    if (teamUnpersistedInvitationID() || m_state.isDemo() || !storage) {
        answer(false);
        return;
    }
    m_state.credentials().runSecretWork<bool>(
        [storage, token = tokenAccount(), acceptance = acceptanceAccount()] {
            // The acceptance goes only after the token: a half-done removal
            // never leaves a token without the record that explains it gone.
            return storage->deletePassword(token) && storage->deletePassword(acceptance);
        },
        [this, answer](const bool &removed) {
            QSet<SecretWriteKind> &failed = m_state.credentials().failedSecretWrites;
            if (!removed) {
                failed.insert(SecretWriteKind::teamToken);
                answer(false);
                return;
            }
            failed.remove(SecretWriteKind::teamToken);
            assignLoadedToken(QString());
            teamUnpersistedInvitationID.set(std::nullopt);
            answer(true);
        });
}

void CollaborationSessionState::pendingTeamAcceptance(std::function<void(const PendingAcceptanceRead &)> done)
{
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage) {
        done(PendingAcceptanceRead{});
        return;
    }
    m_state.credentials().runSecretWork<PendingAcceptanceRead>(
        [storage, account = acceptanceAccount()] {
            PendingAcceptanceRead read;
            const SecretReadOutcome outcome = storage->readPassword(account);
            switch (outcome.kind) {
            case SecretReadOutcome::Kind::missing:
                break;
            case SecretReadOutcome::Kind::unavailable:
                read.error = TeamSyncClientError::server(localized(kUnreadableRecord));
                break;
            case SecretReadOutcome::Kind::found:
                read.acceptance = TeamPendingAcceptance::decode(outcome.text);
                if (!read.acceptance)
                    read.error = TeamSyncClientError::server(localized(kDamagedRecord));
                break;
            }
            return read;
        },
        std::move(done));
}

void CollaborationSessionState::persistPendingTeamAcceptance(const TeamPendingAcceptance &acceptance,
                                                             std::function<void(bool)> done)
{
    const auto answer = [done](bool saved) {
        if (done)
            done(saved);
    };
    CredentialStorage *storage = m_state.credentialStorage();
    if (m_state.isDemo() || !storage) {
        answer(false);
        return;
    }
    const QString text = QString::fromUtf8(acceptance.toJsonBytes());
    if (text.isEmpty()) {
        answer(false);
        return;
    }
    m_state.credentials().runSecretWork<bool>(
        [storage, text, account = acceptanceAccount()] { return storage->setPassword(text, account); },
        [this, answer](const bool &saved) {
            QSet<SecretWriteKind> &failed = m_state.credentials().failedSecretWrites;
            if (saved)
                failed.remove(SecretWriteKind::teamToken);
            else
                failed.insert(SecretWriteKind::teamToken);
            answer(saved);
        });
}

StoredOptionalSecret::Read CollaborationSessionState::prepareReload()
{
    CredentialStorage *storage = m_state.credentialStorage();
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    const QUuid profileID = m_state.accountProfileID();
    // While an accepted invitation's token is unsaved, the token in memory is
    // the only copy: save it rather than read back what the store holds. The
    // re-read counts as failed until it is saved.
    if (teamUnpersistedInvitationID()) {
        if (teamToken().isEmpty()) {
            return [this]() -> Apply {
                return [this] {
                    m_state.credentials().reportTeamTokenLost();
                    return false;
                };
            };
        }
        return [this, storage, token = teamToken(), account = tokenAccount()]() -> Apply {
            const bool saved = storage && storage->setPassword(token, account);
            return [this, saved] { return m_state.credentials().recordTeamTokenPersistence(saved); };
        };
    }
    return [this, storage, mode, profileID, server = teamServerURL(), workspace = teamWorkspaceID(),
            member = teamMemberID()]() -> Apply {
        if (!storage)
            return [] { return true; };
        const SecretReadOutcome outcome = readStoredToken(*storage, mode, profileID, server, workspace, member);
        return [this, outcome] {
            if (outcome.kind == SecretReadOutcome::Kind::unavailable)
                return false;
            teamToken.set(outcome.text);
            return true;
        };
    };
}

std::optional<std::pair<QString, QByteArray>> CollaborationSessionState::inMemorySecret() const
{
    if (teamToken().isEmpty())
        return std::nullopt;
    return std::make_pair(tokenAccount(), teamToken().toUtf8());
}
