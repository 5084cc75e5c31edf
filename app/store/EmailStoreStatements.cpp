#include "store/EmailStore.h"

namespace {

// Makes SQLite copy text and blob bytes while binding, so the caller's
// buffers need not outlive the call.
const sqlite3_destructor_type transientBytes = SQLITE_TRANSIENT;

void bind(sqlite3_stmt *statement, int position, const SQLValue &value)
{
    // Bind results are deliberately not checked: a parameter beyond the
    // statement's placeholders is dropped, a placeholder without one stays NULL.
    switch (value.kind()) {
    case SQLValue::Kind::text: {
        // Bound up to the first NUL, as a C string would be.
        const QByteArray utf8 = value.textValue()->toUtf8();
        sqlite3_bind_text(statement, position, utf8.constData(), -1, transientBytes);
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
            sqlite3_bind_zeroblob(statement, position, 0); // zero-length, not NULL
        else
            sqlite3_bind_blob64(statement, position, bytes.constData(),
                                sqlite3_uint64(bytes.size()), transientBytes);
        break;
    }
    case SQLValue::Kind::null:
        sqlite3_bind_null(statement, position);
        break;
    }
}

} // namespace

EmailStore::Statement &EmailStore::Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        finalize();
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void EmailStore::Statement::finalize()
{
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

QString EmailStore::errorMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

EmailStore::Statement EmailStore::prepare(sqlite3 *db, QByteArrayView sql, const Parameters &parameters)
{
    Q_ASSERT(db);
    // NUL-terminated copy: only the first statement of the text is compiled.
    const QByteArray text = sql.toByteArray();
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), -1, &raw, nullptr);
    if (rc != SQLITE_OK || !raw) {
        // A text with no statement (blank, only a comment) returns OK and no
        // statement; SQLite's message then still says "not an error".
        sqlite3_finalize(raw);
        throw StoreError::sqlite(errorMessage(db));
    }
    Statement statement(raw);
    bindParameters(raw, parameters);
    return statement;
}

void EmailStore::bindParameters(sqlite3_stmt *statement, const Parameters &parameters)
{
    for (qsizetype i = 0; i < parameters.size(); ++i)
        bind(statement, int(i + 1), parameters.at(i));
}

void EmailStore::run(sqlite3 *db, QByteArrayView sql, const Parameters &parameters)
{
    Statement statement = prepare(db, sql, parameters);
    if (sqlite3_step(statement) != SQLITE_DONE) {
        // The message is read before finalizing, which may reset it.
        const QString message = errorMessage(db);
        throw StoreError::sqlite(message);
    }
}

EmailStore::Row EmailStore::readRow(sqlite3_stmt *statement)
{
    Row row;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            row.insert(name, SQLValue(qint64(sqlite3_column_int64(statement, i))));
            break;
        case SQLITE_FLOAT:
            row.insert(name, SQLValue(sqlite3_column_double(statement, i)));
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            if (!text) // only when SQLite ran out of memory converting the value
                throw StoreError::sqlite(QStringLiteral("out of memory"));
            row.insert(name, SQLValue(QString::fromUtf8(text)));
            break;
        }
        case SQLITE_BLOB: {
            const void *bytes = sqlite3_column_blob(statement, i);
            const int length = sqlite3_column_bytes(statement, i);
            row.insert(name, SQLValue(bytes && length > 0
                                          ? QByteArray(static_cast<const char *>(bytes), length)
                                          : QByteArray("")));
            break;
        }
        default:
            row.insert(name, SQLValue::null());
            break;
        }
    }
    return row;
}

EmailStore::Rows EmailStore::query(sqlite3 *db, QByteArrayView sql, const Parameters &parameters)
{
    Statement statement = prepare(db, sql, parameters);
    Rows rows;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            rows.append(readRow(statement));
        } else if (rc == SQLITE_DONE) {
            return rows;
        } else {
            const QString message = errorMessage(db);
            throw StoreError::sqlite(message);
        }
    }
}

void EmailStore::exec(sqlite3 *db, QByteArrayView script, const QString &fallbackMessage)
{
    const QByteArray text = script.toByteArray();
    char *error = nullptr;
    const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        if (message.isEmpty())
            message = fallbackMessage;
        throw StoreError::sqlite(message);
    }
    sqlite3_free(error);
}

void EmailStore::execIgnoringFailure(sqlite3 *db, QByteArrayView script) noexcept
{
    const QByteArray text = script.toByteArray();
    sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr);
}

bool EmailStore::tableExists(const QString &name, sqlite3 *db)
{
    return !query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1", {name})
                .isEmpty();
}

EmailStore::Statement EmailStore::prepare(QByteArrayView sql, const Parameters &parameters)
{
    return prepare(m_db.get(), sql, parameters);
}

void EmailStore::run(QByteArrayView sql, const Parameters &parameters)
{
    run(m_db.get(), sql, parameters);
}

EmailStore::Rows EmailStore::query(QByteArrayView sql, const Parameters &parameters)
{
    return query(m_db.get(), sql, parameters);
}
