#pragma once

#include <optional>

class AppState;

// Which window hosts the account's content, as the root view learns it from
// the window reader: team chat reads the set of such windows to tell whether
// chat is on screen. Windows are identified by a number that is stable for
// the life of a top-level window (see WindowNumbers in the views).
class HostingWindowTracking
{
public:
    explicit HostingWindowTracking(AppState &state);

    std::optional<int> hostingWindowNumber() const { return m_number; }

    // A report of the reader. An equal report changes nothing (false);
    // otherwise the previous window is detached first, then the new number
    // is kept and, when it is a number, recorded as a content window (true).
    bool report(std::optional<int> number);

    // The root view is shown again: its window counts as a content window.
    void rootViewShown();
    // The root view goes away: its window no longer shows the content.
    void rootViewGone();

    // Forgets a window that no longer shows the content: its number, its chat
    // viewing state and a read-receipt flush that belonged to it.
    static void teamContentWindowDidDetach(AppState &state, int number);

private:
    AppState &m_state;
    std::optional<int> m_number;
};
