#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QStringList>

// The entries of the command palette run most recently, kept per account in
// the account's own defaults suite: most recent first, at most five, no
// repeats, never the search hand-off row.
namespace CommandPaletteRecents {

inline const QString defaultsKey = QStringLiteral("commandPaletteRecents");
inline const QString searchHandoffID = QStringLiteral("handoff-search");
inline constexpr int limit = 5;

// A missing value, or one that is not an array of texts, is the empty list.
QStringList read(const UserDefaults &defaults);

// Moves `id` to the front (dropping its other occurrences) and keeps the
// first five. The search hand-off row is never recorded.
void recordUse(const QString &id, UserDefaults &defaults);

} // namespace CommandPaletteRecents
