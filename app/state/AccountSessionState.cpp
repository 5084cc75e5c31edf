#include "state/AccountSessionState.h"

#include "domain/Localized.h"
#include "state/AppState.h"
#include "state/CredentialState.h"

const QString AccountSessionState::unknownLegacyArchiveOwner = QStringLiteral("__unknown_legacy_archive__");

namespace {

const QString kTagRulesKey = QStringLiteral("tagRules");

} // namespace

AccountSessionState::AccountSessionState(AppState &state)
    : m_state(state)
{
    accountSwitchInProgress.setChangeHandler([this](const bool &previous) {
        if (previous && !accountSwitchInProgress())
            emit accountSwitchAbandoned();
    });
}

AccountSessionState::~AccountSessionState() = default;

void AccountSessionState::restore()
{
    // Nothing of this group is persisted: every field starts empty.
}

QString AccountSessionState::archiveOwnerMismatchMessage() const
{
    const std::optional<QString> &owner = archiveOwnerMailbox();
    if (owner == unknownLegacyArchiveOwner) {
        return localized(QStringLiteral(
            "This existing workspace could not be tied safely to a mailbox. Its local data is kept isolated; connect "
            "the mailbox as a separate account instead of reusing this workspace."));
    }
    const QString bound = owner && !owner->trimmed().isEmpty() ? *owner : localized(QStringLiteral("another mailbox"));
    return localizedFormat(QStringLiteral("This workspace remains bound to %@. Switch to that account, or connect this "
                                          "mailbox as a separate account with its own local workspace."),
                           {bound});
}

bool AccountSessionState::preservesArchiveOwnerOutsideDatabase() const
{
    const CredentialState &credentials = m_state.credentials();
    if (credentials.credentialsLocked() || credentials.optionalSecretsUnavailable())
        return true;
    if (m_state.accountDefaults().data(kTagRulesKey).has_value())
        return true;
    return credentials.holdsOptionalSecret(SecretWriteKind::calendarFeeds);
}
