#pragma once

#include "SchemaExpectations.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// A bare SQLite connection and readers of a database's shape, for tests that
// look at the schema without going through EmailStore.
namespace SchemaTesting {

class RawDatabase
{
public:
    explicit RawDatabase(const QString &path);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    // SQLite's message when the file could not be opened; empty otherwise.
    QString openError() const { return m_openError; }

    // Runs a whole script with sqlite3_exec: an empty text on success,
    // SQLite's message otherwise.
    QString exec(const QByteArray &sql);
    // Every row of one statement, each cell as text and NULL as "NULL".
    // Parameters are bound as text, in order. A failure gives one row
    // holding "error: " and SQLite's message, so that comparisons show it.
    QList<QStringList> rows(const QByteArray &sql, const QStringList &parameters = {});
    // The first cell of the first row, or "(no row)".
    QString value(const QByteArray &sql, const QStringList &parameters = {});

private:
    sqlite3 *m_db = nullptr;
    QString m_openError;
};

// Names of the schema objects of one type ('table', 'index', 'trigger'),
// without SQLite's own (sqlite_%) objects.
QSet<QString> objectNames(RawDatabase &db, const char *type);
// The columns of a table, rendered like TableShape::columns (without marks).
QStringList columnsOf(RawDatabase &db, const QString &table);
// The columns of a composite primary key, "a, b"; empty for none or one.
QString compositeKeyOf(RawDatabase &db, const QString &table);
// The key columns of an index, rendered like IndexShape::columns.
QString indexColumnsOf(RawDatabase &db, const QString &index);
// The table an index or trigger belongs to.
QString tableOf(RawDatabase &db, const QString &object);
bool indexIsUnique(RawDatabase &db, const QString &table, const QString &index);
bool indexIsPartial(RawDatabase &db, const QString &table, const QString &index);

// Checks, with gtest expectations, that the database holds exactly the
// tables, columns, indexes and triggers of the given sources, each in the
// shape written down in SchemaExpectations.
void expectSchemaShape(RawDatabase &db, const QList<Source> &sources);

// A column text of TableShape without its " (added)" mark.
QString withoutMark(const char *column);
bool isAddedColumn(const char *column);

} // namespace SchemaTesting
