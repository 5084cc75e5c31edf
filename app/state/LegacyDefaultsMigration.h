#pragma once

#include "platform/UserDefaults.h"

#include <QList>
#include <QStringList>

// Settings of the single-account versions, kept in the suites "QuorvexMail"
// and "Brenvo", are copied into the standard defaults at every normal start:
// only keys the destination lacks are filled, and the old suites are never
// written, so a user who downgrades still finds them.
namespace LegacyDefaultsMigration {

// The settings copied, in order.
extern const QStringList keys;
// The old suites, in the order they are consulted: the first that holds a key wins.
extern const QStringList suiteNames;

// Fills each key of `keys` that `destination` lacks from the first of
// `legacySuites` that holds it, whatever the stored type.
void migrateLegacyDefaultsIfNeeded(UserDefaults &destination, const QList<UserDefaults> &legacySuites);

} // namespace LegacyDefaultsMigration
