#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>

// What the add-on operations ask of the features an installation change
// concerns. Each feature sets its entries when it is built into the state;
// an unset entry does nothing (an unset future-returning one finishes at
// once, an unset predicate falls back as its comment says).
struct AddonFeatureReactions
{
    // Projects: the installation of "projects" changed.
    std::function<void()> projectsInstallationDidChange;
    // Projects: reload the private projects, then the shared ones.
    std::function<void()> loadGrants;
    std::function<QFuture<void>()> reloadTeamProjects;
    // Collaboration: the feature set changed; reconfigure the lab features.
    std::function<void()> collaborationFeaturePreferencesDidChange;
    // Lab links: empty the shared links shown, and reload the private ones.
    std::function<void()> hideTeamLabLinksPresentation;
    std::function<QFuture<void>()> reloadLabLinks;
    // Work clock: reload for the day of `now` when the day or the running
    // session changed (allowing a running add-on load), then unconditionally.
    std::function<QFuture<void>(const QDateTime &now)> reloadWorkClockIfDayChanged;
    std::function<QFuture<void>(const QDateTime &now)> reloadWorkClock;
    // Team chat: whether chat can be used now (overrides the collaboration
    // feature's own gate).
    std::function<bool()> isTeamChatAvailable;
    // Lab server access of the two tracker add-ons: ask again.
    std::function<QFuture<void>()> refreshAISubscriptionAccess;
    std::function<QFuture<void>()> refreshTimesheetAccess;
    // Account-wide operations that add-on work must not overlap.
    std::function<bool()> isRestoringLocalBackup;
    std::function<bool()> isResettingLocalData;
};
