#include "store/EmailStore.h"

#include "store/StoreLogging.h"

void EmailStore::takeAutomaticBackupIfDue()
{
    // Nothing here may fail the opening: the mailbox is already usable, and
    // the user learns from startupBackupWarning why no copy was made.
    try {
        const AutomaticBackupOutcome outcome = createAutomaticBackupIfDue();
        if (outcome.skipNotice) {
            // Skipping is right (the copy's lab could not be proven), but a
            // mailbox that silently stops being backed up is not.
            qCWarning(lcStore) << "automatic backup skipped: collaboration data without a workspace binding";
            m_startupBackupWarning = *outcome.skipNotice;
        }
    } catch (const std::exception &failure) {
        qCWarning(lcStore) << "automatic backup did not finish";
        m_startupBackupWarning =
            QStringLiteral("The mailbox opened safely, but its automatic backup did not finish: ")
            + QString::fromUtf8(failure.what());
    }
}
