#pragma once

#include <QFuture>

#include <functional>

class AppState;

// The first local import of the whole mailbox: claims the synchronisation,
// checks that the local archive belongs to this mailbox, marks the archive
// expansion in the account's preferences, clears the import cutoff so that
// everything is fetched, and runs one full synchronisation pass.
//
// The import screen relies only on isSyncing turning true once the claim
// succeeded and on the counts and step text the pass publishes.
namespace InitialImport {

// One full synchronisation pass (no notifications, no AI processing, no
// automatic spam moves); true when it completed. The mail sync driver
// provides it.
using FullSync = std::function<QFuture<bool>(AppState &state)>;

// Claims the synchronisation: refused (false, nothing changed) while one
// runs, while an account switch is in progress or once the session ended;
// otherwise sets isSyncing.
bool claimSynchronisation(AppState &state);

// Runs the import with `fullSync`. Returns without effect when the claim is
// refused. Without a pass to run (none installed yet) nothing is claimed and
// the status line says that synchronisation is unavailable. Never fails.
QFuture<void> start(AppState &state, FullSync fullSync);
// The import with the synchronisation pass of this build.
QFuture<void> start(AppState &state);

// Account-preference keys of the archive expansion.
inline constexpr const char *expansionInProgressKey = "archiveExpansionInProgress";
inline constexpr const char *syncStateResetPendingKey = "archiveSyncStateResetPending";
inline constexpr const char *replacementSnapshotInProgressKey = "archiveReplacementSnapshotInProgress";

} // namespace InitialImport
