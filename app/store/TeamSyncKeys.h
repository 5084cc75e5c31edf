#pragma once

#include <QString>

// The feature names and the key under which the team sync pages keep their
// cursor and pending writes in the store.
namespace TeamSyncKeys {

inline const QString chatFeature = QStringLiteral("chat");
inline const QString tasksFeature = QStringLiteral("tasks");
inline const QString peopleFeature = QStringLiteral("people");
inline const QString projectsFeature = QStringLiteral("projects");
inline const QString notepadFeature = QStringLiteral("notepad");
inline const QString labLinksFeature = QStringLiteral("labLinks");
inline const QString cursorKey = QStringLiteral("cursor");

} // namespace TeamSyncKeys
