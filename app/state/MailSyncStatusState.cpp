#include "state/MailSyncStatusState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

namespace {

const QString kImportCutoffKey = QStringLiteral("importCutoff");
const QString kDetailRetryKey = QStringLiteral("syncDetailRetryIDs.v1");
const QString kAttachmentRetryKey = QStringLiteral("syncAttachmentRetryIDs.v1");

} // namespace

MailSyncStatusState::MailSyncStatusState(AppState &state)
    : m_state(state)
{
}

void MailSyncStatusState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    m_syncDetailRetryIDs = StatePersistence::readStringSet(defaults, kDetailRetryKey);
    m_syncAttachmentRetryIDs = StatePersistence::readStringSet(defaults, kAttachmentRetryKey);
}

std::optional<QDateTime> MailSyncStatusState::importCutoff() const
{
    return StatePersistence::readDate(m_state.accountDefaults(), kImportCutoffKey);
}

void MailSyncStatusState::setImportCutoff(const std::optional<QDateTime> &cutoff)
{
    StatePersistence::write(m_state.accountDefaults(), kImportCutoffKey, cutoff);
}

void MailSyncStatusState::setSyncDetailRetryIDs(QSet<QString> ids)
{
    m_syncDetailRetryIDs = std::move(ids);
    StatePersistence::write(m_state.accountDefaults(), kDetailRetryKey, m_syncDetailRetryIDs);
}

void MailSyncStatusState::setSyncAttachmentRetryIDs(QSet<QString> ids)
{
    m_syncAttachmentRetryIDs = std::move(ids);
    StatePersistence::write(m_state.accountDefaults(), kAttachmentRetryKey, m_syncAttachmentRetryIDs);
}

bool MailSyncStatusState::mailboxMutationInProgress() const
{
    return activeMailMutationCount() >= 1 || mailReconciliationInProgress() || !mailMoveItemIDsInFlight().isEmpty();
}
