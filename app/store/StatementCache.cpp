#include "store/StatementCache.h"

sqlite3_stmt *EmailStore::StatementCache::bound(const QByteArray &sql, const Parameters &parameters)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, EmailStore::prepare(m_db, sql)).first;
    sqlite3_stmt *statement = found->second.get();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    EmailStore::bindParameters(statement, parameters);
    return statement;
}

void EmailStore::StatementCache::fail(sqlite3_stmt *statement)
{
    const QString message = EmailStore::errorMessage(m_db);
    sqlite3_reset(statement);
    throw StoreError::sqlite(message);
}

qint64 EmailStore::StatementCache::run(const QByteArray &sql, const Parameters &parameters)
{
    sqlite3_stmt *statement = bound(sql, parameters);
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(statement);
    const qint64 changes = sqlite3_changes64(m_db);
    sqlite3_reset(statement);
    return changes;
}

EmailStore::Rows EmailStore::StatementCache::query(const QByteArray &sql, const Parameters &parameters)
{
    sqlite3_stmt *statement = bound(sql, parameters);
    Rows rows;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            rows.append(EmailStore::readRow(statement));
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(statement);
            return rows;
        } else {
            fail(statement);
        }
    }
}
