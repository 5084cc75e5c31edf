// Checks on a file that is about to become the live database (a restore or a
// launch recovery). Such a file may come from anywhere the user picked: it is
// opened read-only in SQLite's defensive mode with trusted_schema off, and
// its schema must be this version's, so that no trigger, view or virtual
// table of someone else's making can run once it is live.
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

    for (auto table = reference.tables.cbegin(); table != reference.tables.cend(); ++table) {
        const auto found = candidate.tables.constFind(table.key());
        if (found == candidate.tables.cend())
            throw layoutRefusal(QStringLiteral("the table “%1” is missing").arg(table.key()));
        for (const QString &column : table.value()) {
            if (!found->contains(column))
                throw layoutRefusal(QStringLiteral("the table “%1” lacks the column “%2”").arg(table.key(), column));
        }
    }
    for (auto object = candidate.objects.cbegin(); object != candidate.objects.cend(); ++object) {
        const auto ours = reference.objects.constFind(object.key());
        if (ours == reference.objects.cend() || ours.value() != object.value()) {
            const qsizetype colon = object.key().indexOf(QLatin1Char(':'));
            throw layoutRefusal(QStringLiteral("it contains an unknown %1 “%2”")
                                    .arg(object.key().left(colon), object.key().mid(colon + 1)));
        }
    }
}
