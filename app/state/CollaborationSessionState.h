#pragma once

#include "collab/TeamInviteDisclosure.h"
#include "collab/TeamSyncClient.h"
#include "domain/ConnectionStatus.h"
#include "secrets/CredentialStorageMode.h"
#include "secrets/SecretReadOutcome.h"
#include "state/ObservableProperty.h"
#include "state/StoredOptionalSecret.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CredentialStorage;
class DemoTeamSyncService;


// The account's membership in a lab workspace: server, workspace, member
// identity and role as plain per-account settings, and the member token that
// authorises every request, kept in the secret store. Beside the token the
// store holds the record of an invitation acceptance in progress, so that an
// interrupted join can be finished or undone after a restart.
//
// The secret operations run on the state's secret worker (the store blocks);
// each answers through its callback on the main thread, and only while the
// account session is current. A failed write never throws: it lists the
// token among the failed secret writes until a later write succeeds.
class CollaborationSessionState : public StoredOptionalSecret
{
public:
    explicit CollaborationSessionState(AppState &state);
    ~CollaborationSessionState() override;

    // Reads the session settings, then the member token (after the account
    // connection, which decides whether secrets may be read yet).
    void restore();

    // Account defaults under keys named like the properties; every set writes.
    ObservableProperty<QString> teamServerURL;
    ObservableProperty<QString> teamWorkspaceID;
    ObservableProperty<QString> teamWorkspaceName;
    ObservableProperty<QString> teamMemberID;
    ObservableProperty<QString> teamRole;
    ObservableProperty<QString> teamDisplayName;
    ObservableProperty<QString> teamEmail;
    // The bearer credential; empty means no session. Every set outside a
    // loaded assignment and outside demo mode writes (or, when empty,
    // deletes) the stored token.
    ObservableProperty<QString> teamToken;

    // An accepted invitation whose token could not be saved: the stored
    // session must not be removed meanwhile.
    ObservableProperty<std::optional<QString>> teamUnpersistedInvitationID;
    // Invitations shown once to the administrator, by lower-case account id.
    ObservableProperty<QMap<QString, TeamInviteDisclosure>> teamInviteDisclosures;
    // Status line of the collaboration settings page.
    ObservableProperty<ConnectionStatus> teamTestStatus;
    // Demo mode: the demo lab was started; until then collaboration counts
    // as unavailable there.
    ObservableProperty<bool> demoCollaborationReady{false};

    QSet<QString> teamInviteCreationReservations;
    // The in-process lab server of demo mode, once started.
    std::shared_ptr<DemoTeamSyncService> demoTeamSyncService;

    // Server, workspace and token all non-empty.
    bool isTeamConfigured() const;
    // Server and workspace both non-empty.
    bool hasExistingMembership() const;

    // "team-sync-token:" / "team-sync-pending-acceptance:" and the lower-case
    // account id.
    static QString teamTokenKeychainAccount(const QUuid &profileID);
    static QString pendingAcceptanceAccount(const QUuid &profileID);

    // The token of a saved acceptance that the server accepted for exactly
    // this server, workspace and member: found with the token; missing when
    // one of the three is empty, nothing is saved or it belongs elsewhere;
    // unavailable when the store cannot be read or the record is damaged.
    // Blocks: call on a worker.
    static SecretReadOutcome acceptedPendingTeamToken(CredentialStorage &storage, CredentialStorageMode mode,
                                                      const QUuid &profileID, const QString &serverURL,
                                                      const QString &workspaceID, const QString &memberID);

    // Saves a new member token and adopts it in memory (without a second
    // write). `done` gets whether it was saved; false at once, with nothing
    // changed, in demo mode or for an empty token.
    void installTeamSessionToken(const QString &token, std::function<void(bool saved)> done = {});
    // Deletes the stored token and the saved acceptance, then clears the
    // token in memory. False at once, with nothing changed, in demo mode or
    // while an accepted invitation's token is unsaved.
    void removeTeamSessionTokenFromStorage(std::function<void(bool removed)> done = {});

    struct PendingAcceptanceRead
    {
        std::optional<TeamPendingAcceptance> acceptance; // none when nothing is saved
        std::optional<TeamSyncClientError> error;        // a locked store or a damaged record
    };
    // Reads the saved acceptance (also in demo mode).
    void pendingTeamAcceptance(std::function<void(const PendingAcceptanceRead &)> done);
    // Saves the acceptance record. False in demo mode.
    void persistPendingTeamAcceptance(const TeamPendingAcceptance &acceptance,
                                      std::function<void(bool saved)> done = {});

    // The token as an optional secret of the account.
    SecretWriteKind secretWriteKind() const override { return SecretWriteKind::teamToken; }
    Read prepareReload() override;
    std::optional<std::pair<QString, QByteArray>> inMemorySecret() const override;

    static inline const QString teamServerURLKey = QStringLiteral("teamServerURL");
    static inline const QString teamWorkspaceIDKey = QStringLiteral("teamWorkspaceID");
    static inline const QString teamWorkspaceNameKey = QStringLiteral("teamWorkspaceName");
    static inline const QString teamMemberIDKey = QStringLiteral("teamMemberID");
    static inline const QString teamRoleKey = QStringLiteral("teamRole");
    static inline const QString teamDisplayNameKey = QStringLiteral("teamDisplayName");
    static inline const QString teamEmailKey = QStringLiteral("teamEmail");

private:
    void onTokenChanged();
    void recordTokenWrite(bool succeeded);
    void assignLoadedToken(const QString &token);
    QString tokenAccount() const;
    QString acceptanceAccount() const;

    AppState &m_state;
};
