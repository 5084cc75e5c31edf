#include "store/StatementCache.h"

namespace {

void bindValue(sqlite3_stmt *statement, int position, const SQLValue &value)
{
    switch (value.kind()) {
    case SQLValue::Kind::text: {
        const QByteArray utf8 = value.textValue()->toUtf8();
        sqlite3_bind_text(statement, position, utf8.constData(), -1, SQLITE_TRANSIENT);
        break;
    }
    case SQLValue::Kind::real:
        sqlite3_bind_double(statement, position, *value.realValue());
        break;
    case SQLValue::Kind::integer:
        sqlite3_bind_int64(statement, position, *value.intValue());
        break;
    case SQLValue::Kind::blob: {
        const QByteArray bytes = *value.blobValue();
        if (bytes.isEmpty())
            sqlite3_bind_zeroblob(statement, position, 0);
        else
            sqlite3_bind_blob64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
        break;
    }
    case SQLValue::Kind::null:
        sqlite3_bind_null(statement, position);
        break;
    }
}

} // namespace

sqlite3_stmt *EmailStore::StatementCache::bound(const QByteArray &sql, const Parameters &parameters)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, EmailStore::prepare(m_db, sql)).first;
    sqlite3_stmt *statement = found->second.get();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (qsizetype i = 0; i < parameters.size(); ++i)
        bindValue(statement, int(i + 1), parameters.at(i));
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
