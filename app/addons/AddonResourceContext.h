#pragma once

#include "addons/AddonRegistration.h"
#include "addons/AddonResourceSource.h"

#include <QString>

#include <memory>

class AppState;
class EmailStore;

// The account, session, store, add-on generation and lab a resource setup
// began in. Setting up a resource compares the context it captured with the
// current one after every wait: an account switch, a restore, a reset or an
// installation change makes the two differ, and the setup stops.
struct AddonResourceContext
{
    QString accountID; // the profile's UUID, lower case
    QString sessionID; // the session stamp's UUID, lower case
    std::shared_ptr<EmailStore> store; // by instance; null while none is open
    quint64 installationGeneration = 0;
    QString serverURL;
    QString workspaceID; // "demo-lab" in demo mode

    static AddonResourceContext capture(AppState &state);

    bool operator==(const AddonResourceContext &) const = default;

    // The lab workspace the state works in: the demo lab in demo mode.
    static QString currentWorkspaceID(AppState &state);
    static inline const QString demoWorkspaceID = QStringLiteral("demo-lab");
    static inline const QString teamProjectEntityType = QStringLiteral("teamProject");
    static inline const QString grantEntityType = QStringLiteral("grant");
};

// The checks every resource setup runs, each throwing AddonResourceError.
namespace AddonResourceChecks {

// staleSession unless `captured` is still the state's context, the session
// is active and no account switch, backup restore or local reset runs.
void requireCurrentContext(AppState &state, const AddonResourceContext &captured);
// unavailable unless the catalogue registers `addonID` with `capability`, no
// installation change runs and the add-on is included or installed.
void requireUsableAddon(AppState &state, const QString &addonID, AddonResourceCapability capability);
// invalidSource for an empty entity id or an entity type its scope cannot
// hold ("teamProject" in a lab, "grant" in the account).
void requireAcceptableSource(const AddonResourceSource &source);
// sourceUnavailable for a lab source of another server or workspace than
// `captured`, or while shared projects are not available.
void requireReachableSource(AppState &state, const AddonResourceSource &source,
                            const AddonResourceContext &captured);

} // namespace AddonResourceChecks
