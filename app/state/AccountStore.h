#pragma once

#include <QString>

#include <memory>
#include <mutex>

class AppState;
class Clock;
class EmailStore;

// The account's long-lived store connection (the state's `store`): absent
// until start-up, or the first operation that needs it, opens the account
// database; then kept for the life of the state.
//
// Thread-safe. Work running on a worker captures shared() so the holder
// outlives the state if need be; the result of that work is still applied
// only while the account session is current.
class AccountStore : public std::enable_shared_from_this<AccountStore>
{
public:
    AccountStore(QString databasePath, bool automaticBackupsEnabled, std::shared_ptr<Clock> clock);
    static std::shared_ptr<AccountStore> forState(const AppState &state);

    std::shared_ptr<AccountStore> shared() { return shared_from_this(); }

    // The open store, or null while none is open.
    std::shared_ptr<EmailStore> current() const;

    // The open store, opening the account database first when none is open
    // (automatic backups on, except for a demo account). Opening blocks:
    // call it on a worker thread. Throws the store's opening error; nothing
    // is kept then.
    std::shared_ptr<EmailStore> ensure();

    // Keeps a store opened elsewhere (start-up opens it in its own task).
    void adopt(std::shared_ptr<EmailStore> store);

    const QString &databasePath() const { return m_databasePath; }

private:
    const QString m_databasePath;
    const bool m_automaticBackupsEnabled;
    const std::shared_ptr<Clock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<EmailStore> m_store;
};
