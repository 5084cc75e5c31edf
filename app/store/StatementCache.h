#pragma once

#include "store/EmailStore.h"

#include <map>

// Statements compiled once and reused for every row of a batch (a sync page,
// a finalisation of queued deletions): a statement run once per message is
// compiled once per batch instead of once per message. Parameters are bound
// as EmailStore::prepare binds them. Lives only as long as the batch, on the
// connection of the store that made it; not thread-safe on its own (the
// store's lock covers it).
class EmailStore::StatementCache
{
public:
    explicit StatementCache(sqlite3 *db) : m_db(db) {}

    // One step that must end with SQLITE_DONE; returns the rows it changed.
    qint64 run(const QByteArray &sql, const Parameters &parameters = {});
    // Every row, each value by its storage class.
    Rows query(const QByteArray &sql, const Parameters &parameters = {});

private:
    // The compiled statement, reset and bound to `parameters`.
    sqlite3_stmt *bound(const QByteArray &sql, const Parameters &parameters);
    // Throws StoreError::sqlite with the connection's message after resetting.
    [[noreturn]] void fail(sqlite3_stmt *statement);

    sqlite3 *m_db;
    std::map<QByteArray, Statement> m_statements;
};
