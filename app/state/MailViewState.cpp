#include "state/MailViewState.h"

#include "ai/BackgroundMailIntelligence.h"
#include "state/AppState.h"
#include "sync/MailSyncDriver.h"

MailViewState::MailViewState(AppState &state)
    : filters(SearchFilters(state.clock()))
    , m_state(state)
{
    filters.setChangeHandler([this](const SearchFilters &previous) { filtersChanged(previous); });
    selectedEmailID.setChangeHandler([this](const std::optional<QString> &) { selectionChanged(); });
    // The inbox figures belong to the mailbox they were read from.
    QObject::connect(&state.accountConnection(), &AccountConnectionState::mailboxIdentityChanged, &state,
                     [this] { inboxInfo.set(std::nullopt); });
}

bool MailViewState::changesTypedText(const SearchFilters &previous, const SearchFilters &current)
{
    return previous.text != current.text || previous.sender != current.sender
           || previous.recipient != current.recipient || previous.subject != current.subject
           || previous.bodyText != current.bodyText;
}

void MailViewState::filtersChanged(const SearchFilters &previous)
{
    const SearchFilters &current = filters.get();
    if (previous == current)
        return;
    m_state.backgroundMailIntelligence().scheduleEmailReload(changesTypedText(previous, current));
    if (previous.folderKey != current.folderKey)
        m_state.mailSyncDriver().refreshScopedChipCounts();
}

void MailViewState::selectionChanged()
{
    const std::optional<Email> &opened = directlyOpenedEmail.get();
    if (!opened)
        return;
    const std::optional<QString> &selected = selectedEmailID.get();
    if (!selected || *selected != opened->id)
        directlyOpenedEmail.set(std::nullopt);
}
