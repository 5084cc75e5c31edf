#pragma once

#include "store/EmailStore.h"

#include <mutex>
#include <utility>

// Reaches the private connection and statement helpers of an open EmailStore,
// taking the store's lock as its own public operations do. Tests only.
class EmailStoreTestAccess
{
public:
    static sqlite3 *connection(EmailStore &store) { return store.m_db.get(); }

    // The store's own lock: held by a test, it keeps a worker's store call
    // waiting (calls from the holding thread still pass).
    static std::recursive_mutex &lock(EmailStore &store) { return store.m_mutex; }

    static void run(EmailStore &store, QByteArrayView sql, const EmailStore::Parameters &parameters = {})
    {
        std::lock_guard lock(store.m_mutex);
        store.run(sql, parameters);
    }

    static EmailStore::Rows query(EmailStore &store, QByteArrayView sql,
                                  const EmailStore::Parameters &parameters = {})
    {
        std::lock_guard lock(store.m_mutex);
        return store.query(sql, parameters);
    }

    template<typename Body>
    static auto inTransaction(EmailStore &store, Body &&body)
    {
        std::lock_guard lock(store.m_mutex);
        return store.inTransaction(std::forward<Body>(body));
    }

    // The attachment-list reconciliation with an expected change key (no
    // public operation passes one), in a transaction of its own.
    static bool reconcileMailAttachments(EmailStore &store, const QString &emailId,
                                         const QList<EWSAttachmentInfo> &attachments,
                                         const std::optional<QString> &expectedChangeKey)
    {
        std::lock_guard lock(store.m_mutex);
        return store.inTransaction(
            [&] { return store.reconcileMailAttachments(emailId, attachments, expectedChangeKey); });
    }

    // Queues one collaboration operation as the entity operations do, in a
    // transaction of its own.
    static bool enqueueOutboxOperation(EmailStore &store, const TeamOutboxOperation &operation,
                                       TeamOutboxConflict onConflict = TeamOutboxConflict::fail)
    {
        std::lock_guard lock(store.m_mutex);
        return store.inTransaction([&] { return store.teamEnqueueOutboxOperation(operation, onConflict); });
    }

    // The chat merges that pulled pages run, each in a transaction of its own.
    static bool reduceChannelMutation(EmailStore &store, const TeamChannelMutation &mutation,
                                      const std::optional<QString> &protectedChannelID)
    {
        std::lock_guard lock(store.m_mutex);
        return store.inTransaction([&] { return store.teamReduceChannelMutation(mutation, protectedChannelID); });
    }
};
