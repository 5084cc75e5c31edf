#include "shell/core/HostingWindowTracking.h"

#include "state/AppState.h"

HostingWindowTracking::HostingWindowTracking(AppState &state)
    : m_state(state)
{
}

bool HostingWindowTracking::report(std::optional<int> number)
{
    if (number == m_number)
        return false;
    if (m_number)
        teamContentWindowDidDetach(m_state, *m_number);
    m_number = number;
    if (m_number)
        m_state.teamChatView().teamContentWindowNumbers.insert(*m_number);
    return true;
}

void HostingWindowTracking::rootViewShown()
{
    if (m_number)
        m_state.teamChatView().teamContentWindowNumbers.insert(*m_number);
}

void HostingWindowTracking::rootViewGone()
{
    if (m_number)
        teamContentWindowDidDetach(m_state, *m_number);
}

void HostingWindowTracking::teamContentWindowDidDetach(AppState &state, int number)
{
    TeamChatViewState &chat = state.teamChatView();
    chat.teamContentWindowNumbers.remove(number);
    chat.teamChatViewingLatestByWindow.remove(number);
    if (chat.teamChatVisibleReadWindowNumber == number) {
        chat.teamChatReadFlushID.reset();
        chat.teamChatVisibleReadIDs.clear();
        chat.teamChatVisibleReadChannelID.reset();
        chat.teamChatVisibleReadSessionID.reset();
        chat.teamChatVisibleReadWindowNumber.reset();
    }
}
