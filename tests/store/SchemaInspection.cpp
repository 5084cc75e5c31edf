#include "SchemaInspection.h"

namespace SchemaTesting {

namespace {
const QString addedMark = QStringLiteral(" (added)");
}

RawDatabase::RawDatabase(const QString &path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK)
        m_openError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no handle");
}

RawDatabase::~RawDatabase()
{
    sqlite3_close_v2(m_db);
}

QString RawDatabase::exec(const QByteArray &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString text = message ? QString::fromUtf8(message) : QStringLiteral("failed");
    sqlite3_free(message);
    return text;
}

QList<QStringList> RawDatabase::rows(const QByteArray &sql, const QStringList &parameters)
{
    const auto failure = [this] {
        return QList<QStringList>{{QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db))}};
    };
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return failure();
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray bytes = parameters[i].toUtf8();
        sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    QList<QStringList> result;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                row << QStringLiteral("NULL");
            } else {
                row << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
            }
        }
        result << row;
    }
    if (rc != SQLITE_DONE)
        result = failure();
    sqlite3_finalize(statement);
    return result;
}

QString RawDatabase::value(const QByteArray &sql, const QStringList &parameters)
{
    const QList<QStringList> all = rows(sql, parameters);
    if (all.isEmpty() || all.first().isEmpty())
        return QStringLiteral("(no row)");
    return all.first().first();
}

QSet<QString> objectNames(RawDatabase &db, const char *type)
{
    QSet<QString> names;
    const auto all = db.rows("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                             {QString::fromLatin1(type)});
    for (const QStringList &row : all)
        names.insert(row.value(0));
    return names;
}

QStringList columnsOf(RawDatabase &db, const QString &table)
{
    const auto info = db.rows(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid", {table});
    int keyColumns = 0;
    for (const QStringList &row : info)
        keyColumns += row.value(4) != QLatin1String("0") ? 1 : 0;
    QStringList columns;
    for (const QStringList &row : info) {
        QString text = row.value(0) + QLatin1Char(' ') + row.value(1);
        if (row.value(2) == QLatin1String("1"))
            text += QStringLiteral(" NOT NULL");
        if (row.value(3) != QLatin1String("NULL"))
            text += QStringLiteral(" DEFAULT ") + row.value(3);
        if (keyColumns == 1 && row.value(4) == QLatin1String("1"))
            text += QStringLiteral(" PRIMARY KEY");
        columns << text;
    }
    return columns;
}

QString compositeKeyOf(RawDatabase &db, const QString &table)
{
    const auto key = db.rows("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table});
    if (key.size() < 2)
        return {};
    QStringList names;
    for (const QStringList &row : key)
        names << row.value(0);
    return names.join(QStringLiteral(", "));
}

QString indexColumnsOf(RawDatabase &db, const QString &index)
{
    const auto keys = db.rows(
        "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {index});
    QStringList columns;
    for (const QStringList &row : keys) {
        QString text = row.value(0);
        if (row.value(2).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" COLLATE ") + row.value(2);
        if (row.value(1) == QLatin1String("1"))
            text += QStringLiteral(" DESC");
        columns << text;
    }
    return columns.join(QStringLiteral(", "));
}

QString tableOf(RawDatabase &db, const QString &object)
{
    return db.value("SELECT tbl_name FROM sqlite_master WHERE name = ?", {object});
}

bool indexIsUnique(RawDatabase &db, const QString &table, const QString &index)
{
    return db.value("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?", {table, index})
           == QLatin1String("1");
}

bool indexIsPartial(RawDatabase &db, const QString &table, const QString &index)
{
    return db.value("SELECT partial FROM pragma_index_list(?) WHERE name = ?", {table, index})
           == QLatin1String("1");
}

QString withoutMark(const char *column)
{
    QString text = QString::fromUtf8(column);
    if (text.endsWith(addedMark))
        text.chop(addedMark.size());
    return text;
}

bool isAddedColumn(const char *column)
{
    return QString::fromUtf8(column).endsWith(addedMark);
}

} // namespace SchemaTesting

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace SchemaTesting {

namespace {

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// FTS5 keeps its data in shadow tables named after the virtual table.
bool isFullTextShadow(const QString &table)
{
    for (const char *name : fullTextTables()) {
        if (table.startsWith(QString::fromUtf8(name) + QLatin1Char('_')))
            return true;
    }
    return false;
}

} // namespace

void expectSchemaShape(RawDatabase &db, const QList<Source> &sources)
{
    QSet<QString> expectedTables;
    for (const TableShape &shape : tableShapes()) {
        if (!sources.contains(shape.source))
            continue;
        expectedTables.insert(QString::fromUtf8(shape.name));
        SCOPED_TRACE(shape.name);
        QStringList expectedColumns;
        for (const char *column : shape.columns)
            expectedColumns << withoutMark(column);
        if (sources.contains(Source::afterColumnAdditions)) {
            for (const char *column : shape.laterColumns)
                expectedColumns << QString::fromUtf8(column);
        }
        EXPECT_EQ(columnsOf(db, QString::fromUtf8(shape.name)), expectedColumns);
        EXPECT_EQ(compositeKeyOf(db, QString::fromUtf8(shape.name)),
                  QString::fromUtf8(shape.compositeKey));
    }
    if (sources.contains(Source::opening)) {
        for (const char *name : fullTextTables())
            expectedTables.insert(QString::fromUtf8(name));
    }
    QSet<QString> actualTables;
    for (const QString &table : objectNames(db, "table")) {
        if (!isFullTextShadow(table))
            actualTables.insert(table);
    }
    EXPECT_EQ(sortedList(actualTables), sortedList(expectedTables));

    QSet<QString> expectedIndexes;
    for (const IndexShape &shape : indexShapes()) {
        if (!sources.contains(shape.source))
            continue;
        const QString name = QString::fromUtf8(shape.name);
        expectedIndexes.insert(name);
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(tableOf(db, name), QString::fromUtf8(shape.table));
        EXPECT_EQ(indexColumnsOf(db, name), QString::fromUtf8(shape.columns));
        EXPECT_EQ(indexIsUnique(db, QString::fromUtf8(shape.table), name), shape.unique);
        EXPECT_EQ(indexIsPartial(db, QString::fromUtf8(shape.table), name), shape.partial);
    }
    EXPECT_EQ(sortedList(objectNames(db, "index")), sortedList(expectedIndexes));

    QSet<QString> expectedTriggers;
    for (const TriggerShape &shape : triggerShapes()) {
        if (!sources.contains(shape.source))
            continue;
        const QString name = QString::fromUtf8(shape.name);
        expectedTriggers.insert(name);
        EXPECT_EQ(tableOf(db, name), QString::fromUtf8(shape.table)) << shape.name;
    }
    EXPECT_EQ(sortedList(objectNames(db, "trigger")), sortedList(expectedTriggers));
}

} // namespace SchemaTesting
