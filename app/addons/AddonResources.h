#pragma once

#include "addons/AddonResourceSource.h"
#include "workspace/TeamProject.h"

#include <QFuture>

#include <memory>

class AppState;
class EmailStore;

// The state's side of add-on resources: the source a shared project's
// resources are made for, and opening the record a stored source names (from
// a notepad section's bar or a project channel's backlink). Main thread.
class AddonResources
{
public:
    explicit AddonResources(AppState &state);

    // "projects" / "teamProject" / the project's id and title, in the lab
    // the state works in ("demo-lab" in demo mode).
    AddonResourceSource projectResourceSource(const TeamProject &project) const;

    // Opens the project `source` names in the Projects space. Without an
    // active session does nothing; without the Projects add-on shows its
    // store page. Otherwise the work runs in a task started here (nothing
    // more happens before this returns), whose future is returned; it ends
    // silently when the session, store or lab changed meanwhile and reports
    // a refusal or a store failure only in the status line. Never fails.
    QFuture<void> openAddonResourceSource(const AddonResourceSource &source);

private:
    QFuture<void> openLabSource(const AddonResourceSource &source, const std::shared_ptr<EmailStore> &store,
                                const QString &sessionID);
    QFuture<void> openPrivateSource(const AddonResourceSource &source, const std::shared_ptr<EmailStore> &store,
                                    const QString &sessionID);
    QString currentSessionID() const;

    AppState &m_state;
};
