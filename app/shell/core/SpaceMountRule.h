#pragma once

#include "domain/AppMode.h"

#include <QSet>
#include <QString>

#include <optional>

// Whether the layer of a space exists in the space area. A space is built the
// first time it is selected and then kept; the spaces of the "projects" and
// "notepad" add-ons exist only while their add-on is enabled, even when
// selected or visited before (the add-on check comes first).
bool shouldMount(AppMode mode, AppMode selected, const QSet<QString> &enabledAddonIDs,
                 const QSet<QString> &mountedSpaceIDs);

// The add-on a space needs to be enabled before it may be built, if any.
std::optional<QString> requiredAddonForSpace(AppMode mode);
