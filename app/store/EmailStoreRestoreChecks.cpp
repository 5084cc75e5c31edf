// Checks on a file that is about to become the live database (a restore or a
// launch recovery). Such a file may come from anywhere the user picked: it is
// opened read-only in SQLite's defensive mode with trusted_schema off. Every
// trigger, view, index and virtual table in it must be one this version makes,
// word for word, so that no code of someone else's making can run once it is
// live. Its tables may be those of an earlier version: the opening path adds
// what later versions brought, and a rehearsal of that upgrade on an empty
// copy of its tables proves it arrives at this version's tables and columns.
// Tables and columns this version does not know are left alone: they hold
// data only, and nothing here reads or writes them.
#include "store/EmailStore.h"
#include "store/RowCells.h"

#include "store/PosixFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

using RowCells::text;

struct SchemaShape
{
    // Ordinary tables (no virtual or shadow tables) → their column names.
    QHash<QString, QSet<QString>> tables;
    // "trigger:name", "view:name", "index:name", "virtual table:name" → SQL.
    QHash<QString, QString> objects;
};

// Formatting differences (line breaks, indentation) do not change meaning.
QString normalisedSql(const QString &sql)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return QString(sql).replace(whitespace, QStringLiteral(" ")).trimmed();
}

SchemaShape describe(sqlite3 *db)
{
    SchemaShape shape;
    QSet<QString> ordinaryTables;
    for (const EmailStore::Row &row :
         EmailStore::query(db, "SELECT name, type FROM pragma_table_list WHERE schema = 'main'")) {
        if (text(row, "type") == QLatin1String("table"))
            ordinaryTables.insert(text(row, "name"));
    }
    const EmailStore::Rows entries = EmailStore::query(
        db, "SELECT type, name, sql FROM sqlite_master WHERE substr(name, 1, 7) != 'sqlite_'");
    for (const EmailStore::Row &row : entries) {
        const QString type = text(row, "type");
        const QString name = text(row, "name");
        const QString sql = normalisedSql(text(row, "sql"));
        if (type == QLatin1String("table")) {
            if (ordinaryTables.contains(name)) {
                QSet<QString> columns;
                for (const EmailStore::Row &column :
                     EmailStore::query(db, "SELECT name FROM pragma_table_info(?)", {name}))
                    columns.insert(text(column, "name"));
                shape.tables.insert(name, columns);
            } else if (sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive)) {
                shape.objects.insert(QStringLiteral("virtual table:") + name, sql);
            }
            // Shadow tables of a virtual table hold its data; they carry no code.
        } else if (!(type == QLatin1String("index") && sql.isEmpty())) {
            // Indexes SQLite makes for UNIQUE and PRIMARY KEY have no SQL.
            shape.objects.insert(type + QLatin1Char(':') + name, sql);
        }
    }
    return shape;
}

// The schema of a database freshly created by this version, built once per
// process in a private temporary folder.
const SchemaShape &referenceShape(const std::function<SchemaShape()> &build)
{
    static const SchemaShape shape = build();
    return shape;
}

StoreError layoutRefusal(const QString &detail)
{
    return StoreError::sqlite(QStringLiteral("This file is not a mailbox backup of this version and cannot be "
                                             "restored safely: ")
                              + detail + QLatin1Char('.'));
}

// Runs one CREATE statement taken from a candidate's schema. A crafted
// schema entry could hold several statements; only a single one of the
// expected kind is accepted.
void createFromCandidate(sqlite3 *rehearsal, const QString &sql, QLatin1String kind)
{
    if (!sql.startsWith(kind, Qt::CaseInsensitive))
        throw layoutRefusal(QStringLiteral("its schema holds an entry that is not a plain definition"));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(rehearsal, utf8.constData(), int(utf8.size()), &raw, &tail) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        throw layoutRefusal(QStringLiteral("its schema cannot be read (%1)").arg(EmailStore::errorMessage(rehearsal)));
    }
    EmailStore::Statement statement(raw);
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        throw layoutRefusal(QStringLiteral("its schema holds an entry that is not a plain definition"));
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw layoutRefusal(QStringLiteral("its schema cannot be read (%1)").arg(EmailStore::errorMessage(rehearsal)));
}

// The tables and columns that the opening path makes of the candidate's
// tables and indexes, rehearsed in a private in-memory database that holds
// none of its rows, triggers or virtual tables: the indexes matter to the
// upgrade's upserts, the rest does not change which tables and columns
// result.
SchemaShape rehearseUpgrade(sqlite3 *db)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    const EmailStore::Connection rehearsal(raw);
    if (rc != SQLITE_OK)
        throw StoreError::sqlite(raw ? EmailStore::errorMessage(raw)
                                     : QStringLiteral("could not prepare the schema comparison"));
    sqlite3_db_config(rehearsal.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(rehearsal.get(), SQLITE_LIMIT_ATTACHED, 0);
    EmailStore::registerAddressFunctions(rehearsal.get());

    QSet<QString> ordinaryTables;
    for (const EmailStore::Row &row :
         EmailStore::query(db, "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"))
        ordinaryTables.insert(text(row, "name"));
    const EmailStore::Rows entries = EmailStore::query(db, "SELECT type, name, tbl_name, sql FROM sqlite_master "
                                   "WHERE type IN ('table', 'index') AND sql IS NOT NULL "
                                   "AND substr(name, 1, 7) != 'sqlite_' ORDER BY type = 'index'");
    for (const EmailStore::Row &row : entries) {
        const bool isTable = text(row, "type") == QLatin1String("table");
        if (!ordinaryTables.contains(text(row, isTable ? "name" : "tbl_name")))
            continue; // virtual tables, their shadow tables and what hangs on them
        createFromCandidate(rehearsal.get(), text(row, "sql"),
                            isTable ? QLatin1String("CREATE TABLE") : QLatin1String("CREATE "));
    }
    try {
        // The time only closes work sessions, of which an empty copy has none.
        EmailStore::upgradeSchema(rehearsal.get(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    } catch (const StoreError &failure) {
        throw layoutRefusal(QStringLiteral("it cannot be brought up to this version (%1)").arg(failure.message()));
    }
    return describe(rehearsal.get());
}

} // namespace

EmailStore::Connection EmailStore::openRestoreCandidate(const QString &path, const QString &fallbackMessage)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(PosixFile::nativePath(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection candidate(raw);
    if (rc != SQLITE_OK)
        throw StoreError::sqlite(raw ? errorMessage(raw) : fallbackMessage);
    sqlite3_db_config(candidate.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(candidate.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    exec(candidate.get(), "PRAGMA trusted_schema=OFF");
    sqlite3_busy_timeout(candidate.get(), 5000);
    return candidate;
}

void EmailStore::assertRestorableSchema(sqlite3 *db)
{
    const SchemaShape &reference = referenceShape([] {
        QTemporaryDir folder;
        if (!folder.isValid())
            throw StoreError::sqlite(QStringLiteral("could not prepare the schema comparison: ") + folder.errorString());
        const QString path = folder.filePath(QStringLiteral("mail.sqlite"));
        SchemaShape shape;
        {
            const EmailStore fresh(path, false);
            shape = describe(fresh.m_db.get());
        }
        // The folder goes away; a later file must not pass for this one.
        forgetPreparedDatabase(path);
        return shape;
    });
    const SchemaShape candidate = describe(db);

    for (auto object = candidate.objects.cbegin(); object != candidate.objects.cend(); ++object) {
        const auto ours = reference.objects.constFind(object.key());
        if (ours == reference.objects.cend() || ours.value() != object.value()) {
            const qsizetype colon = object.key().indexOf(QLatin1Char(':'));
            throw layoutRefusal(QStringLiteral("it contains an unknown %1 “%2”")
                                    .arg(object.key().left(colon), object.key().mid(colon + 1)));
        }
    }
    // Every version of the store kept its mail here; a file without it is
    // something else that merely carries the recovery marker.
    if (!candidate.tables.contains(QStringLiteral("emails")))
        throw layoutRefusal(QStringLiteral("the table “emails” is missing"));

    const SchemaShape upgraded = rehearseUpgrade(db);
    for (auto table = reference.tables.cbegin(); table != reference.tables.cend(); ++table) {
        const auto found = upgraded.tables.constFind(table.key());
        if (found == upgraded.tables.cend())
            throw layoutRefusal(QStringLiteral("the table “%1” is missing").arg(table.key()));
        for (const QString &column : table.value()) {
            if (!found->contains(column))
                throw layoutRefusal(QStringLiteral("the table “%1” lacks the column “%2”").arg(table.key(), column));
        }
    }
}
