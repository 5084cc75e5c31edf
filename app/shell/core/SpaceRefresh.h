#pragma once

#include "domain/AppMode.h"

#include <QFuture>

class AppState;

namespace SpaceRefresh {

// Whether the review deck's queue must be read again when the review space
// is selected. With snoozed messages included: only when the queue is empty.
// Otherwise when the queue's length differs from the number due, counted up
// to the queue limit of 200.
bool reviewQueueNeedsReload(bool includesSnoozed, qsizetype queued, qint64 reviewDueCount);

// Refreshes what the newly selected space shows, one operation after the
// other: the tasks for today and focus, the review queue by the rule above,
// the projects, the collaboration sync for chat. Spaces whose data is loaded
// elsewhere (intelligence, mail, files, calendar, add-ons) refresh nothing,
// and neither do operations the account state does not offer yet. Never
// fails; the future ends when the last operation ended.
QFuture<void> refreshSelectedSpace(AppState &state, AppMode mode);

} // namespace SpaceRefresh
