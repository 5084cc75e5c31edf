#pragma once

#include <QList>

#include <algorithm>

// How many saved conversations the sidebar lists under Ask.
namespace SidebarChatFolding {

inline constexpr int kCap = 5;

template<typename T>
struct Folded
{
    QList<T> shown;
    int hidden = 0;
};

// Pinned entries first, then the others; each group newest first by
// `updatedAt` (stable: equal dates keep their stored order). Unless
// `expanded`, at most `cap` unpinned entries are shown and the rest counted
// as hidden; pinned entries are never folded away.
template<typename T, typename IsPinned, typename UpdatedAt>
Folded<T> foldChats(const QList<T> &items, bool expanded, int cap, IsPinned isPinned, UpdatedAt updatedAt)
{
    QList<T> pinned;
    QList<T> rest;
    for (const T &item : items)
        (isPinned(item) ? pinned : rest).append(item);
    const auto newestFirst = [&](const T &a, const T &b) { return updatedAt(a) > updatedAt(b); };
    std::stable_sort(pinned.begin(), pinned.end(), newestFirst);
    std::stable_sort(rest.begin(), rest.end(), newestFirst);

    Folded<T> result;
    result.shown = pinned;
    if (!expanded && rest.size() > cap) {
        result.shown.append(rest.mid(0, cap));
        result.hidden = int(rest.size() - cap);
    } else {
        result.shown.append(rest);
    }
    return result;
}

} // namespace SidebarChatFolding
