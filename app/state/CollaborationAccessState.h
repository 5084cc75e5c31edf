#pragma once

#include "collab/TeamSyncClient.h"
#include "collab/TeamSyncFeature.h"
#include "state/ObservableProperty.h"

#include <QString>

#include <functional>
#include <optional>

class AppState;
class UserDefaults;

// Whether each collaboration feature is live for the account: the user's own
// switch per feature (account defaults), the access the lab administrator
// grants this member (as the server last reported it) and what the server
// supports. A feature is available only while collaboration is not suspended,
// the account has a lab session (in demo mode: the demo lab is ready), its
// switch is on and its access is granted; some also need a capability or an
// add-on.
class CollaborationAccessState
{
public:
    // Answers the add-on operations' projects and reconfiguration reactions.
    explicit CollaborationAccessState(AppState &state);
    ~CollaborationAccessState();

    // Reads the switches (writing the default of a missing one back), the
    // backfill requests, the stored grants and capabilities. After the
    // collaboration session.
    void restore();

    // The user's switches. A change (not a rewrite of the same value) asks for
    // the feature's history when enabling, or clears the feature's screens
    // when disabling, stores the switch and asks for a reconfiguration.
    ObservableProperty<bool> teamChatEnabled{false};
    ObservableProperty<bool> teamPeopleEnabled{false};
    ObservableProperty<bool> teamProjectsEnabled{false};
    ObservableProperty<bool> teamNotepadEnabled{false};
    ObservableProperty<bool> teamTasksEnabled{false};
    ObservableProperty<bool> teamLabLinksEnabled{false};
    ObservableProperty<bool> &enabled(TeamSyncFeature feature);

    // Raised: the next sync cycle fetches the feature's whole history (and
    // lowers the flag and its key when done).
    bool teamChatBackfillRequested = false;
    bool teamPeopleBackfillRequested = false;
    bool teamProjectsBackfillRequested = false;
    bool teamNotepadBackfillRequested = false;
    bool teamTasksBackfillRequested = false;
    bool teamLabLinksBackfillRequested = false;
    bool &backfillRequested(TeamSyncFeature feature);
    // Raises the feature's flag and stores it under its key, so that a
    // restart before the next sync cycle still fetches the history.
    void requestBackfill(TeamSyncFeature feature);

    ObservableProperty<TeamSyncClient::MemberFeatureAccess> teamFeatureAccess;
    ObservableProperty<qint64> teamFeatureAccessVersion{0};
    // Raised whenever feature or channel access changes; collaboration work
    // drops its result when the value changed while it ran.
    quint64 teamFeatureAccessEpoch = 0;

    ObservableProperty<TeamSyncClient::MemberChannelAccess> teamChannelAccess;
    ObservableProperty<qint64> teamChannelAccessVersion{0};
    ObservableProperty<bool> teamChannelAccessObserved{false};

    // What the connected server offers.
    ObservableProperty<bool> teamTasksSupported{false};
    ObservableProperty<bool> teamTaskWorkflowsSupported{false};
    ObservableProperty<bool> teamTaskArchivingSupported{false};
    ObservableProperty<bool> teamLabLinksSupported{false};
    ObservableProperty<bool> teamChannelArchiveSupported{false};
    ObservableProperty<bool> teamChannelLifecycleSupported{false};
    ObservableProperty<bool> teamChannelDirectorySupported{false};
    ObservableProperty<bool> teamConversationsSupported{false};
    ObservableProperty<bool> teamMemberAttentionSupported{false};
    ObservableProperty<bool> teamMemberFeatureAccessSupported{false};
    ObservableProperty<bool> teamMemberChannelAccessSupported{false};
    ObservableProperty<bool> teamAvailabilitySupported{false};
    ObservableProperty<bool> teamDeviceTokensSupported{false};

    // Feature reconfiguration requests: counted, and run one at a time on
    // the main thread.
    int teamFeatureReconfigurationVersion = 0;
    // The version the running reconfiguration started for; none when idle.
    std::optional<int> teamFeatureReconfigurationTask;
    // Applies the requested backfills and restarts the sync; calls `finished`
    // on the main thread with the failure's description, or none. Installed
    // by the collaboration sync engine; until then a run finishes at once.
    using Reconfiguration = std::function<void(std::function<void(const std::optional<QString> &failure)> finished)>;
    Reconfiguration runTeamFeatureReconfiguration;

    // Counts a request and, unless collaboration is suspended, an account
    // switch is in progress or a run is under way, starts a run. A request
    // made during a run is served by another run once that one finished.
    void collaborationFeaturePreferencesDidChange();
    // The Projects add-on was installed or removed: without it the shared
    // projects are no longer shown; either way the lab features reconfigure.
    void projectsAddonInstallationDidChange();

    // Stores the current grant under "collaboration.serverFeatureAccess.v1".
    void persistTeamFeatureAccess();
    // Returns feature and channel access to everything-allowed, version 0,
    // and forgets both stored grants.
    void resetTeamFeatureAccess();
    // Channel access back to all channels; forgets the stored channel grant.
    void resetTeamChannelAccess();

    // Feature gates.
    bool isTeamChatAvailable() const;
    bool isTeamPeopleAvailable() const;
    bool isTeamProjectsAvailable() const;
    bool isTeamTasksAvailable() const;
    bool isTeamLabLinksAvailable() const;
    bool isTeamNotepadSyncAvailable() const;
    // The chat switch is on and the lab session can serve it (demo, or a
    // configured lab connection).
    bool isTeamChatSessionUsable() const;

    // "collaboration.<feature>.enabled.v1" / ".backfillRequested.v1".
    static QString enabledKey(TeamSyncFeature feature);
    static QString backfillRequestedKey(TeamSyncFeature feature);
    static inline const QString featureAccessKey = QStringLiteral("collaboration.serverFeatureAccess.v1");
    static inline const QString tasksCapabilityKey = QStringLiteral("collaboration.tasks.serverCapability.v1");
    static inline const QString labLinksCapabilityKey = QStringLiteral("collaboration.labLinks.serverCapability.v1");

    // A stored feature grant: {"access": {...}, "version": n}. None when the
    // bytes do not decode or the version is negative.
    struct StoredTeamFeatureAccess
    {
        TeamSyncClient::MemberFeatureAccess access;
        qint64 version = 0;

        QByteArray toJsonBytes() const;
        static std::optional<StoredTeamFeatureAccess> decode(const QByteArray &bytes);
    };

    // The grant stored under featureAccessKey; all six features allowed with
    // version 0 when it is absent, does not decode or has a negative version,
    // so a damaged value never locks a member out (the server's next grant
    // replaces it).
    static StoredTeamFeatureAccess loadTeamFeatureAccess(const UserDefaults &defaults);
    // The switch stored under `key`. When none is stored (or the value is not
    // a Bool) the default, hasExistingMembership || isDemoAccount, is written
    // back, so it is fixed at the first read and from then on changes only by
    // the user's choice.
    static bool loadCollaborationFeaturePreference(UserDefaults &defaults, const QString &key,
                                                   bool hasExistingMembership, bool isDemoAccount);

private:
    void onSwitchChanged(TeamSyncFeature feature, bool previous);
    void clearPresentation(TeamSyncFeature feature);
    void startReconfiguration();
    bool collaborationIsReady() const;

    AppState &m_state;
};
