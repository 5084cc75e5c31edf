#include "state/AccountStore.h"

#include "state/AppState.h"
#include "store/EmailStore.h"

AccountStore::AccountStore(QString databasePath, bool automaticBackupsEnabled, std::shared_ptr<Clock> clock)
    : m_databasePath(std::move(databasePath))
    , m_automaticBackupsEnabled(automaticBackupsEnabled)
    , m_clock(std::move(clock))
{
}

std::shared_ptr<AccountStore> AccountStore::forState(const AppState &state)
{
    return std::make_shared<AccountStore>(state.accountPaths().databaseURL, !state.isDemo(), state.sharedClock());
}

std::shared_ptr<EmailStore> AccountStore::current() const
{
    std::lock_guard lock(m_mutex);
    return m_store;
}

std::shared_ptr<EmailStore> AccountStore::ensure()
{
    // Held while opening: two workers asking at once get the same store.
    std::lock_guard lock(m_mutex);
    if (!m_store) {
        if (m_databasePath.isEmpty())
            throw StoreError::sqlite(QStringLiteral("The account has no database path."));
        m_store = std::make_shared<EmailStore>(m_databasePath, m_automaticBackupsEnabled,
                                               EmailStore::AttachmentFileRemover{}, m_clock);
    }
    return m_store;
}

void AccountStore::adopt(std::shared_ptr<EmailStore> store)
{
    std::lock_guard lock(m_mutex);
    m_store = std::move(store);
}
