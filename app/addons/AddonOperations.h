#pragma once

#include "addons/AddonFeatureReactions.h"
#include "addons/AddonRegistry.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class EmailStore;

// The add-on side of the account state: loads which optional add-ons the
// account has installed, installs and removes them (with their lifecycle
// hooks and the reactions of the features concerned), opens an add-on and
// resets everything after a backup restore. Main thread only; store work
// runs on worker threads, and every continuation applies its result only
// while the store it began with is still the state's store, the session is
// current and the add-on projection generation is unchanged.
class AddonOperations
{
public:
    using StoreHandle = std::shared_ptr<EmailStore>;
    // An add-on operation's body: main-thread steps and store work, finished
    // (or failed with the error to report) through the returned future.
    using Operation = std::function<QFuture<void>(StoreHandle)>;

    explicit AddonOperations(AppState &state);

    AddonFeatureReactions reactions;

    // Loads the installations unless a load or operation runs, an account
    // switch, restore or reset runs, or the session ended.
    QFuture<void> loadAddons();
    // The first load when none happened yet; in the standalone demo, then
    // opens the add-on the demo environment asks for.
    QFuture<void> loadSidebarAddons();
    // Runs `operation` as the one add-on operation at a time (false at once
    // while another, a work clock or lab link write runs, or the account
    // mutation is refused), then refreshes the installations. True only when
    // both succeeded and the store is still current; failures set addonError.
    QFuture<bool> performAddonOperation(Operation operation);
    QFuture<bool> setAddonEnabled(const QString &id, bool enabled);
    void openAddon(const QString &id);
    void openAddonDetails(const QString &id);
    QFuture<void> reloadAddonsAfterRestore();

    bool isProjectsAvailableForUse() const;
    // The session is current and `store` is the very instance the state holds.
    bool isCurrentAddonStore(const StoreHandle &store) const;

    // effectiveEnabledAddonIDs plus the tracker add-ons the lab lets the
    // member open or set up.
    QSet<QString> hostedAddonIDs() const;
    bool canOpenAISubscriptions() const;
    // Team chat can be used now (the collaboration feature's gate, unless a
    // reaction overrides it).
    bool isTeamChatAvailable() const;
    void clearAISubscriptionAccess();
    void clearTimesheetAccess();

    // Brackets an add-on operation so that it never overlaps an account
    // switch, a restore or a reset; false refuses it.
    bool beginAccountMutation(const QString &expectedAccountID);
    void endAccountMutation();

    // The state's store, opening the account database when none is open.
    QFuture<StoreHandle> obtainStore();

    // An account switch, a local backup restore or a local data reset runs.
    bool accountWideOperationRuns() const;

    static inline const QString projectsID = QStringLiteral("projects");
    static inline const QString labLinksID = QStringLiteral("lab-links");
    static inline const QString labSeminarsID = QStringLiteral("lab-seminars");
    static inline const QString workTimeID = QStringLiteral("work-time");
    static inline const QString chatID = QStringLiteral("chat");
    // Where the installation changes store their backfill requests
    // (CollaborationAccessState::requestBackfill).
    static inline const QString projectsBackfillKey = QStringLiteral("collaboration.projects.backfillRequested.v1");
    static inline const QString labLinksBackfillKey = QStringLiteral("collaboration.labLinks.backfillRequested.v1");

private:
    // Empty on success or when the result no longer applies; the failure's
    // description otherwise.
    QFuture<std::optional<QString>> refreshAddonState(StoreHandle store);
    QFuture<std::optional<QString>> finishRefresh(StoreHandle store, quint64 generation, QSet<QString> ids);
    std::optional<QString> addonOnScreen() const;
    void applyLabLinksInstallation();
    void clearWorkClockProjection();
    quint64 generation() const;
    void advanceGeneration();

    AppState &m_state;
};
