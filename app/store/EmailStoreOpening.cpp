#include "store/EmailStore.h"

#include "store/FileSystemError.h"
#include "store/PreparedDatabases.h"
#include "store/StoreLogging.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

constexpr int busyTimeoutMilliseconds = 5000;
const char recoverySchemaMigration[] = "migration.recovery-schema-v2-collaboration-reliability";

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

void setPermissions(const QString &path, std::filesystem::perms permissions)
{
    std::error_code error;
    std::filesystem::permissions(fsPath(path), permissions, std::filesystem::perm_options::replace,
                                 error);
    if (error)
        throw FileSystemError(QStringLiteral("change the permissions of"), path, error.value());
}

// A file's description for the sentences that wrap file-system failures.
QString describe(const std::exception &error)
{
    if (const auto *fileError = dynamic_cast<const FileSystemError *>(&error))
        return fileError->localizedDescription();
    return QString::fromUtf8(error.what());
}

// True when the file at hand has been through the whole opening: a file that
// merely reuses a forgotten inode lacks the last migration's record.
bool carriesRecoveryRecord(sqlite3 *db)
{
    try {
        return !EmailStore::query(db, "SELECT 1 FROM app_metadata WHERE key = ? LIMIT 1",
                                  {QString::fromLatin1(recoverySchemaMigration)})
                    .isEmpty();
    } catch (const StoreError &) {
        return false;
    }
}

} // namespace

EmailStore::EmailStore(const QString &path,
                       bool automaticBackupsEnabled,
                       AttachmentFileRemover attachmentFileRemover,
                       std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : Clock::system())
{
    // Step 2: locations and the attachment remover.
    m_databaseURL = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString directory = QFileInfo(m_databaseURL).absolutePath();
    m_attachmentFiles.rootDirectory = QDir::cleanPath(directory + QStringLiteral("/Attachments"));
    if (attachmentFileRemover) {
        m_attachmentFileRemover = std::move(attachmentFileRemover);
    } else {
        const AttachmentFiles files = m_attachmentFiles;
        m_attachmentFileRemover = [files](const QString &relPath) {
            AttachmentFiles::removeIfPresent(files.copyDirectory(relPath));
        };
    }

    // Steps 3 and 4: the folder, owner-only where it is ours.
    std::error_code error;
    std::filesystem::create_directories(fsPath(directory), error);
    if (error)
        throw FileSystemError(QStringLiteral("create the folder"), directory, error.value());
    hardenOwnedDatabaseDirectory(directory);

    openConnection(automaticBackupsEnabled);
}

EmailStore::~EmailStore() = default;

void EmailStore::openConnection(bool automaticBackupsEnabled)
{
    // Step 5: only a file that existed before is backed up automatically.
    const bool fileExisted = QFileInfo::exists(m_databaseURL);

    // Step 6.
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(m_databaseURL.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    Connection db(raw); // closed on every failure below
    if (rc != SQLITE_OK) {
        throw StoreError::sqlite(raw ? errorMessage(raw)
                                     : QStringLiteral("cannot open ") + m_databaseURL);
    }

    // Step 7.
    try {
        hardenDatabaseFiles(m_databaseURL);
    } catch (const std::exception &failure) {
        throw StoreError::sqlite(QStringLiteral("Could not protect the local mailbox file: ")
                                 + describe(failure));
    }

    // Step 8.
    sqlite3_busy_timeout(db.get(), busyTimeoutMilliseconds);
    registerAddressFunctions(db.get());

    std::optional<PreparedDatabases::State> prepared = PreparedDatabases::lookup(m_databaseURL);
    if (prepared && !carriesRecoveryRecord(db.get()))
        prepared.reset();

    if (prepared) {
        // Already checked and migrated in this process: only what lives on
        // the connection itself.
        registerTeamContains(db.get());
        m_acceleratedTextSearchAvailable = prepared->acceleratedTextSearchAvailable;
    } else {
        // Step 9.
        assertQuickCheck(db.get(), QStringLiteral("opening the local mailbox"));
        // Steps 10 to 14.
        upgradeSchema(db.get(), m_clock->now());
        // Step 15: optional; never fails the opening.
        m_acceleratedTextSearchAvailable = configureAcceleratedTextSearch(db.get());
        configureTeamChatSearch(db.get());
        PreparedDatabases::remember(m_databaseURL, {m_acceleratedTextSearchAvailable});
    }

    m_db = std::move(db);

    // Step 16.
    if (automaticBackupsEnabled && fileExisted)
        takeAutomaticBackupIfDue();

    // Step 17: -wal and -shm files created since step 7.
    try {
        hardenDatabaseFiles(m_databaseURL);
    } catch (const std::exception &failure) {
        m_db.reset();
        throw StoreError::sqlite(QStringLiteral("Could not protect the local mailbox files: ")
                                 + describe(failure));
    }
}

void EmailStore::upgradeSchema(sqlite3 *db, const QDateTime &now)
{
    // Autocommit: statements before a failing one stay applied.
    exec(db, StoreSchema::script(), QStringLiteral("schema creation failed"));
    addMissingColumns(db);
    ensureTodayAdditiveSchema(db);
    exec(db, StoreSchema::cleanupTodoNoteLinksTrigger(), QStringLiteral("trigger failed"));
    runMigrations(db, now);
}

bool EmailStore::acceleratedTextSearchAvailable() const
{
    std::lock_guard lock(m_mutex);
    return m_acceleratedTextSearchAvailable;
}

void EmailStore::removeAttachmentFile(const QString &relPath) const
{
    // The remover may run on any thread and touches no connection state.
    m_attachmentFileRemover(relPath);
}

void EmailStore::forgetPreparedDatabase(const QString &path)
{
    PreparedDatabases::forget(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void EmailStore::hardenOwnedDatabaseDirectory(const QString &directory)
{
    const QFileInfo info(QDir::cleanPath(directory));
    const QString parentName = QFileInfo(info.absolutePath()).fileName();
    if (info.fileName() == QLatin1String("QuorvexMail") || parentName == QLatin1String("Accounts"))
        setPermissions(info.absoluteFilePath(), std::filesystem::perms::owner_all);
}

void EmailStore::hardenDatabaseFiles(const QString &databasePath)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = databasePath + QLatin1String(suffix);
        if (QFileInfo::exists(file))
            setPermissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

void EmailStore::assertQuickCheck(sqlite3 *db, const QString &context)
{
    const auto unverifiable = [&]() {
        return StoreError::sqlite(QStringLiteral("Could not verify the database while ") + context
                                  + QStringLiteral(": ") + errorMessage(db));
    };
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK || !raw) {
        const StoreError failure = unverifiable();
        sqlite3_finalize(raw);
        throw failure;
    }
    Statement statement(raw);
    bool anyRow = false;
    QStringList problems;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw unverifiable();
        anyRow = true;
        if (sqlite3_column_type(statement, 0) != SQLITE_TEXT)
            continue;
        const QString text = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        if (text.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems.append(text);
    }
    if (anyRow && problems.isEmpty())
        return;
    const QString detail = anyRow ? QStringList(problems.mid(0, 3)).join(QStringLiteral("; "))
                                  : QStringLiteral("quick_check returned no result");
    qCWarning(lcStore) << "integrity check failed while" << context;
    throw StoreError::sqlite(QStringLiteral("Database integrity check failed while ") + context
                             + QStringLiteral(": ") + detail
                             + QStringLiteral(". A verified account backup may be restored from "
                                              "Settings → Advanced."));
}
