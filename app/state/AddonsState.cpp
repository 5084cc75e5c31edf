#include "state/AddonsState.h"

#include "accounts/MailAccountProfile.h"
#include "state/AppState.h"

AddonsState::AddonsState(AppState &state)
    : m_state(state)
{
}

bool AddonsState::isCurrent(const TeamPrivacyContext &context, quint64 addonGeneration) const
{
    if (addonGeneration != addonProjectionGeneration.get())
        return false;
    const AccountSessionBoundary &session = m_state.accountSessionBoundary();
    return session.isActive && context.sessionID == MailAccountNames::lowerCaseID(session.id)
           && context.accountID == MailAccountNames::lowerCaseID(m_state.accountProfileID())
           && context.isDemo == m_state.isDemo();
}

std::optional<AISubscriptionAccessProjection> AddonsState::currentAISubscriptionAccess() const
{
    const std::optional<AISubscriptionAccessProjection> &stored = aiSubscriptionAccessProjection.get();
    if (stored && isCurrent(stored->context, stored->addonGeneration))
        return stored;
    return std::nullopt;
}

std::optional<TimesheetAccessProjection> AddonsState::currentTimesheetAccess() const
{
    const std::optional<TimesheetAccessProjection> &stored = timesheetAccessProjection.get();
    if (stored && isCurrent(stored->context, stored->addonGeneration))
        return stored;
    return std::nullopt;
}

QSet<QString> AddonsState::effectiveEnabledAddonIDs() const
{
    QSet<QString> enabled = enabledAddonIDs.get();

    const std::optional<AISubscriptionAccessProjection> invoices = currentAISubscriptionAccess();
    const bool invoicesGranted = invoices && invoices->canAccess
                                 && (invoices->supportsParticipants ? invoices->installed
                                                                    : enabled.contains(aiSubscriptionsAddonID));
    if (invoicesGranted)
        enabled.insert(aiSubscriptionsAddonID);
    else
        enabled.remove(aiSubscriptionsAddonID);

    const std::optional<TimesheetAccessProjection> timesheets = currentTimesheetAccess();
    if (timesheets && timesheets->installed)
        enabled.insert(timesheetsAddonID);
    else
        enabled.remove(timesheetsAddonID);
    return enabled;
}
