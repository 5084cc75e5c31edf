#pragma once

#include <QSet>
#include <QString>

// How a change of the task folder scope widened the mail background
// intelligence reads: not at all, by some added folders, or to all mail
// (carrying the selection it replaced).
struct TaskFolderScopeWidening
{
    enum class Kind {
        none,
        addedFolders, // folderKeys: the folders added to the selection
        allMail,      // folderKeys: the selection before the change
    };

    Kind kind = Kind::none;
    QSet<QString> folderKeys;

    static TaskFolderScopeWidening none() { return {}; }
    static TaskFolderScopeWidening addedFolders(QSet<QString> keys) { return {Kind::addedFolders, std::move(keys)}; }
    static TaskFolderScopeWidening allMail(QSet<QString> previous) { return {Kind::allMail, std::move(previous)}; }

    bool operator==(const TaskFolderScopeWidening &) const = default;
};
