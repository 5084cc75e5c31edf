#pragma once

#include "addons/AddonRegistry.h"
#include "domain/AppMode.h"

#include <QList>
#include <QSet>
#include <QString>

namespace AddonRegistry {

// The add-ons that get a sidebar entry, in catalogue order: the optional ones
// that are enabled and open either in the add-ons workspace or in one of the
// available spaces. Included add-ons never get an entry of their own.
QList<AddonDescriptor> sidebarAddons(const QSet<QString> &enabledIDs, const QSet<AppMode> &availableSpaces,
                                     const QList<AddonDescriptor> &catalog);

} // namespace AddonRegistry
