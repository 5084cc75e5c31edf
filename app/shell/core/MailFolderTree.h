#pragma once

#include "store/MailFolder.h"

#include <QList>

// The mail folders as a tree, flattened for lists that indent by depth.
namespace MailFolderTree {

struct Node
{
    MailFolder folder;
    int depth = 0; // 0 for a top-level folder

    bool operator==(const Node &) const = default;
};

// Nesting deeper than this is not followed.
inline constexpr int kMaxDepth = 63;

// The folders in depth-first order, each followed by its children one level
// deeper. A folder whose parentId is empty, its own id, or names no folder of
// the list is top-level. Siblings: the inbox first, then by displayName,
// case-insensitively in the user's locale (stable for equal names). Every
// folder appears exactly once: folders the walk cannot reach from a top-level
// folder (a parent cycle, or nesting past kMaxDepth) are listed afterwards
// as top-level folders with their own subtrees.
QList<Node> orderedNodes(const QList<MailFolder> &folders);

} // namespace MailFolderTree
