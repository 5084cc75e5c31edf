#pragma once

#include "domain/Absence.h"
#include "domain/BlockedSender.h"
#include "domain/EWSAttachmentInfo.h"
#include "domain/EWSFolder.h"
#include "domain/Email.h"
#include "domain/ItemDetails.h"
#include "domain/SyncChange.h"
#include "domain/TagFeedbackEvent.h"
#include "domain/EventReminderOverride.h"
#include "domain/OutgoingMessage.h"
#include "domain/SearchFilters.h"
#include "domain/WeeklyRecapStats.h"
#include "domain/AgendaEvent.h"
#include "domain/EventMailLink.h"
#include "domain/StoreVerdictSnapshots.h"
#include "domain/TodoColumn.h"
#include "domain/TodoDependency.h"
#include "domain/TodoFeedbackEvent.h"
#include "domain/TodoItem.h"
#include "domain/TodoListScope.h"
#include "domain/TriageAction.h"
#include "addons/AddonDocument.h"
#include "addons/AddonResourceSource.h"
#include "addons/SeminarTalk.h"
#include "domain/DailyBrief.h"
#include "domain/Grant.h"
#include "domain/GrantParts.h"
#include "domain/NoteItem.h"
#include "domain/WorkSession.h"
#include "lab/LabLink.h"
#include "mail/ReplyTemplate.h"
#include "notes/EntityReference.h"
#include "notes/NotepadSection.h"
#include "domain/AttachmentItem.h"
#include "domain/Person.h"
#include "domain/PersonDetails.h"
#include "domain/PersonSuggestion.h"
#include "domain/TodoComment.h"
#include "platform/Cancellation.h"
#include "platform/Clock.h"
#include "store/AttachmentFiles.h"
#include "store/ClassifierTrainingCorpus.h"
#include "store/DatabaseBackupInfo.h"
#include "store/EmbeddingSpace.h"
#include "store/MailFilingEntry.h"
#include "store/MailFolder.h"
#include "store/MailAttachmentRecords.h"
#include "store/MailContact.h"
#include "store/TeamCollaborationWorkspaceBinding.h"
#include "store/TeamOutboxFailure.h"
#include "store/TeamOutboxRecords.h"
#include "store/TeamRemotePage.h"
#include "store/SQLValue.h"
#include "store/StoreError.h"
#include "store/TodayPendingTaskSchedule.h"
#include "store/TodoReminderCandidate.h"
#include "chat/TeamAttentionRecord.h"
#include "chat/TeamChatActivityItem.h"
#include "chat/TeamChatDrafts.h"
#include "collab/TeamConversation.h"
#include "collab/TeamSyncClient.h"
#include "domain/TeamChannel.h"
#include "domain/TeamChannelMutation.h"
#include "domain/TeamChatMessage.h"
#include "domain/TeamChatMutation.h"
#include "domain/TeamChatReactionMutation.h"
#include "projects/ProjectChatBinding.h"
#include "store/ProjectChatOperationState.h"
#include "store/TeamChatDraftSubmission.h"
#include "store/TeamChatRootPage.h"
#include "store/TeamNotepadRecords.h"
#include "notes/PrivateNotepadDraft.h"
#include "workspace/LabNotepadPageDrafts.h"
#include "workspace/TeamNoteMutation.h"
#include "workspace/TeamNoteRevision.h"
#include "workspace/TeamNotepadQuery.h"
#include "workspace/TeamFieldOverride.h"
#include "workspace/TeamNoteField.h"
#include "workspace/TeamNoteMutation.h"
#include "workspace/TeamPerson.h"
#include "workspace/TeamPersonGroup.h"
#include "workspace/TeamProject.h"
#include "workspace/TeamProjectField.h"
#include "workspace/TeamProjectMutation.h"
#include "workspace/TeamTaskItem.h"
#include "workspace/TeamTaskMutation.h"
#include "workspace/TeamTaskAssignmentNotification.h"
#include "workspace/TeamTaskWorkflow.h"
#include "lab/TeamLabLink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <sqlite3.h>

// One account's local database (mail.sqlite in the account folder) and every
// operation on it.
//
// An instance owns one SQLite connection, opened in serialised threading mode
// with WAL, a 5000 ms busy timeout and immediate write transactions. Instances
// are short-lived: a component that needs the database opens its own instance
// on the account's database path, runs what it needs and drops it; many may be
// open on the same file at once, each on its own connection.
//
// The class is an actor: `m_mutex` serialises every public operation of one
// instance, and each public member begins by locking it. The mutex is
// recursive so that one public operation may call another.
//
// Operations are grouped by area; each area has its own section below and its
// own source file EmailStore<Area>.cpp. Add declarations only inside the
// section of your area; add a new section for a new area.
//
// Rules every operation follows:
// - SQL text is a constant (or built only from constant fragments such as a
//   run of "?" placeholders); every outside value is a bound parameter.
// - Several writing statements run inside one inTransaction (BEGIN IMMEDIATE).
// - Failures are thrown as StoreError (or the typed error the operation names);
//   nothing is logged in the clear: no message bodies, addresses or secrets.
class EmailStore
{
public:
    // ===================================================================
    // Values and rows
    // ===================================================================
    using SQLValue = ::SQLValue;
    // One result row: column name (as the statement names it, aliases
    // included) → value. A repeated column name keeps the later column.
    using Row = QHash<QString, SQLValue>;
    using Rows = QList<Row>;
    using Parameters = QList<SQLValue>;

    // Removes one stored attachment copy given its relative path; may throw.
    // Called from any thread.
    using AttachmentFileRemover = std::function<void(const QString &relPath)>;

    // Finalizes its statement when it goes out of scope. Move-only.
    class Statement
    {
    public:
        Statement() = default;
        explicit Statement(sqlite3_stmt *statement) : m_statement(statement) {}
        Statement(Statement &&other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}
        Statement &operator=(Statement &&other) noexcept;
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        ~Statement() { finalize(); }

        sqlite3_stmt *get() const { return m_statement; }
        operator sqlite3_stmt *() const { return m_statement; }
        // Finalizes now (idempotent).
        void finalize();

    private:
        sqlite3_stmt *m_statement = nullptr;
    };

    // ===================================================================
    // Opening and lifecycle
    // ===================================================================

    // Opens (creating when absent) the database at `path` and brings it up to
    // date: creates the folder, tightens permissions (folder 0700 for the
    // application and account folders, files 0600), opens the connection,
    // checks integrity, runs the schema script, column additions and keyed
    // migrations, sets up the full-text indexes and, when allowed and the file
    // existed before, takes the daily automatic backup.
    //
    // Opening cost: the integrity check, schema script, column additions,
    // migrations and full-text set-up run once per database file per process
    // (PreparedDatabases). The file is identified by its path together with
    // its device and inode; a later open of the same file in this process only
    // applies the connection settings (busy timeout, file permissions, the
    // team_contains function) and reuses the recorded full-text flag; the
    // daily automatic backup is still considered at every opening. A file
    // replaced underneath (another file renamed into place) has a new inode
    // and is checked again, and so is a file without the last migration's
    // record; code that rewrites a database in place (restore, reset) calls
    // forgetPreparedDatabase(path).
    //
    // Throws StoreError or FileSystemError; on failure the connection, if one
    // was opened, is closed.
    explicit EmailStore(const QString &path,
                        bool automaticBackupsEnabled = true,
                        AttachmentFileRemover attachmentFileRemover = {},
                        std::shared_ptr<Clock> clock = Clock::system());
    ~EmailStore();
    EmailStore(const EmailStore &) = delete;
    EmailStore &operator=(const EmailStore &) = delete;

    // The database path as given, cleaned and absolute.
    QString databaseURL() const { return m_databaseURL; }
    // Set when the automatic backup at opening did not finish or was skipped
    // for a reason the user must know about; absent otherwise.
    std::optional<QString> startupBackupWarning() const { return m_startupBackupWarning; }
    const AttachmentFiles &attachmentFiles() const { return m_attachmentFiles; }
    // Whether the full-text table email_search is installed and usable.
    bool acceleratedTextSearchAvailable() const;
    // Removes one attachment copy through the remover given at opening (or the
    // default one, which removes the copy's folder below attachmentFiles()).
    void removeAttachmentFile(const QString &relPath) const;

    // Makes the next opening of this file in this process run the whole
    // opening sequence again (integrity check, schema, migrations).
    static void forgetPreparedDatabase(const QString &path);

    // ===================================================================
    // Statements on a raw connection
    // ===================================================================
    // Usable before an instance exists (opening, restore, backup checks).
    // Every failure throws StoreError::sqlite carrying SQLite's message.

    // Compiles the first statement of `sql` and binds `parameters` to
    // positions 1, 2, 3, … (text and blobs copied at once; an empty blob is a
    // zero-length blob, not NULL). Throws when compilation fails or the text
    // holds no statement.
    static Statement prepare(sqlite3 *db, QByteArrayView sql, const Parameters &parameters = {});
    // prepare, then one step that must end with SQLITE_DONE.
    static void run(sqlite3 *db, QByteArrayView sql, const Parameters &parameters = {});
    // prepare, then all rows in step order, each value by its storage class.
    static Rows query(sqlite3 *db, QByteArrayView sql, const Parameters &parameters = {});
    // Reads the current row of a stepped statement.
    static Row readRow(sqlite3_stmt *statement);
    // Binds `parameters` to positions 1, 2, 3, … as prepare does.
    static void bindParameters(sqlite3_stmt *statement, const Parameters &parameters);
    // Runs a script of several statements with sqlite3_exec (schema, pragmas,
    // savepoint commands). Throws StoreError::sqlite with SQLite's message, or
    // `fallbackMessage` when SQLite gives none.
    static void exec(sqlite3 *db, QByteArrayView script,
                     const QString &fallbackMessage = QStringLiteral("statement failed"));
    // Like exec, but ignores failure (rollback paths).
    static void execIgnoringFailure(sqlite3 *db, QByteArrayView script) noexcept;
    // SQLite's last message for the connection.
    static QString errorMessage(sqlite3 *db);
    // True when sqlite_master has a table of that name.
    static bool tableExists(const QString &name, sqlite3 *db);

    // Closes a connection when it goes out of scope.
    struct ConnectionCloser
    {
        void operator()(sqlite3 *db) const { sqlite3_close(db); }
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    // ===================================================================
    // Opening steps on a raw connection (shared with restore)
    // ===================================================================

    // 0700 on the folder when it is named "QuorvexMail" or its parent is named
    // "Accounts"; other folders are left alone. Throws FileSystemError.
    static void hardenOwnedDatabaseDirectory(const QString &directory);
    // 0600 on the database file and its -wal and -shm files, those that
    // exist. Throws FileSystemError for the first change that fails.
    static void hardenDatabaseFiles(const QString &databasePath);
    // PRAGMA quick_check; throws StoreError::sqlite with the integrity
    // sentence naming `context` unless every row is "ok".
    static void assertQuickCheck(sqlite3 *db, const QString &context);

    // ===================================================================
    // Schema evolution
    // ===================================================================

    // The column additions: each probed with a LIMIT 0 select, added when the
    // probe does not compile.
    static void addMissingColumns(sqlite3 *db);
    // Adds emails.ingested_at and the tables, index and trigger built on it,
    // in one immediate transaction.
    static void ensureTodayAdditiveSchema(sqlite3 *db);
    // Runs `body` once per database, recorded under `id` in app_metadata. The
    // record is checked again after BEGIN IMMEDIATE, so two connections
    // opening at once run it once.
    static void runInitializationMigration(sqlite3 *db, const QString &id,
                                           const std::function<void(sqlite3 *)> &body);
    // The same with an SQL script; failure is "migration <id> failed: " + SQLite's message.
    static void runInitializationMigration(sqlite3 *db, const QString &id, QByteArrayView sql);
    static void backfillTeamChannelLifecycleRequirements(sqlite3 *db);
    // Ends open work sessions when the work-time add-on is not enabled.
    // Throws std::invalid_argument when `now` is not a valid time, before
    // touching the database.
    static void normalizeDisabledWorkSessions(sqlite3 *db, const QDateTime &now);
    // The keyed migrations, index and data steps, in their fixed order.
    static void runMigrations(sqlite3 *db, const QDateTime &now);
    // The schema steps of a full opening, in order: the schema script, the
    // column additions, the Today schema, the note-link trigger and the
    // migrations. Brings a database of any earlier version up to this one.
    static void upgradeSchema(sqlite3 *db, const QDateTime &now);
    // Numbers pending notepad mutations whose arrival_order is 0 after the
    // highest order, in insertion order, and makes the arrival indexes; one
    // immediate transaction. Failure: SQLite's message, or "could not
    // backfill pending Lab Notepad ordering".
    static void numberPendingNoteArrivals(sqlite3 *db);
    // Installs email_search (FTS5, trigram) and its triggers; false when the
    // library lacks it or an unrelated table of that name exists. Never throws.
    static bool configureAcceleratedTextSearch(sqlite3 *db);
    // Registers team_contains and installs team_chat_search; never throws.
    static bool configureTeamChatSearch(sqlite3 *db);
    // Registers only the SQL function team_contains on the connection.
    static void registerTeamContains(sqlite3 *db);
    // Registers unicode_lower(text) on the connection: lowerCasedAddress in
    // SQL, NULL for NULL. Sender matching compares stored addresses with
    // unicode_lower(from_email), never LOWER, which folds ASCII only.
    static void registerAddressFunctions(sqlite3 *db);
    // The lower-cased form in which addresses are stored (blocked senders,
    // person addresses, dismissed suggestions) and compared.
    static QString lowerCasedAddress(const QString &address);

    // ===================================================================
    // Backups and restore
    // ===================================================================
    // Verified SQLite copies in the folder "Backups" beside the database, named
    // "quorvex-mail-" + kind + "-" + Unix milliseconds + "-" + lower-case UUID
    // + ".sqlite". Kinds: "automatic" (at most one a day; newest 7 kept),
    // "manual" (never removed by the store) and "pre-restore" (the safety
    // snapshot taken before a restore; newest 3 kept). A kind is read back only
    // from the name prefix, a backup's age only from its modification time.
    // Every copy is created exclusively with mode 0600, passes quick_check,
    // carries the recovery-schema marker and is left in rollback-journal mode,
    // so it is one self-contained file without -wal/-shm companions.

    // A new manual backup.
    DatabaseBackupInfo createBackup();

    struct AutomaticBackupOutcome
    {
        std::optional<DatabaseBackupInfo> backup; // the backup made now
        // Set when a backup was due but not made (see automaticBackupDecision),
        // so callers can tell the user instead of skipping in silence.
        std::optional<QString> skipNotice;
    };
    // The daily automatic backup, when one is due and allowed; then rotation
    // keeping the newest 7. Errors (also of the rotation) are thrown.
    AutomaticBackupOutcome createAutomaticBackupIfDue();

    // The newest backup (pre-restore snapshots excluded) that opens, passes
    // quick_check, the recovery marker, the layout check and the workspace
    // check against `expectedTeamWorkspace`; backups failing any of them are
    // skipped. Throws invalidExpectedBinding for an invalid expected binding.
    std::optional<DatabaseBackupInfo> latestRestorableBackup(
        const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace);
    // Restores latestRestorableBackup; "No backup is available for this account
    // yet." when there is none.
    DatabaseBackupInfo restoreLatestBackup(
        const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace);
    // Replaces the live content with the backup at `path`. The file is opened
    // read-only in SQLite's defensive mode with trusted_schema off and must
    // pass quick_check, the recovery marker, the layout check
    // (assertRestorableSchema) and the workspace check before anything is
    // written; then a pre-restore snapshot is taken and the backup is copied
    // over the live database through this connection and brought up to this
    // version (upgradeSchema, numberPendingNoteArrivals). A failure after the
    // copy began copies the snapshot back. Assignment receipts of the expected
    // workspace survive the restore.
    void restoreBackup(const QString &path,
                       const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace);
    // Writes a verified copy to `destinationPath`, staged in a private
    // temporary folder and installed by one atomic rename.
    void exportBackup(const QString &destinationPath);
    // For a database that cannot be opened: puts the newest restorable backup
    // in its place and moves the database and its -wal/-shm files into
    // "Recovery/failed-live-<ms>" beside it. Needs no open store.
    static DatabaseBackupInfo recoverLatestBackup(
        const QString &databasePath,
        const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace,
        const std::shared_ptr<Clock> &clock = Clock::system());

    // --- Backup files (type-level, usable before an instance exists) ---

    // The backups beside the database, newest modification time first; hidden
    // files and names not matching "quorvex-mail-*.sqlite" are ignored. No
    // folder gives an empty list. Throws FileSystemError.
    static QList<DatabaseBackupInfo> backupFiles(const QString &databasePath);
    // True when no automatic backup exists or the newest is 86400 s or more
    // older than `now`.
    static bool automaticBackupIsDue(const QString &databasePath, const QDateTime &now);

    enum class AutomaticBackupDecision {
        notDue,
        // Collaboration data without a recorded workspace: a copy would carry
        // shared data whose lab cannot be proven, so none is made.
        skipUnboundCollaborationData,
        due,
    };
    // The rule shared by the opening and createAutomaticBackupIfDue.
    static AutomaticBackupDecision automaticBackupDecision(sqlite3 *db, const QString &databasePath,
                                                           const QDateTime &now);
    // The sentence reported when the decision is skipUnboundCollaborationData.
    static QString unboundCollaborationBackupNotice();

    // Copies the database of `source` into a new backup of `kind` and returns
    // it; its modification time is set to `now`. The file is removed again
    // when any step fails.
    static DatabaseBackupInfo createBackup(sqlite3 *source, const QString &databasePath,
                                           const QString &kind, const QDateTime &now);
    // Removes all but the newest max(keeping, 1) automatic backups
    // (rotateSafetyBackups: pre-restore snapshots), with any -wal/-shm
    // companions. Throws FileSystemError on the first failed removal.
    static void rotateBackups(const QString &databasePath, int keeping);
    static void rotateSafetyBackups(const QString &databasePath, int keeping);
    // Creates `destinationPath` exclusively (0600, no-follow), fills it by
    // online backup from `source`, switches it to rollback-journal mode and
    // verifies it (quick_check, recovery marker). Leaves the file on failure.
    static void copyDatabase(sqlite3 *source, const QString &destinationPath, const QString &context);
    // SQLite online backup of "main" into "main", 256 pages a step, busy or
    // locked steps retried after 25 ms up to 200 times in a row. Failure:
    // "Could not " + context + ": " + the destination's message.
    static void runSQLiteBackup(sqlite3 *source, sqlite3 *destination, const QString &context);
    // The copy carries the recovery-schema marker in app_metadata.
    static void assertRecoverySchema(sqlite3 *db);
    // The copy has no trigger, view, index or virtual table other than ours
    // (same name, same SQL), holds the mail table, and its tables reach every
    // table and column of a freshly created database through upgradeSchema
    // (rehearsed on an empty in-memory copy of its tables and indexes). An
    // earlier version's copy passes; tables and columns we do not know are
    // allowed, as they carry no code. A file that is to become the live
    // database must pass this, so that no foreign trigger or view can run
    // with the application's rights.
    static void assertRestorableSchema(sqlite3 *db);
    // Opens a candidate file read-only, defensive, trusted_schema off, busy
    // timeout 5000 ms. Failure: SQLite's message or `fallbackMessage`.
    static Connection openRestoreCandidate(const QString &path, const QString &fallbackMessage);
    // Installs a staged copy at `destinationPath` through a hidden 0600
    // temporary file beside it, fsync, an identity check and one rename.
    // `beforeRename` runs between the flush and the identity check (tests use
    // it to replace the temporary file).
    static void installExportSnapshot(const QString &stagedPath, const QString &destinationPath,
                                      const std::function<void(const QString &temporaryPath)> &beforeRename = {});
    static std::optional<DatabaseBackupInfo> firstRestorableBackup(
        const QString &databasePath,
        const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace);

private:
    // Restore steps that need this instance (its connection and clock).
    struct RestoreReceipts;
    std::optional<RestoreReceipts> preserveAssignmentReceipts(
        const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace);
    void applyRestoredContent(sqlite3 *backup,
                              const std::optional<TeamCollaborationWorkspaceBinding> &expectedTeamWorkspace,
                              const std::optional<RestoreReceipts> &receipts);
    // Copies the safety snapshot back and rethrows `failure`; throws the
    // combined sentence when the rollback fails too.
    [[noreturn]] void rollBackFailedRestore(const DatabaseBackupInfo &snapshot, const std::exception_ptr &failure);
    // Brings restored content up to this version (schema, columns,
    // migrations) and sets up the full-text indexes again.
    void prepareRestoredContent();

public:

    // ===================================================================
    // Archive owner and workspace binding
    // ===================================================================
    // The archive owner (app_metadata "archive_owner_mailbox", finalized by
    // "archive_owner_finalized" = "1") is the mailbox the local archive
    // belongs to. Claims, marks and releases are single immediate
    // transactions, so a check and the write that depends on it never
    // interleave with another connection.

    // The stored owner when it is text.
    std::optional<QString> archiveOwnerMailbox();
    // Any row in one of the account's 49 durable tables.
    bool hasDurableWorkspaceContent();
    // Claims the archive for `mailbox` (trimmed, lower-cased) unless another
    // owner holds it; returns the owner after the call, which the caller
    // compares with what it asked for. A blank mailbox fails with "Cannot
    // assign the local archive without a mailbox address".
    QString claimArchiveOwner(const QString &mailbox, bool finalized);
    // Marks an archive without owner as "__unknown_legacy_archive__",
    // finalized; returns the owner after the call.
    QString markArchiveOwnerUnknownIfUnclaimed();
    // Removes a non-finalized owner of an archive without durable content
    // (finalizes first when `preserveArchiveOwner`); returns the owner after.
    std::optional<QString> releaseArchiveOwnerIfWorkspaceEmpty(bool preserveArchiveOwner);

    // The collaboration workspace binding (team_sync_meta
    // "workspace-binding-v1"). Every operation validates the binding it is
    // given first (invalidExpectedBinding) and fails with
    // damagedStoredBinding when the stored one does not decode.

    // Writes the binding when none is stored; workspaceMismatch when another is.
    void teamAdoptLegacyWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding);
    // Writes or replaces the binding while the mirror holds no collaboration
    // data; with data: unboundMirrorContainsData (none stored) or
    // workspaceMismatch (another stored).
    void teamClaimWorkspaceBindingForJoining(const TeamCollaborationWorkspaceBinding &binding);
    // Checks the live database: unboundMirrorContainsData when none is
    // stored, workspaceMismatch when another is.
    void teamValidateWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding);

    // Fails with invalidExpectedBinding when either text is blank.
    static void validateTeamWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding);
    // The stored binding, validated; none when team_sync_meta or the row is
    // missing; damagedStoredBinding when the value is not text or not its JSON.
    static std::optional<TeamCollaborationWorkspaceBinding> teamWorkspaceBinding(sqlite3 *db);
    // The 33 tables that hold collaboration data, in the order they are checked.
    static const QStringList &teamCollaborationTables();
    // A row in any existing collaboration table, or a team_sync_meta key other
    // than the binding.
    static bool teamCollaborationContentExists(sqlite3 *db);
    // Whether a database (a backup) may be used by an account joined to
    // `expected`: always without an expected binding; with one, when the
    // stored binding equals it, or none is stored and there is no
    // collaboration data.
    static void assertTeamWorkspaceCompatibility(sqlite3 *db,
                                                 const std::optional<TeamCollaborationWorkspaceBinding> &expected);

private:
    bool archiveOwnerIsFinalized();
    // Marks a stored owner as final; no owner: nothing.
    void finalizeArchiveOwnerRow();
    void writeTeamWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding);
    // The restore's claim, inside the restore (no transaction of its own).
    void teamClaimEmptyRestoredWorkspaceBinding(const TeamCollaborationWorkspaceBinding &binding);

public:

    // ===================================================================
    // Mail filing log
    // ===================================================================
    // mail_filing_log records every automatic move of a message between
    // folders before it is made on the server. A row is "pending" until
    // settled, "confirmed" afterwards, "undo_pending" while an undo is under
    // way; undone rows keep undone_at. Every settlement is a compare-and-set
    // on the row's state inside an immediate transaction.

    struct NewMailFiling
    {
        QString internetMessageId;
        QString subject;
        QString fromDisplay;
        QString tag;
        QString fromFolder;
        QString toFolder;

        bool operator==(const NewMailFiling &) const = default;
    };

    // Reserves one pending row per filing, all or none; returns the new row
    // identifiers in input order.
    QList<qint64> reserveMailFilings(const QList<NewMailFiling> &filings);
    // Confirms moved and deletes cancelled reservations; each must still be
    // pending, else nothing of the call stays.
    void settleMailFilingReservations(const QList<qint64> &confirmed, const QList<qint64> &cancelled);
    // Confirmed filings (undone ones included), newest first.
    QList<MailFilingEntry> recentMailFilings(int limit);
    void beginMailFilingUndo(qint64 id);
    void settleMailFilingUndo(qint64 id, bool movedBack);
    // True when the message has a filing that is not settled or was undone.
    bool hasUndoneOrPendingMailFiling(const QString &internetMessageId);
    // Settles pending and undo-pending rows by where the mail mirror now
    // shows the message; rows it cannot decide stay for a later pass.
    void reconcilePendingMailFilings();
    // The message with that Message-ID when exactly one copy exists and it
    // lies in `folderKey`.
    std::optional<Email> emailCurrentlyIn(const QString &folderKey, const QString &internetMessageId);


    // ===================================================================
    // Outgoing message rows
    // ===================================================================
    // outgoing_messages holds one row per message the user writes, keyed by
    // its operation identifier. A sent row never leaves "sent"; a save never
    // moves a row out of "sending" or "deliveryUnknown", never lowers
    // updated_at and never erases a server field. Claims and status changes
    // check the stored status inside the UPDATE of one immediate transaction,
    // so two connections can never both claim a message or move a sent row
    // back.

    // The guarded upsert: an older save (updatedAt below the stored one)
    // changes nothing. A reply's reference is first resolved to the current
    // message ("the message no longer exists" when it is gone). An empty
    // operation id fails with "outgoing operation id cannot be empty".
    void saveOutgoingMessage(const OutgoingMessage &message);
    // A save from an editor: only draft, savedDraft and failed rows may be
    // saved (else OutgoingMailError); creation time, server draft fields and
    // the sent copy are kept from the stored row; updatedAt becomes now.
    void saveEditableOutgoingMessage(const OutgoingMessage &message);
    std::optional<OutgoingMessage> outgoingMessage(const QString &operationId);
    // As outgoingMessage, but a saved server draft whose body was never
    // recorded gets its body recorded as the server draft's body first.
    std::optional<OutgoingMessage> outgoingMessageForComposer(const QString &operationId);
    // Rows newest update first (then newer creation, then operation id). An
    // empty status list or a limit below 1 gives nothing.
    QList<OutgoingMessage> outgoingMessages(const std::optional<QList<OutgoingStatus>> &statuses = std::nullopt,
                                            const std::optional<QString> &referenceItemId = std::nullopt,
                                            std::optional<int> limit = std::nullopt);
    // The newest row answering that message that is not sent.
    std::optional<OutgoingMessage> latestOutgoingDraft(const QString &referenceItemId);

    // The values a status change records besides the status; an absent
    // server field or sentAt keeps the stored value, an absent lastError
    // clears it.
    struct OutgoingStatusChange
    {
        std::optional<QString> serverDraftId;
        std::optional<QString> serverDraftChangeKey;
        std::optional<QString> sentItemId;
        std::optional<QString> lastError;
        std::optional<QDateTime> sentAt;
        std::optional<QString> serverDraftBody;
    };
    // False (nothing written) when a sent row would leave "sent"; "outgoing
    // operation not found" when there is no row.
    bool setOutgoingStatus(const QString &operationId, OutgoingStatus status,
                           const OutgoingStatusChange &change = {});
    // Moves a draft, savedDraft or failed row to "queued" and returns it; a
    // sent row is returned unchanged; other rows fail with OutgoingMailError.
    OutgoingMessage claimOutgoingMessage(const QString &operationId);
    // Fails with OutgoingMailError unless the row is in `status` (a sent row
    // always fails with alreadySent).
    void requireOutgoingStatus(const QString &operationId, OutgoingStatus status);
    // Forgets the server draft's change key unless the row is sent.
    void invalidateOutgoingDraftVersion(const QString &operationId);
    void deleteOutgoingMessage(const QString &operationId);

    struct InterruptedOutgoingCounts
    {
        qint64 deliveryUnknown = 0; // rows left in "sending"
        qint64 failed = 0;          // rows left in "queued"
        bool operator==(const InterruptedOutgoingCounts &) const = default;
    };
    // At start-up: rows left "sending" become "deliveryUnknown" (they may have
    // gone out), rows left "queued" become "failed".
    InterruptedOutgoingCounts recoverInterruptedOutgoingMessages();

private:
    // The sent copy of an outgoing message arrived: the row is sent.
    void reconcileOutgoingSentItem(const QString &operationId, const QString &sentItemId,
                                   const std::optional<QDateTime> &sentAt);
    // The 21 bound values of the upsert, in its column order.
    static Parameters outgoingValues(const OutgoingMessage &message);
    static OutgoingMessage outgoingMessageFromRow(const Row &row);
    std::optional<OutgoingMessage> readOutgoingRow(const QString &operationId);
    void upsertOutgoingRow(const OutgoingMessage &message);

public:

    // ===================================================================
    // Outbox failure record
    // ===================================================================
    // The failed collaboration operations are handed out as TeamOutboxFailure
    // (store/TeamOutboxFailure.h) by the collaboration outbox operations.

    // ===================================================================
    // Message readers and identity resolution
    // ===================================================================
    // Server item identifiers change when a message moves between folders;
    // email_identity_aliases leads an old identifier to the current one.
    // Every reader that hands out Email records decodes rows with email(row)
    // and attaches the live tags with withTags.

    // At most this many identifiers are bound in one statement.
    static constexpr qsizetype identifierChunkSize = 500;

    // The messages with those identifiers, newest first (undated last), with
    // their live tags; mail of blocked senders is left out, unknown
    // identifiers are skipped.
    QList<Email> emails(const QStringList &itemIds);
    // The message an identifier (or, failing that, a Message-ID carried by
    // exactly one message) leads to now.
    std::optional<Email> emailResolvingIdentity(const QString &itemId,
                                                const std::optional<QString> &internetMessageId = std::nullopt);
    // The current messages of several identifiers, each once, newest first.
    QList<Email> emailsResolvingIdentities(const QStringList &itemIds);

    // The item_id under which the message is stored now: the identifier
    // itself, else its alias target when that row exists, else (with a
    // non-blank Message-ID carried by exactly one message) that message.
    std::optional<QString> currentEmailId(const QString &itemId,
                                          const std::optional<QString> &internetMessageId = std::nullopt);

private:
    struct CanonicalEmailIdentity
    {
        QString itemId;
        QString changeKey;
    };
    // The current identifier and change key of a message about to be changed;
    // "the message no longer exists" when it cannot be resolved.
    CanonicalEmailIdentity canonicalEmailIdentityForMutation(const QString &itemId);
    // Decodes one emails row; wrong or missing cells give the field's default.
    // Tags stay empty.
    static Email email(const Row &row);
    // The same records in the same order with their live tags: user tags
    // first, then by confidence (highest first, none last), then oldest.
    QList<Email> withTags(QList<Email> emails);

public:

public:
    // ===================================================================
    // Absences and event reminder overrides
    // ===================================================================
    // Absences are leave periods found in administrative mail; the same
    // period found in several messages has one row per message. Reminder
    // overrides are the user's per-event reminder choices, keyed by the
    // event's reminder key; a row carries the latest known start of its event
    // so that rows of past events can be pruned. Every write is one statement.

    // The distinct absences overlapping the days fromDay..toDay ("yyyy-MM-dd",
    // both inclusive), by start day. With `receivedSince`, only absences whose
    // source message is still stored and was received at or after it.
    QList<Absence> absences(const QString &fromDay, const QString &toDay,
                            const std::optional<QDateTime> &receivedSince = std::nullopt);
    // Stores the choice; an existing row keeps the later of its stored and
    // the given start, so a recurring series edited from a past occurrence
    // is not pruned while it lives on.
    void setEventReminderOverride(const QString &eventId, const EventReminderOverride &reminder,
                                  const QDateTime &eventStart);
    void deleteEventReminderOverride(const QString &eventId);
    // None when the default applies. A stored lead time that is not a number
    // reads as `off`.
    std::optional<EventReminderOverride> eventReminderOverride(const QString &eventId);
    QHash<QString, EventReminderOverride> eventReminderOverrides();
    // Moves each existing row's start forward to the given one (never back);
    // keys without a row are ignored. One statement per key: a failure stops
    // the loop and earlier updates stay.
    void touchEventReminderOverrides(const QHash<QString, QDateTime> &eventStarts);
    // Deletes the rows whose latest known start lies before `startedBefore`.
    void pruneEventReminderOverrides(const QDateTime &startedBefore);

    // ===================================================================
    // Counts and statistics
    // ===================================================================
    // Each figure set is one aggregate statement over emails (the recap adds
    // one over todos), so badge refreshes never load message rows. Mail from
    // blocked senders is left out unless a comment says otherwise.

    struct MailCounts
    {
        qint64 total = 0;   // blocked senders included
        qint64 pending = 0; // incoming, not blocked, ai_status "pending"
        qint64 failed = 0;  // incoming, not blocked, ai_status "failed"
        bool operator==(const MailCounts &) const = default;
    };
    struct MailboxScopeCounts
    {
        qint64 stored = 0;    // every row
        qint64 visible = 0;   // not blocked
        qint64 eligible = 0;  // not blocked, incoming, received since the bound
        qint64 processed = 0; // eligible rows by ai_status …
        qint64 pending = 0;
        qint64 failed = 0;
        bool operator==(const MailboxScopeCounts &) const = default;
    };
    struct AIProgressCounts
    {
        qint64 eligible = 0; // incoming, not blocked, received since the bound
        qint64 processed = 0;
        qint64 pending = 0;
        qint64 failed = 0;
        bool operator==(const AIProgressCounts &) const = default;
    };

    // Without `receivedSince` the scope is every row, outgoing included; with
    // it, incoming rows received at or after it.
    MailCounts counts(const std::optional<QDateTime> &receivedSince = std::nullopt);
    MailboxScopeCounts mailboxScopeCounts(const QDateTime &receivedSince);
    AIProgressCounts aiProgress(const QDateTime &receivedSince);
    // Mail figures over incoming mail received in [from, to) (blocked senders
    // included) and tasks completed in [from, to) (except tasks of stored
    // mail from blocked senders). previousProcessed, notesWritten,
    // openThreads and noteDigest are left for the caller.
    WeeklyRecapStats weeklyRecapStats(const QDateTime &from, const QDateTime &to);
    // Mail from current lab members (entered, not yet left) in the folder, or
    // in every folder without a key.
    qint64 teamMailCount(const std::optional<QString> &folderKey = std::nullopt);
    // Mail per person group, from the group's members; groups without mail
    // are absent.
    QHash<QString, qint64> personGroupMailCounts(const std::optional<QString> &folderKey = std::nullopt);

    // ===================================================================
    // Blocked senders
    // ===================================================================
    // Blocking hides a sender's mail from every reader that shows, counts or
    // searches mail; nothing is deleted. The comparison is exact on the
    // lower-cased sender address (MailConditions::senderNotBlocked).

    // Trims spaces and tabs and lower-cases the address; an empty result is
    // ignored. Blocking again replaces only the display name.
    void blockSender(const QString &address, const QString &displayName);
    // Removes the block and sends the sender's failed mail back to the
    // analysis queue, in one transaction.
    void unblockSender(const QString &address);
    // Newest block first.
    QList<BlockedSender> blockedSenders();

    // ===================================================================
    // Mail search and conversations
    // ===================================================================
    // Filter-driven readers. Text conditions ignore letter case for every
    // alphabet: a term of ASCII characters only is matched with SQLite's LIKE
    // (narrowed first through the trigram index email_search when it is
    // available), any other term with the SQL function mail_text_contains,
    // which folds both sides with Unicode case folding. The index only ever
    // narrows: the results are the same with and without it.
    //
    // search and matchCount ask the index first for the messages a term's
    // phrase finds, stopping at indexNarrowingLimit. A term found that often
    // is common enough that walking the mail newest first meets a page of
    // matches sooner than fetching and sorting every indexed candidate, so
    // its narrowing is left out; a rarer term is narrowed to the row numbers
    // the index gave, so the index is read once.
    //
    // email_search is keyed on emails' row numbers: anything that renumbers
    // rows (VACUUM on a table without an INTEGER PRIMARY KEY) must rebuild it.

    struct SearchPredicate
    {
        QByteArray clause; // conditions joined with " AND "
        Parameters params; // in placeholder order
    };
    // How one FTS5 query narrows its text condition: not at all, by a MATCH
    // subquery, or by the row numbers it was found to give (a JSON array).
    struct Narrowing
    {
        enum class Kind { none, matchSubquery, rowNumbers };
        Kind kind = Kind::none;
        QString rowNumbersJson;
    };
    using IndexNarrowing = std::function<Narrowing(const QString &matchQuery)>;
    // From this many indexed matches up, a term is not narrowed (see above).
    static constexpr qint64 indexNarrowingLimit = 2000;
    struct MatchCount
    {
        qint64 count = 0;
        bool isCapped = false; // more matches than the cap exist
        bool operator==(const MatchCount &) const = default;
    };
    struct TermMatchCounts
    {
        qint64 total = 0;
        qint64 unread = 0;
        bool operator==(const TermMatchCounts &) const = default;
    };

    // Mail matching the filters, newest first, tags attached. An empty
    // `itemIds` list returns nothing without a query; a negative limit means
    // no limit.
    QList<Email> search(const SearchFilters &filters, qint64 limit,
                        const std::optional<QDateTime> &receivedSince = std::nullopt,
                        const std::optional<QStringList> &itemIds = std::nullopt);
    // Counts at most cap + 1 matches (cap taken as at least 1).
    MatchCount matchCount(const SearchFilters &filters, const std::optional<QDateTime> &receivedSince,
                          qint64 cap);
    // An empty identifier returns nothing without a query.
    QList<Email> emailsInConversation(const QString &conversationId, qint64 limit);
    // Message count per conversation; conversations without counted mail are
    // absent. Empty and repeated identifiers are dropped.
    QHash<QString, qint64> conversationCounts(const QStringList &ids,
                                              const std::optional<QDateTime> &receivedSince = std::nullopt);
    // The user's own messages that are the last of their conversation, sent
    // in [receivedSince, now - quietForSeconds], oldest first. Blocked
    // senders do not apply: only the user's messages are read.
    QList<Email> unansweredOutgoing(const QDateTime &receivedSince, double quietForSeconds, qint64 limit);
    // Mail whose subject or body contains any of the terms; (0, 0) without a
    // query when no term is usable.
    TermMatchCounts emailMatchCounts(const QStringList &anyTextTerms);
    // Mail with at least one live tag, newest first.
    QList<Email> categorizedEmails(qint64 limit, const std::optional<QDateTime> &receivedSince = std::nullopt);

    // The WHERE condition for `filters` over emails (columns unqualified, the
    // table addressable as "emails"). `now` decides who is a current lab
    // member for the team selection. Pure: touches no database, never throws.
    static SearchPredicate searchPredicate(const SearchFilters &filters,
                                           const std::optional<QDateTime> &receivedSince,
                                           const std::optional<QStringList> &itemIds,
                                           bool useAcceleratedTextSearch, const QDateTime &now);
    // The same, with the narrowing of each text condition decided by `narrow`.
    static SearchPredicate narrowedSearchPredicate(const SearchFilters &filters,
                                                   const std::optional<QDateTime> &receivedSince,
                                                   const std::optional<QStringList> &itemIds,
                                                   const IndexNarrowing &narrow, const QDateTime &now);
    // The any-of condition for free-text terms over subject and body (and the
    // sender with `includeSender`); none when no term is left after trimming
    // and dropping blanks and case-insensitive repeats.
    static std::optional<SearchPredicate> anyTextMatch(const QStringList &terms, bool includeSender);
    // The FTS5 query for the same terms; none unless every term has a
    // trigram phrase.
    static std::optional<QString> anyTextTrigramQuery(const QStringList &terms, bool includeSender);
    // The quoted FTS5 phrase of a trimmed term of at least 3 UTF-8 bytes, all
    // ASCII; none otherwise.
    static std::optional<QString> trigramPhrase(const QString &term);
    // Registers mail_text_contains(text, foldedTerm) on a connection: 1 when
    // the case-folded text contains the term (already folded with
    // foldForMailSearch), 0 otherwise or for NULL.
    static void registerMailTextSearchFunctions(sqlite3 *db);
    // Unicode case folding in composed form (NFC), so that "MÜL" and "mül",
    // precomposed or not, compare equal; accents still count.
    static QString foldForMailSearch(const QString &text);

private:
    // Decodes rows of emails and attaches their live tags (withTags).
    QList<Email> emailsFromRows(const Rows &rows);
    void ensureMailTextSearchFunctions();
    // Narrows a condition to the row numbers the index finds for its query
    // when they are fewer than indexNarrowingLimit (and the index is
    // available); answers are kept per query.
    IndexNarrowing selectiveIndexNarrowing();
    bool m_mailTextSearchFunctionsRegistered = false;

public:
    // ===================================================================
    // Local data reset
    // ===================================================================

    // Empties the mailbox mirror and everything derived from mail in one
    // immediate transaction, so the next synchronisation rebuilds it; the
    // user's own records (people, notes, grants, work sessions, …) stay.
    // Task and event attachment rows are removed and their copies queued in
    // attachment_file_gc for the caller to drain after the commit. The
    // archive owner is kept (and made final) when `preserveArchiveOwner` is
    // set or the database held durable content; otherwise a never-final
    // owner of a database left empty is released.
    void resetAll(bool preserveArchiveOwner);

    // ===================================================================
    // Project chat channel references
    // ===================================================================

    // Identifiers of the live channels holding a live message whose
    // references name the shared project (kind "teamProject", exact key).
    // Messages whose references do not decode are passed over.
    QSet<QString> projectChatReferencedChannelIDs(const QString &sharedProjectID);

public:

    // ===================================================================
    // Mail folder mirror
    // ===================================================================
    // mail_folders mirrors the synchronised server folders. A folder the
    // server stops listing is marked missing and removed only once no message
    // and no child folder refers to it, so mail still queued for deletion
    // keeps a folder to belong to. Messages name a subfolder by the folder key
    // "folder:" + folder_id; the inbox's messages use "inbox" (or NULL).

    // After a folder enumeration, in one transaction: upserts the folders and
    // the inbox row (when `inboxId` is not empty), marks every other non-inbox
    // folder missing (keeping the first time), then prunes.
    void replaceMailFolders(const QList<EWSFolder> &folders, const std::optional<QString> &inboxId,
                            const QString &inboxName);
    // Inserts one folder or updates its name and parent; it is no longer missing.
    void upsertMailFolder(const QString &folderId, const QString &displayName, const QString &parentId);
    void renameMailFolder(const QString &folderId, const QString &displayName);
    // Removes the folder's row and sync state; StoreError::folderNotEmpty,
    // with nothing changed, while a message still lies in it.
    void removeMailFolder(const QString &folderId);
    // Every folder, ordered by name ignoring ASCII case.
    QList<MailFolder> mailFolders();
    // Messages per folder key, blocked senders left out.
    QHash<QString, qint64> folderEmailCounts();
    // Messages with that folder key, blocked senders included.
    qint64 emailCount(const QString &inFolder);
    // A local stand-in for a server move (demo mode): one statement per 500
    // identifiers, no transaction.
    void setEmailFolderForDemo(const QStringList &itemIds, const QString &folderKey);

private:
    void upsertMailFolderRow(const QString &folderId, const QString &displayName, const QString &parentId,
                             double now);
    // Deletes missing folders named by no message and no other folder, again
    // and again, so vanished subtrees go from the leaves up.
    void pruneUnreferencedMissingMailFolders();

public:

    // ===================================================================
    // Sync state and sync pages
    // ===================================================================
    // sync_state holds the transport's opaque position per folder key. Each
    // page of server changes is one immediate transaction holding its rows,
    // its queued deletions and the folder's new state: a failure leaves the
    // previous rows and the previous state. A synchronised change takes only
    // the server's view of a message; the user's and the analysis's state
    // stay. Reported deletions are only queued (a move looks like one); see
    // finalizePendingSyncDeletes.

    struct SyncPageResult
    {
        QStringList changed; // messages written, in change order
        QStringList created; // of those, the new ones
        QStringList deleted; // deletions reported or found by the snapshot
        bool operator==(const SyncPageResult &) const = default;
    };

    std::optional<QString> syncState(const QString &folder);
    void clearSyncStates();
    // Deletes the states of subfolder keys ("folder:…") not in `keeping`.
    void pruneSubfolderSyncStates(const QStringList &keeping);
    // Writes one page. Changes dated before `cutoff` are skipped (deletions and
    // read-flag changes never are). `replacementSnapshotItemIDs`, handed over
    // with the last page of a full enumeration, lists every item the server
    // holds in the folder: queued deletions it lists are dropped, local
    // messages it lacks are queued. The state is saved only with
    // `advanceSyncState`.
    SyncPageResult applySyncPage(const QList<SyncChange> &changes, const std::optional<QDateTime> &cutoff,
                                 const QString &folder, bool isOutgoing, const QString &syncState,
                                 bool advanceSyncState,
                                 const std::optional<QSet<QString>> &replacementSnapshotItemIDs = std::nullopt);
    // Writes one synchronised message in a transaction of its own.
    void upsert(const SyncChange &change, bool isOutgoing, const QString &folder);
    // Removes one message with its untouched suggestions, links, tags,
    // embedding and attachment rows, in a transaction of its own. (Called
    // "delete" elsewhere, which is a C++ keyword.)
    void deleteEmail(const QString &itemId);

private:
    // Statements compiled once per batch and reused for every row of it
    // (store/StatementCache.h); the helpers below run inside the caller's
    // transaction.
    class StatementCache;
    void saveSyncStateRow(const QString &folder, const QString &state);
    SyncPageResult applyChangeRows(StatementCache &statements, const QList<SyncChange> &changes,
                                   const std::optional<QDateTime> &cutoff, const QString &folder, bool isOutgoing,
                                   bool queueDeletes);
    // Returns whether the message was stored before.
    bool upsertRow(StatementCache &statements, const SyncChange &change, bool isOutgoing, const QString &folder);
    void queueSyncDelete(StatementCache &statements, const QString &itemId, const QString &reportedBy);
    void queueDeletesForVanishedMailFolders(StatementCache &statements, const QStringList &keeping);
    void deleteRows(StatementCache &statements, const QString &itemId);

public:

    // ===================================================================
    // Pending sync deletions and identity migration
    // ===================================================================
    // After a synchronisation pass every queued deletion is settled: already
    // gone, moved locally, moved on the server (local state carried over to
    // the new identifier, which an alias then leads to), deleted for good, or
    // left for a later pass while the new location cannot be told yet.

    struct PendingDeleteFinalization
    {
        struct Migration
        {
            QString from;
            QString to;
            bool operator==(const Migration &) const = default;
        };
        qint64 moved = 0;
        qint64 deleted = 0;
        qint64 unresolved = 0;
        QStringList unresolvedIDs;
        QList<Migration> migratedIDs;
        QStringList deletedIDs;
        bool operator==(const PendingDeleteFinalization &) const = default;
    };

    // One immediate transaction. With `knownServerSubfolderKeys`, messages of
    // subfolders outside the list are queued first.
    PendingDeleteFinalization finalizePendingSyncDeletes(const std::optional<QStringList> &knownServerSubfolderKeys);

private:
    // Merges the old row into the new one and re-points everything naming the
    // old identifier; inside the caller's transaction.
    void migrateEmailIdentity(const QString &from, const QString &to);

public:

    // ===================================================================
    // Read state, flags, details and missing data
    // ===================================================================
    // Local marks the user sets, and the details (body, recipients,
    // conversation, Message-ID, attachment list) fetched after a page.

    // Writes to the message's current identifier (an alias is followed);
    // "the message no longer exists" when there is none. A non-empty change
    // key is stored with the read state.
    void setReadFlag(const QString &itemId, bool isRead, const std::optional<QString> &changeKey = std::nullopt);
    // Returns the identifier the flag was written to.
    QString setFlagged(const QString &itemId, bool isFlagged);
    // An empty body, conversation or Message-ID keeps the stored one; the
    // fetch time is recorded either way. With a complete attachment list the
    // attachment index is reconciled too.
    void setDetails(const QString &itemId, const ItemDetails &details);
    // One transaction for all entries: the first failure stores none.
    void setDetailsBatch(const QMap<QString, ItemDetails> &details);
    void setMailAttachmentMetadataBatch(const QMap<QString, QList<EWSAttachmentInfo>> &attachments);
    // Messages never given a body, newest first (undated last).
    QStringList emailIdsMissingBodies(const std::optional<QDateTime> &receivedSince, int limit);
    // Messages whose conversation was never looked up, newest first.
    QStringList emailIdsMissingConversationMetadata(int limit);
    // Item identifier → conversation identifier; an empty one only marks the
    // message as looked up.
    void setConversationMetadata(const QMap<QString, QString> &conversationIds);

private:
    void setDetailsRow(const QString &itemId, const ItemDetails &details);

public:

    // ===================================================================
    // Tags
    // ===================================================================
    // email_tags holds one row per message and tag name (case-sensitive),
    // written by the model ("ai"), by rules ("rule") and by the user ("user",
    // or "removed": the tombstone of a tag the user took away). User writes
    // overwrite a row's source; model and rule writes only insert, so neither
    // overwrites a user decision or a tombstone. Live tags are rows whose
    // source is not "removed".

    enum class UserTagAssignment { add, remove, unchanged };
    struct UserTagCorrection
    {
        QString tag;
        UserTagAssignment assignment = UserTagAssignment::unchanged;
        std::optional<TagFeedbackEvent> feedbackEvent;
        std::optional<QString> aiSuggestion; // the model's snapshot of the tag (JSON)
        bool operator==(const UserTagCorrection &) const = default;
    };
    struct UserTagCorrectionBatch
    {
        QString emailId; // the message as the caller knows it
        QString fromEmail;
        QList<UserTagCorrection> corrections;
        bool operator==(const UserTagCorrectionBatch &) const = default;
    };
    struct TaggedCounts
    {
        qint64 total = 0;
        qint64 unread = 0;
        bool operator==(const TaggedCounts &) const = default;
    };
    struct TagCounts
    {
        QHash<QString, qint64> byTag; // tag names exactly as written
        qint64 untagged = 0;
        bool operator==(const TagCounts &) const = default;
    };
    struct EmailHeader
    {
        QString id;
        QString fromEmail;
        QString fromName;
        QString subject;
        bool operator==(const EmailHeader &) const = default;
    };

    // All batches in one transaction; a batch naming a message that neither
    // exists nor is an alias of one stores nothing of the call.
    void applyUserTagCorrections(const QList<UserTagCorrectionBatch> &batches);
    // Inserts a "rule" row unless the message has a row for the tag.
    void addRuleTag(const QString &emailId, const QString &tag);
    void clearRuleTags(const QString &tag);
    // Messages with a live tag of that name (ignoring case), newest first.
    QList<Email> emailsTagged(const QString &tag, int limit);
    TaggedCounts taggedCounts(const QString &tag);
    TagCounts tagCounts(const std::optional<QDateTime> &receivedSince, const std::optional<QString> &folderKey);
    // Every message's sender and subject, unfiltered (rule detection).
    QList<EmailHeader> allEmailHeaders();
    // Lower-cased tag name → JSON snapshot of the model's suggestion.
    QHash<QString, QString> aiTagSnapshots(const QString &emailId);
    // Renames a tag on every message and feedback row, keeping per message
    // the strongest decision (removed > user > rule > ai).
    void renameTag(const QString &from, const QString &to);

    // ===================================================================
    // Private task rows and queries
    // ===================================================================
    // todos holds the private tasks: proposed by the mail analysis (anchored
    // to their mail through email_id) or made by the user (email_id ""). Every
    // reader that hands out TodoItems first settles the day's priority scores
    // (refreshTodoPriorities); counting queries do not. Tasks whose source
    // mail comes from a blocked sender are left out of every reader.

    // Decodes one task row (t.* plus e_subject, e_from_name, e_from_email,
    // e_date and e_tags). Never fails: a missing or wrongly typed cell gives
    // the field's default, an unknown raw text the enumeration's default.
    static TodoItem todo(const Row &row);

    // Tasks of a scope, ordered for the task page (active: open first, then by
    // score, deadline and age; other scopes: latest activity first). With
    // `acceptedOnly`, open untouched tasks the analysis was unsure of (detection
    // "possible" or confidence below 0.6) are left out. A negative limit means
    // no limit.
    QList<TodoItem> todos(TodoListScope scope, const QStringList &hiddenEmailTags, qint64 limit,
                          const std::optional<QDateTime> &dueBefore, const QDateTime &now,
                          const std::optional<TodoProjectLink> &projectLink, bool acceptedOnly);
    // Open tasks due before the start of tomorrow (overdue included) and such
    // tasks completed today, in the active order.
    QList<TodoItem> todayTodos(const QStringList &hiddenEmailTags, const QDateTime &now);

    struct TodayTodoCounts
    {
        qint64 due = 0;      // open accepted tasks due before the start of tomorrow
        qint64 tomorrow = 0; // due during tomorrow
        bool operator==(const TodayTodoCounts &) const = default;
    };
    // With `aiSince`, a task of a source mail counts only when that mail was
    // received at or after it; tasks without a source mail always count.
    TodayTodoCounts todayTodoCounts(const QStringList &hiddenEmailTags, const std::optional<QDateTime> &aiSince,
                                    const QDateTime &now);
    std::optional<TodoItem> todo(const QString &id);
    // The tasks in the order of `ids`; repeated, unknown and blocked ids are
    // left out. Read 500 ids per statement.
    QList<TodoItem> todosWithIds(const QStringList &ids);
    // Open tasks, untouched suggestions included.
    qint64 activeTodoCount(const QStringList &hiddenEmailTags);

    struct DueTodoCounts
    {
        qint64 due = 0;     // open accepted tasks due before the start of tomorrow
        qint64 overdue = 0; // of those, due before the start of today
        bool operator==(const DueTodoCounts &) const = default;
    };
    DueTodoCounts dueTodoCounts(const QStringList &hiddenEmailTags);

    // ===================================================================
    // Task analysis rows and priority scores
    // ===================================================================
    // The analysis proposes tasks per mail (NewTodo); replaceAITodoRows swaps
    // the mail's untouched suggestions for them and never undoes what the user
    // did. Scores are settled once per local day by refreshTodoPriorities.

    // One task proposal of the analysis for one mail.
    struct NewTodo
    {
        QString summary;
        QString assignee = QStringLiteral("owner");
        bool isExplicit = true;
        double confidence = 0.0;
        TodoDetection detection = TodoDetection::todo;
        DeadlineKind deadlineKind = DeadlineKind::none;
        std::optional<QDateTime> deadlineDate;
        QString deadlineText;
        TodoPriority priority = TodoPriority::medium;
        double priorityScore = 0.0;
        QString modelJSON;
        TodoStatus status = TodoStatus::open;
        std::optional<double> priorityBaseScore;
        bool operator==(const NewTodo &) const = default;
    };

    // Runs inside the caller's transaction (the analysis commit); opens none.
    // Replaces the mail's untouched suggestions with `findings`, skipping
    // findings that repeat a kept task or each other, and honours the mail's
    // triage (suppressed: suggestions cleared; parked: new rows go to the
    // backlog, or nothing changes when it has tasks; snoozed: unchanged). A
    // blank summary throws "AI returned an empty task summary" before any
    // write.
    void replaceAITodoRows(const QString &emailId, const QList<NewTodo> &findings, bool preservingDecisions);

    // Settles the stored priority score of every open or backlog task not yet
    // scored on the day of `now` (all of them with `force`); true when any row
    // was settled. Runs inside the caller's transaction when one is open.
    // Otherwise it only reads unless something is due, and then takes the
    // write lock without waiting: while another connection writes, the
    // settlement is left for a later call and readers see the stored scores.
    bool refreshTodoPriorities(const QDateTime &now, bool force);

    // The score of a priority the user chose: 0.8 / 0.4 / 0.1 without a
    // deadline; with one, plus a term by days left, capped at 1.0 / 0.59 / 0.29.
    static double userPriorityScore(TodoPriority priority, const std::optional<QDateTime> &deadline,
                                    const QDateTime &now);
    // When a row's score was last settled: the first of priority_scored_at,
    // deadline_edited_at, created_at and updated_at holding a number.
    static QDateTime todoPriorityReferenceDate(const Row &row, const QDateTime &fallback);
    // A summary folded for comparison: case and accents ignored, words split
    // at every character that is not a letter or digit, joined by one space.
    static QString taskSummaryKey(const QString &summary);
    // Whether a proposal repeats the task of `row` (its summary, or the
    // "summary" in its model_json; a generic "reply to the reminder" proposal
    // also repeats a task that begins with "reply" or "respond").
    static bool matchesTask(const NewTodo &finding, const Row &row);

private:
    // Removes every dependency pair in which one of the ids is blocker or
    // blocked, 500 ids per statement; inside the caller's transaction.
    void deleteTodoDependencies(const QStringList &ids);
    // The settlement itself; the caller holds the write transaction.
    bool settleTodoPriorities(const QDateTime &now, bool force);

public:
    // ===================================================================
    // Task edits, reminders and feedback
    // ===================================================================
    // Every edit of a task and the feedback row it leaves run in one
    // transaction. todo_feedback logs the user's reactions; a later row may
    // cancel an earlier one (todo_feedback_reversals), and uncancelled rows
    // feed senderFeedbackStats.

    struct TodoFeedbackRecord
    {
        QString emailId; // the task's source mail as the caller knows it; "" for none
        QString fromEmail;
        TodoFeedbackEvent event = TodoFeedbackEvent::confirmed;
        std::optional<QString> oldValue;
        std::optional<QString> newValue;
        std::optional<QString> modelPrediction;
        // Feedback rows this one cancels; absent lets a `restored` row cancel
        // the latest verdict on the same task or mail.
        std::optional<QList<qint64>> reversesFeedbackIds;
        bool operator==(const TodoFeedbackRecord &) const = default;
    };
    struct TodoPriorityMutation
    {
        QString id;
        TodoPriority priority = TodoPriority::medium;
        TodoFeedbackRecord feedback;
        bool operator==(const TodoPriorityMutation &) const = default;
    };
    struct TodoDeadlineMutation
    {
        QString id;
        std::optional<QDateTime> date;
        DeadlineKind kind = DeadlineKind::none;
        QString text;
        TodoFeedbackRecord feedback;
        bool operator==(const TodoDeadlineMutation &) const = default;
    };
    struct SuggestionRestoreMutation
    {
        QString id;
        TodoDetection detection = TodoDetection::todo;
        double confidence = 0.0;
        TodoFeedbackRecord feedback;
        bool operator==(const SuggestionRestoreMutation &) const = default;
    };
    struct SenderFeedbackCounts
    {
        qint64 negative = 0;
        qint64 positive = 0;
        bool operator==(const SenderFeedbackCounts &) const = default;
    };

    // The single edits fail with "task <id> no longer exists" (nothing
    // written) when the task is gone, and with "the message no longer exists"
    // when the feedback names a mail that is gone.
    void updateTodoStatus(const QString &id, TodoStatus status, const TodoFeedbackRecord &feedback);
    // Reopens `restoring` first; then every other listed task not already in
    // `status` gets one feedback row of `event` and the new status.
    void bulkUpdateTodoStatus(const QStringList &ids, TodoStatus status, TodoFeedbackEvent event,
                              const QList<SuggestionRestoreMutation> &restoring);
    // An untouched unsure suggestion goes back to the suggestions (and its
    // mail's skipped mark is cleared); any other closed task reopens as the
    // user's. An open or missing task is left alone.
    void reopenTodo(const QString &id);
    void updateTodoSummary(const QString &id, const QString &summary, const TodoFeedbackRecord &feedback);
    void updateTodoPriority(const QString &id, TodoPriority priority, const TodoFeedbackRecord &feedback);
    // Tasks that no longer exist are skipped.
    void bulkUpdateTodoPriorities(const QList<TodoPriorityMutation> &mutations);
    // Also re-scores the task and moves its reminder with the deadline.
    void updateTodoDeadline(const QString &id, const std::optional<QDateTime> &date, DeadlineKind kind,
                            const QString &text, const TodoFeedbackRecord &feedback);
    void bulkUpdateTodoDeadlines(const QList<TodoDeadlineMutation> &mutations);
    // Accepts a suggestion: detection "todo", confidence at least 0.9.
    void confirmTodo(const QString &id, const TodoFeedbackRecord &feedback);
    // One statement; a missing task changes nothing.
    void updateTodoReminder(const QString &id, const std::optional<QDateTime> &reminderAt);
    // Open tasks with a reminder, past reminders included.
    QList<TodoReminderCandidate> todoReminderCandidates();
    // Lower-cased sender → uncancelled negative and positive reactions.
    QHash<QString, SenderFeedbackCounts> senderFeedbackStats();
    // Where a reminder goes when its task's deadline moves to another day: as
    // many days before the new deadline as it was before the old one, at its
    // own time of day; none when that lies at or before `now`. Unchanged when
    // any of the three is absent, the day stays, or the reminder lay after
    // the old deadline's day.
    static std::optional<QDateTime> reminderFollowingDeadline(const std::optional<QDateTime> &reminderAt,
                                                              const std::optional<QDateTime> &oldDeadline,
                                                              const std::optional<QDateTime> &newDeadline,
                                                              const QDateTime &now);

private:
    // One transaction: the task must exist, then `mutation`, then the
    // feedback row.
    void mutateTodoAndRecordFeedback(const QString &id, const TodoFeedbackRecord &feedback,
                                     const std::function<void(const QDateTime &now)> &mutation);
    // Row steps: inside the caller's transaction, no lookup unless stated.
    void updateTodoStatusRow(const QString &id, TodoStatus status, const QDateTime &now);
    void bulkUpdateTodoStatusRows(const QStringList &ids, TodoStatus status, TodoFeedbackEvent event,
                                  const QDateTime &now);
    void reopenTodoRow(const QString &id, const QDateTime &now);
    void updateTodoSummaryRow(const QString &id, const QString &summary, const QDateTime &now);
    // Fails with "task <id> no longer exists" when the row is missing.
    void updateTodoPriorityRow(const QString &id, TodoPriority priority, const QDateTime &now);
    void updateTodoDeadlineRow(const QString &id, const std::optional<QDateTime> &date, DeadlineKind kind,
                               const QString &text, const QDateTime &now);
    void confirmTodoRow(const QString &id, const QDateTime &now);
    // Writes one feedback row and its reversals; returns the new row's id.
    qint64 recordFeedbackRow(const std::optional<QString> &todoId, const TodoFeedbackRecord &feedback,
                             const QDateTime &now);

public:
    // ===================================================================
    // Task links: project, person, note, dependencies
    // ===================================================================
    // A task may name a project (a private grant, or a shared project of the
    // bound lab workspace), a person, a note, and tasks it blocks. Dependency
    // pairs are not checked against todos; the caller refuses self-links.

    // Checks the link, then stores it; the task becomes the user's.
    // Refusals: "Invalid project relationship", "Choose an available private
    // project", "Choose an available project in the current lab", "Choose an
    // available project", "This task is no longer available".
    void setTodoProject(const QString &todoID, const TodoProjectLink &link);
    // Grant id → open accepted tasks filed under it.
    QHash<QString, qint64> privateProjectTodoCounts();
    void setTodoPerson(const QString &todoId, const std::optional<QString> &personId);
    // Open tasks of the person, dated ones first by deadline.
    QList<TodoItem> todosDelegated(const QString &personId);
    // Leaves user_modified alone.
    void setTodoNote(const QString &todoId, const std::optional<QString> &noteId);
    // The newest open or backlog task of the note.
    std::optional<TodoItem> todoForNote(const QString &noteId);
    QList<TodoDependency> todoDependencies();
    // An existing pair is left alone.
    void addTodoDependency(const QString &blocker, const QString &blocked);

private:
    // Throws the refusal for a link that may not be set now.
    void validateTodoProjectLink(const TodoProjectLink &link);

public:
    // ===================================================================
    // Task board columns
    // ===================================================================
    // todo_columns are the user's board columns; a task's column_id places
    // it (NULL: the column-less group) and board_position orders it by hand
    // (NULL: not placed).

    struct TodoColumnMember
    {
        QString todoId;
        std::optional<int> position;
        bool operator==(const TodoColumnMember &) const = default;
    };

    // By position, then creation time.
    QList<TodoColumn> todoColumns();
    // Appends a column after the highest position; names are not checked.
    void addTodoColumn(const QString &name);
    void renameTodoColumn(const QString &id, const QString &name);
    // Deletes the column and takes its tasks out of it; returns them for undo.
    QList<TodoColumnMember> deleteTodoColumn(const QString &id);
    // Undo of a deletion: the column under its old id and position, its
    // members back in their places.
    void restoreTodoColumn(const TodoColumn &column, const QList<TodoColumnMember> &members);
    // The i-th listed column gets position i.
    void setTodoColumnOrder(const QStringList &ids);
    // Moves a task into a column (none: the column-less group), unplaced; a
    // given project link is checked and set in the same step.
    void setTodoColumn(const QString &todoId, const std::optional<QString> &columnId,
                       const std::optional<TodoProjectLink> &projectLink);
    // After a drag: the i-th listed task gets position i and the dragged task
    // moves into the column.
    void setTodoBoardOrder(const std::optional<QString> &columnId, const QStringList &ids, const QString &draggedId,
                           const std::optional<TodoProjectLink> &projectLink);
    void clearTodoBoardOrder(const std::optional<QString> &columnId);

    // ===================================================================
    // Event links and deadline windows
    // ===================================================================
    // Tasks (todos.event_*) and mails (event_email_links) keep a copy of a
    // linked event's title and times, refreshed from each agenda load.

    // Writes the events' current title and times into the copies, in one
    // transaction. Only events of the mail account's calendar are applied.
    void refreshEventLinkCaches(const QList<AgendaEvent> &events);
    // The source mails of an event, oldest link first.
    QList<EventMailLink> eventMailLinksForEvent(const QString &eventId);
    // The events of a mail: upcoming (earliest first), past (latest first),
    // then those without a start.
    QList<EventMailLink> eventMailLinksForEmail(const QString &emailId);
    // After the event was deleted: unlinks its tasks (they become the
    // user's) and drops its mail links, in one transaction.
    void clearEventLinks(const QString &eventId);
    // Open, then completed tasks linked to the event.
    QList<TodoItem> todosLinkedTo(const QString &eventId);
    // Event id → open tasks linked to it.
    QHash<QString, qint64> openTodoCountsByEvent();
    // Open accepted tasks with an explicit or implied deadline in [start, end),
    // highest score first.
    QList<TodoItem> openTodosWithDeadlinesIn(const QDateTime &start, const QDateTime &end);

    // ===================================================================
    // Review queue
    // ===================================================================
    // Received mail waiting for a triage verdict: not blocked, in the listed
    // folders, not spam, without an excluded tag, whose tasks (if any) are
    // all untouched unsure suggestions. Due: never triaged, or set aside as
    // "later" before today; snoozed: "later" today. `folderKeys` absent: any
    // folder; empty: none.

    struct ReviewQueueCounts
    {
        qint64 due = 0;
        qint64 snoozed = 0;
        bool operator==(const ReviewQueueCounts &) const = default;
    };

    // Newest first, tags attached.
    QList<Email> reviewQueue(const QDateTime &receivedSince, double spamThreshold,
                             const std::optional<QStringList> &folderKeys, const QStringList &excludeTags,
                             bool includeSnoozed, qint64 limit);
    ReviewQueueCounts reviewQueueCounts(const QDateTime &receivedSince, double spamThreshold,
                                        const std::optional<QStringList> &folderKeys,
                                        const QStringList &excludeTags);
    // Folder key → listed mails.
    QHash<QString, qint64> reviewQueueFolderCounts(const QDateTime &receivedSince, double spamThreshold,
                                                   const std::optional<QStringList> &folderKeys,
                                                   const QStringList &excludeTags, bool includeSnoozed);
    // Which of the ids still meet the candidate condition, whatever their mark.
    QSet<QString> reviewCandidateIDs(const QStringList &among, const QDateTime &receivedSince, double spamThreshold,
                                     const std::optional<QStringList> &folderKeys, const QStringList &excludeTags);
    // Sets (or with none clears) the triage mark; one statement, no lookup.
    void setTriage(const QString &itemId, const std::optional<TriageStatus> &status);
    // Clears the mark only while it is still `ifStatus`; "the message no
    // longer exists" when the mail is gone.
    void clearTriageMark(const QString &itemId, TriageStatus ifStatus);

private:
    // The candidate condition over `emails`; values bound in the order
    // receivedSince, folder keys, spam threshold, excluded tags.
    static QByteArray reviewCandidateSQL(qsizetype excludedTagCount, const std::optional<QStringList> &folderKeys);

public:
    // ===================================================================
    // Triage verdicts and undo
    // ===================================================================
    // A verdict settles the mail's untouched suggestions, may make a task,
    // writes feedback, the triage mark and the training label, all in one
    // transaction, and returns what its undo needs; the store keeps no
    // journal of its own.

    using ActionTrainingSnapshot = ::ActionTrainingSnapshot;
    using ActionVerdictSnapshot = ::ActionVerdictSnapshot;
    using SpamVerdictSnapshot = ::SpamVerdictSnapshot;
    using TriageVerdictSnapshot = ::TriageVerdictSnapshot;

    // The task the user typed for a "todo" verdict.
    struct TriageTodoDraft
    {
        QString summary;
        TodoPriority priority = TodoPriority::medium;
        double priorityScore = 0.0;
        std::optional<QDateTime> deadlineDate;
        bool operator==(const TriageTodoDraft &) const = default;
    };
    struct TriageMutationResult
    {
        QString emailId; // the resolved mail id
        std::optional<QString> createdTodoId;
        QList<ResolvedSuggestion> resolvedSuggestions;
        std::optional<ActionVerdictSnapshot> previousActionVerdict;
        std::optional<SpamVerdictSnapshot> previousSpamVerdict;
        std::optional<TriageVerdictSnapshot> previousTriageVerdict;
        QList<qint64> feedbackIds; // every feedback row the verdict wrote, ascending
        QStringList confirmedEmailIds;
    };

    // "a TODO triage verdict needs a task draft" when a todo verdict must make
    // a task and `newTodo` is absent; nothing is written then.
    TriageMutationResult applyTriageVerdict(const QString &emailId, const QString &fromEmail, TriageStatus verdict,
                                            const std::optional<TriageTodoDraft> &newTodo,
                                            const QString &trainingText);
    // Takes a verdict back from the values it returned; returns the resolved
    // mail id. A created task is deleted (with its dependencies and
    // attachments) even after later edits.
    QString undoTriageVerdict(const QString &emailId, const QString &fromEmail, TriageStatus originalVerdict,
                              const std::optional<QString> &createdTodoId,
                              const QList<ResolvedSuggestion> &resolvedSuggestions,
                              const std::optional<ActionVerdictSnapshot> &previousActionVerdict,
                              const std::optional<SpamVerdictSnapshot> &previousSpamVerdict,
                              const std::optional<TriageVerdictSnapshot> &previousTriageVerdict,
                              const std::optional<QList<qint64>> &feedbackIds);
    // Returns a rejected suggestion to the open suggestions.
    void restoreSuggestion(const QString &id, TodoDetection detection, double confidence,
                           const TodoFeedbackRecord &feedback);
    // The mail's open and backlog tasks the user never touched, oldest first.
    QList<TodoItem> untouchedAITodos(const QString &emailId);

private:
    // Inside the verdict's transaction.
    QList<ResolvedSuggestion> reopenParkedTodos(const QString &emailId, const QString &fromEmail,
                                                const QDateTime &now);
    QStringList confirmedMailIds(const QString &emailId);
    ActionVerdictSnapshot actionVerdictSnapshot(const QString &itemId);
    SpamVerdictSnapshot spamVerdictSnapshot(const QString &itemId);
    void restoreActionVerdictRow(const QString &itemId, const ActionVerdictSnapshot &snapshot);
    void restoreSpamVerdictRow(const QString &itemId, const SpamVerdictSnapshot &snapshot);

public:
    // ===================================================================
    // Today task schedules
    // ===================================================================
    // today_pending_task_schedules keeps a Today calendar block from the
    // moment its event exists until the task is linked to it.

    // Unreadable rows fail with "The saved calendar block could not be
    // read." or "The saved calendar block does not match its task.", a
    // payload that is not a block with DecodingError.
    std::optional<TodayPendingTaskSchedule> pendingTodayTaskSchedule(const QString &todoID);
    // By task id; the first unreadable row fails the call.
    QList<TodayPendingTaskSchedule> pendingTodayTaskSchedules();
    // Keeps the block (replacing the payload of the same event's block) and
    // marks the task as the user's. TodayTaskSchedulingError::taskChanged when
    // another event's block is pending for the task.
    void savePendingTodayTaskSchedule(const TodayPendingTaskSchedule &schedule);
    // Links the task to the block's event and forgets the block.
    // TodayTaskSchedulingError::taskChanged (the block stays) when another
    // block is pending, or the task is gone, not open or linked elsewhere.
    void finishPendingTodayTaskSchedule(const TodayPendingTaskSchedule &schedule);

private:
    static TodayPendingTaskSchedule pendingTodayTaskScheduleFromRow(const Row &row);

public:

    // ===================================================================
    // Mail attachment index
    // ===================================================================
    // mail_attachments holds the metadata of every attachment of stored mail
    // (the bytes stay on the server until the user opens a file);
    // mail_attachment_index records per message the change key its list was
    // fetched for. A checkpoint is current while that change key equals the
    // message's present one, so any server change makes it stale without a
    // write. Visible attachments are files (is_file 1) of an existing message
    // with a current checkpoint whose sender is not blocked; every reader and
    // count of this section and of the attachment folders shows only those.
    // A stack is the set of visible copies, within one result, with the same
    // name (trimmed, case and canonical form ignored) and the same size.

    struct MailAttachmentBackfillCandidate
    {
        QString itemId;
        QString expectedChangeKey; // the change key at selection, handed back with the fetched list
        bool operator==(const MailAttachmentBackfillCandidate &) const = default;
    };

    // Messages whose attachment list must be fetched (has_attachments 1,
    // sender not blocked, no current checkpoint), newest first. A limit below
    // 1 gives nothing without a query.
    QList<MailAttachmentBackfillCandidate> mailAttachmentBackfillCandidates(qint64 limit);
    qint64 remainingMailAttachmentBackfillCount();
    // Over messages with attachments from senders not blocked.
    MailAttachmentCoverage mailAttachmentCoverage();
    // The global search's list: newest first, then name ignoring ASCII case,
    // then identifier; no stacks. A kinds filter is applied while reading
    // pages of mailAttachmentPageRows rows, until `limit` rows are taken.
    QList<MailAttachmentItem> mailAttachments(const MailAttachmentFilters &filters, qint64 limit);
    // The Files space's page: whole stacks in the filters' sort order, at
    // most `limit` stacks (so possibly more items than `limit`).
    MailAttachmentPage mailAttachmentPage(const MailAttachmentFilters &filters, qint64 limit);
    // Rows, not stacks: all, received at or after `recentAfter`, at least
    // `largeThreshold` bytes, and without a folder.
    MailAttachmentScopeCounts mailAttachmentScopeCounts(const QDateTime &recentAfter, qint64 largeThreshold);
    // The other visible attachments of the message, by name ignoring ASCII
    // case, then identifier.
    QList<MailAttachmentItem> mailAttachmentSiblings(const QString &ofAttachment, const QString &inEmail,
                                                     qint64 limit);
    // Earlier copies of a file by name (trimmed, ASCII case ignored), other
    // than `excluding`: received strictly before `before`, or, without it,
    // undated ones; newest first.
    QList<MailAttachmentItem> mailAttachmentHistory(const QString &filename, const std::optional<QDateTime> &before,
                                                    const QString &excluding, qint64 limit);

    // Rows per page when the search list filters kinds in memory.
    static constexpr qint64 mailAttachmentPageRows = 500;

private:
    // An attachment's identity apart from its server identifier: the server
    // may hand out new identifiers for the same attachments.
    struct MailAttachmentFingerprint
    {
        QString normalizedName;        // trimmed, lower-cased
        QString normalizedContentType; // up to the first ";", trimmed, lower-cased
        bool isFile = false;
        std::optional<qint64> size;
        bool operator==(const MailAttachmentFingerprint &) const = default;
        friend size_t qHash(const MailAttachmentFingerprint &fingerprint, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, fingerprint.normalizedName, fingerprint.normalizedContentType, fingerprint.isFile,
                              fingerprint.size.has_value(), fingerprint.size.value_or(0));
        }
    };
    struct MailAttachmentQuery
    {
        QByteArray sql; // a SELECT of the ten item columns ending in its WHERE conditions
        Parameters values;
    };

    // Stores a message's fetched attachment list inside the caller's
    // transaction: rows the server no longer lists go, the rest are upserted
    // keeping their folders, and a folder moves to a renamed attachment when
    // its fingerprint is unique on both sides. False, with nothing written,
    // when the message is gone or is not at `expectedChangeKey`.
    bool reconcileMailAttachments(const QString &emailId, const QList<EWSAttachmentInfo> &attachments,
                                  const std::optional<QString> &expectedChangeKey);
    // The visible attachments matching the filters' text, date, folder and
    // size conditions (kinds and sort are left to the caller).
    static MailAttachmentQuery mailAttachmentQuery(const MailAttachmentFilters &filters);
    static MailAttachmentItem mailAttachment(const Row &row);
    // Installs files_name, files_stack_name and files_type on the connection
    // (again on every call, replacing the earlier installation).
    void registerMailAttachmentSQL();

public:

    // ===================================================================
    // Attachment folders
    // ===================================================================
    // The user's own folders of the Files space, only in this database: never
    // created on the server, and filing changes nothing there. An attachment
    // is in at most one folder (mail_attachments.local_folder_id); names need
    // not be unique. Creating, deleting and filing are immediate
    // transactions, so the existence checks and the writes see one state.

    // Ordered by position, then name ignoring ASCII case, then identifier;
    // each with its count of visible attachments.
    QList<MailAttachmentFolder> mailAttachmentFolders();
    // Trims the name ("folder name cannot be empty" when nothing is left)
    // and places the folder after the last one.
    MailAttachmentFolder createMailAttachmentFolder(const QString &name);
    // An unknown identifier changes nothing.
    void renameMailAttachmentFolder(const QString &id, const QString &name);
    // Unfiles its attachments, then removes it; an unknown identifier
    // changes nothing.
    void deleteMailAttachmentFolder(const QString &id);
    // Files every listed attachment (repeats ignored) into the folder, or out
    // of every folder without one; all or none. Refused when the folder is
    // gone or any attachment vanished.
    void assignMailAttachments(const QStringList &ids, const std::optional<QString> &toFolder);

private:
    static MailAttachmentFolder mailAttachmentFolder(const Row &row);

public:

    // ===================================================================
    // AI processing queue
    // ===================================================================
    // There is no queue table: waiting work is every emails row with
    // ai_status "pending", is_outgoing 0 and a sender that is not blocked.
    // "Inside the window" means date_received at or after the caller's cutoff
    // (an undated row never is). Work is bound to the revision analysed:
    // revalidation, markFailed and commitAIAnalysis compare change key and
    // body when they act instead of locking rows meanwhile. Identifier lists
    // are bound identifierChunkSize per statement, in list order, without a
    // common transaction.

    // The newest waiting rows (with `includeFailed`, failed ones too),
    // without tags.
    QList<Email> pendingEmails(bool includeFailed, qint64 limit, const std::optional<QDateTime> &receivedSince);
    // The batch members still waiting inside the window with the same change
    // key and body, as stored now, in batch order.
    QList<Email> revalidatedPendingAIEmails(const QList<Email> &batch, const QDateTime &receivedSince);
    // Whether any of the messages is waiting work (no window).
    bool hasPendingAIWork(const QStringList &itemIds);
    // Pending to failed while the row is still waiting work of the expected
    // revision; false (nothing written) otherwise.
    bool markFailed(const QString &itemId, const QString &error, const std::optional<QString> &expectedChangeKey,
                    const std::optional<QString> &expectedBody);
    // Queues the listed incoming messages again, whatever their state.
    void markPending(const QStringList &itemIds);
    // Failed incoming rows inside the window, senders not blocked.
    void requeueFailedAIEmails(const QDateTime &receivedSince);
    // Every row, or every row inside the window.
    void markAllPending(const std::optional<QDateTime> &receivedSince);
    // Incoming rows inside the window whose folder key (NULL is "inbox") is
    // listed; an empty list changes nothing.
    void markPendingInFolders(const QStringList &folderKeys, const QDateTime &receivedSince);
    // The same for keys not listed; an empty list is markAllPending.
    void markPendingExcludingFolders(const QStringList &folderKeys, const QDateTime &receivedSince);

private:
    // Inside commitAIAnalysis, which has checked the row in its transaction.
    void markProcessedRow(const QString &itemId, TodoDetection todoDetection);

public:

    // ===================================================================
    // AI analysis commit and task links
    // ===================================================================
    // One analysed message's verdict is applied in one immediate
    // transaction: its AI tags, its tasks (findings that continue a task the
    // user already has are attached to it as follow-up mail instead of
    // becoming duplicates), the hash of the analysed subject and body, and
    // the processed state. User decisions win: tags set or removed by the
    // user or a rule stay, and tasks the user acted on are neither replaced
    // nor derived again while subject and body are unchanged.

    struct NewTagSuggestion
    {
        QString tag; // trimmed before storing
        double confidence = 0.0;
        QString strength; // "strong" or "possible"
        QString reason;
        bool operator==(const NewTagSuggestion &) const = default;
    };

    // False, with nothing written, when the message is no longer waiting
    // work or no longer has the expected change key and body. Any failure
    // (an empty tag name or task summary included) rolls everything back and
    // leaves the message pending.
    bool commitAIAnalysis(const QString &itemId, TodoDetection todoDetection,
                          const std::optional<QString> &expectedChangeKey, const std::optional<QString> &expectedBody,
                          const QList<NewTagSuggestion> &tagSuggestions, const QList<NewTodo> &todoFindings);
    // A task's source mails: its anchor and follow-ups, oldest first, then
    // by identifier, blocked senders left out, with tags.
    QList<Email> emailsForTodo(const QString &todoId);
    // The subject reduced for comparison: reply and forward prefixes ("Re:",
    // "AW[2]:", …) removed, lower-cased, white space collapsed.
    static QString baseSubject(const QString &subject);

    // Follow-ups by subject look at tasks changed within this many seconds.
    static constexpr double followupSubjectWindowSeconds = 60.0 * 86400.0;
    // At most this many tasks of the sender are compared by subject.
    static constexpr qint64 followupSubjectCandidateLimit = 25;

private:
    struct TaskAnalysisPolicy
    {
        bool suppress = false; // no action, spam, hidden: derive no tasks
        bool park = false;     // skipped in triage
        bool snoozed = false;  // "later" in triage
        bool any() const { return suppress || park || snoozed; }
    };

    // The helpers below run inside the caller's transaction: the commit's,
    // or, for the policy, the source hash and the preservation test, the task
    // store's replaceAITodoRows. The untouched-task test is
    // TaskConditions::untouchedSuggestion.
    void replaceAITagRows(const QString &emailId, const QList<NewTagSuggestion> &suggestions);
    TaskAnalysisPolicy taskAnalysisPolicy(const QString &emailId);
    // SHA-256 (lower-case hex) of the compact JSON array [subject, body].
    QString taskAnalysisSourceHash(const QString &emailId);
    void recordTaskAnalysisSource(const QString &emailId);
    // True while the analysed content is unchanged (or never recorded) and a
    // task of the message was acted on.
    bool shouldPreserveTaskAnalysis(const QString &emailId);
    // Open tasks the message may continue: by conversation, else by sender
    // and base subject.
    Rows attachableTodos(const QString &emailId);
    // Links the message to the task and lets its deadline and score follow
    // the best dated finding, unless the user changed the task.
    void attachFollowup(const QString &emailId, const Row &task, const QList<NewTodo> &findings);
    // The stored score without its deadline term.
    static double todoPriorityBase(const Row &row, const QDateTime &now);


public:
    // ===================================================================
    // Collaboration outbox
    // ===================================================================
    // team_outbox queues every shared edit made on this computer, written in
    // the same immediate transaction as its effect on the mirror, so that
    // nothing already shown can be lost before it is sent. A row is pending
    // (pushed_seq NULL), failed (pending with failed_at set) or acknowledged
    // (pushed_seq set; acknowledged rows stay as the journal of what this
    // device sent). The entity key of a row is entity_id, or op_id when that
    // is empty. enqueue_order, drawn inside the insert, is the only order.
    //
    // A failure holds back ("blocks") every later pending operation of its
    // feature on the same entity key, and when it (or an operation held on
    // its entity) creates that entity, the later operations that depend on
    // it, transitively; in "tasks" every dependency edge is followed.

    // Largest operation envelope an entity operation may queue, in bytes.
    static constexpr qsizetype teamOutboxPayloadLimit = 65536;
    // The quarantine message is cut to this many grapheme clusters.
    static constexpr qsizetype teamOutboxFailureMessageLimit = 2000;
    // The status of chat operations set aside because their channel was
    // removed: they can be discarded, never retried.
    static constexpr qint64 teamRemovedChannelStatus = 410;

    // Read from the envelope; an unreadable payload depends on nothing.
    static TeamOutboxDependency teamOutboxDependencyMetadata(const QByteArray &payload);
    // Throws teamCollaborationPayloadTooLarge above teamOutboxPayloadLimit.
    static void teamCheckOutboxPayloadSize(const QByteArray &payload);

    // Pending operations (failed ones included) of the features.
    qint64 teamOutboxCount(const TeamOutboxFeatureSet &features);
    // Pending operations of the features that are failed or held back.
    qint64 teamOutboxBlockedCount(const TeamOutboxFeatureSet &features);
    // Records a permanent rejection of a pending operation (an earlier
    // failure is overwritten); false for an empty, unknown or acknowledged
    // op id.
    bool teamQuarantineOutboxOperation(const QString &opID, qint64 statusCode, const QString &message);
    // Sets aside, with status 410, the pending chat operations aimed at a
    // removed channel: those depending on it or on one of its messages, and
    // with `includingChannelMutations` the channel's own operations.
    void teamQuarantinePendingChatOperations(const QString &channelID, bool includingChannelMutations);
    // Failed operations in queue order, each with how many it holds back.
    QList<TeamOutboxFailure> teamOutboxFailures();
    // Makes a failed operation pending again; false for one that is not
    // failed, or failed with status 410.
    bool teamRetryFailedOutboxOperation(const QString &opID);
    // Acknowledgements (op id, server sequence), in one immediate
    // transaction; op ids not in the outbox are skipped.
    void teamMarkPushed(const QList<std::pair<QString, qint64>> &acknowledgements);
    // Demo mode: acknowledges with made-up consecutive sequences after the
    // highest one known.
    void teamMarkDemoPushed(const QStringList &opIDs);

private:
    // Queues one operation inside the caller's immediate transaction:
    // created_at now, the next enqueue_order, not pushed, not failed. Returns
    // whether a row was inserted or refreshed.
    bool teamEnqueueOutboxOperation(const TeamOutboxOperation &operation,
                                    TeamOutboxConflict onConflict = TeamOutboxConflict::fail);
    // The recursive common table expression "blocked" (failure_op_id, op_id,
    // feature, entity_id, enqueue_order, blocks_children) over pending rows,
    // as a WITH clause without parameters, for statements that need it.
    static QByteArray teamOutboxBlockedClosureSQL();
    // The included features in their fixed order ("labLinks" only while the
    // add-on is enabled).
    QStringList teamOutboxFeatureList(const TeamOutboxFeatureSet &features);
    // teamMarkPushed's body, inside the caller's transaction.
    void teamMarkPushedRows(const QList<std::pair<QString, qint64>> &acknowledgements);
    // pending of a chat message: 1 while an unpushed chat row targets it.
    void teamRefreshChatMessagePending(const QString &messageID);

public:

    // ===================================================================
    // Channel lifecycle of outbox operations
    // ===================================================================
    // requires_channel_lifecycle marks chat operations that only a server
    // with channel lifecycle support can take; everything that cannot be
    // shown to concern the default channel (the protected one) alone is
    // marked. A valid identifier is 1 to 256 bytes of "!" to "~".

    // Recomputes the flag of every unpushed chat row, in one immediate
    // transaction.
    void teamPrepareChannelLifecycleOutbox(const std::optional<QString> &protectedChannelID);

    // The flag of an operation on a channel known only by its id.
    static bool teamChannelRequiresLifecycle(const std::optional<QString> &channelID,
                                             const std::optional<QString> &protectedChannelID);
    // The flag of a channel operation; none when the payload is no
    // "chatChannel" operation. Only the bootstrap create of "General" whose
    // op id is the protected channel id is free of it.
    static std::optional<bool> teamChannelLifecycleRequirement(const QByteArray &payload,
                                                               const std::optional<QString> &operationID,
                                                               const std::optional<QString> &protectedChannelID);
    // The channel name to store, or none: no line break anywhere, trimmed,
    // 1 to 80 characters and at most 320 UTF-8 bytes, no control character.
    static std::optional<QString> teamValidatedStoredChannelName(const QString &name);
    static std::optional<QString> teamLifecycleIdentifier(const QJsonValue &value);
    static std::optional<QString> teamLifecycleIdentifier(const std::optional<QString> &value);
    // The envelope when it is well-formed for `expectedEntityID`.
    static std::optional<QJsonObject> teamLifecycleEnvelope(const QByteArray &payload,
                                                            const QString &expectedEntityID);
    static std::optional<QString> teamLifecycleMessageCreateChannelID(const QJsonObject &envelope,
                                                                      const QString &expectedMessageID);

private:
    // Used inside callers' transactions; they read the mirror and outbox.
    bool teamOperationRequiresChannelLifecycle(const QString &operationID, const QString &entityID,
                                               const QString &feature, const QString &dependencyEntityID,
                                               const QByteArray &payload,
                                               const std::optional<QString> &protectedChannelID);
    std::optional<QString> teamLifecycleStoredMessageChannelID(const QString &messageID);
    std::optional<QString> teamLifecycleRetainedMessageChannelID(const QString &messageID);

public:

    // ===================================================================
    // Sync cursors, replay and rewind
    // ===================================================================
    // team_sync_meta keeps the pull position in the server's log ("cursor"),
    // the log epoch, this account's member id and the replay bookkeeping:
    // the replay origin (the position reached before a replay restarted the
    // pull at 0), a target per rebuilt feature and the notify floor (pulled
    // operations at or below it raise no notices). Positions are decimal
    // texts of signed 64-bit integers; origin, targets and floor only grow
    // while they exist, and a finished one is deleted.

    // 0 when missing or not a decimal integer.
    qint64 teamCursor();
    // The epoch stored for this workspace; none for another's or an empty one.
    std::optional<QString> teamLogEpoch(const QString &workspaceID);
    // The same on any connection (a backup being restored).
    static std::optional<QString> teamLogEpoch(sqlite3 *db, const QString &workspaceID);
    void teamSetLogEpoch(const QString &epoch, const QString &workspaceID);
    // An empty id keeps the stored one.
    void teamRecordSelfMemberID(const QString &memberID);

    std::optional<qint64> teamReplayOriginCursor();
    std::optional<qint64> teamPeopleReplayTarget();
    std::optional<qint64> teamProjectsReplayTarget();
    std::optional<qint64> teamNotepadReplayTarget();
    std::optional<qint64> teamTasksReplayTarget();
    std::optional<qint64> teamLabLinksReplayTarget();
    std::optional<qint64> teamMessageMutationReplayFloor();

    // Each deletes its position once the pull reached it: when `cursor` is at
    // least the smaller of `head` and the position.
    void teamFinishReplayOrigin(qint64 cursor, qint64 head);
    void teamFinishPeopleReplay(qint64 cursor, qint64 head);
    void teamFinishProjectsReplay(qint64 cursor, qint64 head);
    void teamFinishNotepadReplay(qint64 cursor, qint64 head);
    void teamFinishTasksReplay(qint64 cursor, qint64 head);
    void teamFinishLabLinksReplay(qint64 cursor, qint64 head);
    void teamFinishMessageMutationReplay(qint64 cursor, qint64 head);

    // The highest log position known to exist on the server: the largest of
    // the acknowledged sequences, the cursor and the replay origin.
    qint64 teamRewindDetectionHighWater();
    // The server lost part of its log: empties the shared mirror (local
    // state stays), makes every acknowledged operation pending again and
    // restarts the pull at 0, in one immediate transaction.
    void teamHandleServerRewind(qint64 serverHead);

private:
    // The helpers below run inside the caller's transaction, if any.
    std::optional<qint64> teamStoredPosition(const QString &key);
    void teamSetMeta(const QString &key, const QString &value);
    void teamDeleteMeta(const QString &key);
    // Inserts the position or keeps the larger; 0 or less writes nothing.
    void teamRecordPosition(const QString &key, qint64 position);
    void teamFinishPosition(const QString &key, qint64 cursor, qint64 head);
    void teamRecordReplayOrigin(qint64 position);
    void teamRecordPeopleReplayTarget(qint64 position);
    void teamRecordProjectsReplayTarget(qint64 position);
    void teamRecordNotepadReplayTarget(qint64 position);
    void teamRecordTasksReplayTarget(qint64 position);
    void teamRecordLabLinksReplayTarget(qint64 position);
    // Inserts the notify floor or keeps the larger (any position).
    void teamRecordNotifyFloor(qint64 position);
    // Cursor to `cursor`, read markers clamped to `afterServerSeq`, every
    // acknowledged row pending again; returns how many rows that were.
    qint64 teamRewindTransport(qint64 afterServerSeq, qint64 cursor, bool updatePendingRows);
    // Empties the mirror tables of one feature ("chat", "people", …);
    // the unsupported-feature sentence for any other.
    void teamEmptyFeatureMirror(const QString &feature);

public:

    // ===================================================================
    // Discarding a failed operation
    // ===================================================================

    // Deletes a failed operation with everything it holds back, records
    // their op ids as discarded, empties the feature's mirror and starts a
    // replay that rebuilds it, in one immediate transaction. None for an
    // empty op id or one that is not a pending failed operation.
    std::optional<TeamOutboxDiscardResult> teamDiscardFailedOutboxOperationAndRebase(const QString &opID);

    // ===================================================================
    // Replay preparation and local reset
    // ===================================================================
    // A preparation runs once per store (its marker key in team_sync_meta)
    // and, when something was pulled before, restarts the pull at 0 without
    // emptying the mirror: pulled pages merge again idempotently. A backfill
    // request does the same every time it is made. Each is one immediate
    // transaction.

    void teamPrepareChannelMutationReplay();
    void teamPreparePlateChannelReplay();
    void teamPrepareChannelArchiveReplay();
    void teamPrepareMessageMutationReplay();
    void teamPrepareThreadReplay();
    void teamPrepareReactionReplay();
    void teamPreparePeopleReplay();
    void teamPrepareProjectsReplay();
    void teamPrepareNotepadReplay();
    void teamPrepareTasksReplay();
    void teamPrepareLabLinksReplay();

    void teamRequestChatBackfill();
    void teamRequestPeopleBackfill();
    void teamRequestProjectsBackfill();
    void teamRequestLabLinksBackfill();
    void teamRequestTasksBackfill();
    void teamRequestNotepadBackfill();

    // Leaving the workspace: deletes everything the store holds of it (the
    // outbox and team_sync_meta included), in one immediate transaction.
    void teamResetLocalData();

private:
    // How a replay records the feature it rebuilds.
    using TeamReplayTargetRecorder = void (EmailStore::*)(qint64);
    void teamPrepareChatReplay(const QString &markerKey);
    void teamPrepareFeatureReplay(const QString &markerKey, TeamReplayTargetRecorder recordTarget);
    // recordTarget null: the chat backfill, without a feature target.
    void teamRequestBackfill(TeamReplayTargetRecorder recordTarget);

public:

    // ===================================================================
    // Applying pulled operations
    // ===================================================================
    // A pulled change sets a field only when its (clock stamp, op id) pair
    // is greater than the stored pair (stamps compared as text first), so
    // pages applied twice or out of order end in the same state.

    // Applies one page, its acknowledgements and its cursor in one immediate
    // transaction: all of it or nothing. A page pulled from a cursor that no
    // longer is the stored one writes nothing (cursorMoved).
    TeamRemoteApplyResult teamApplyRemote(const TeamRemotePage &page);

    // Byte-identical, or equal as JSON documents once every object's keys
    // are sorted. Never fails.
    static bool teamPayloadsSemanticallyEqual(const QByteArray &left, const QByteArray &right);

    // Edits and deletes waiting for their message are kept up to this many
    // rows; beyond it the ones that can no longer apply go first, then the
    // oldest by clock stamp.
    static constexpr qint64 teamStagedChatMutationLimit = 10000;

private:
    // The steps of teamApplyRemote, inside its transaction.
    void teamApplyChannelRows(const TeamRemotePage &page);
    QStringList teamApplyMessageRows(const TeamRemotePage &page);
    void teamStageChatMutations(const QList<TeamChatMutation> &mutations);
    // Applies the staged edits and deletes of messages now present.
    QStringList teamReducePendingMutations(const QSet<QString> &messageIDs);
    void teamPruneStagedChatMutations();
    void teamApplyAcknowledgements(const TeamRemotePage &page);

public:


public:
    // ===================================================================
    // Team chat messages and reactions
    // ===================================================================
    // Every local chat write goes into the mirror (team_chat_messages,
    // team_chat_reactions) and into team_outbox in one immediate transaction,
    // so that a message already on screen cannot be lost before its operation
    // is queued. The callers build the operation envelope; it is stored byte
    // for byte and only its size is checked (teamOutboxPayloadLimit:
    // teamCollaborationPayloadTooLarge before anything is written).
    // Re-queuing an op id refreshes its outbox row without moving it.

    // Stores a new root or reply (replacing a row of the same id) and its
    // create operation. teamChannelUnavailable for a channel that is not
    // visible or is archived; StoreError::sqlite "The thread is no longer
    // available for replies." for a reply to itself, to a missing, deleted or
    // nested root, or to a root of another channel. With a draft submission,
    // the sent text and files leave the stored drafts in the same
    // transaction (a draft that does not decode fails the send).
    void teamEnqueueMessage(const TeamChatMessage &message, const QString &opID, const QByteArray &opPayload,
                            const std::optional<QString> &protectedChannelID,
                            const std::optional<TeamChatDraftSubmission> &draftSubmission);
    // The author's edit or deletion of an own message in a usable channel;
    // false, with nothing written, when it changes nothing (not the sender,
    // already deleted, an equal or newer edit in place, an edit without text
    // that would leave no valid attachment). An edit that drops or changes a
    // sent plasmid map throws TeamPlasmidDocument::ValidationError.
    bool teamEnqueueMessageMutation(const TeamChatMutation &mutation, const QString &opID,
                                    const QByteArray &opPayload, const std::optional<QString> &protectedChannelID);
    // Sets or clears the member's response to a message of a usable channel
    // (a root, or a reply of a live root); false when nothing was stored or
    // queued (an older or duplicate operation whose op id is not queued).
    bool teamEnqueueReactionMutation(const TeamChatReactionMutation &mutation, const QByteArray &opPayload,
                                     const std::optional<QString> &protectedChannelID);

    // JSON column helpers of the chat tables: an empty collection is stored
    // as the empty text, and so is one that cannot be encoded; absent, empty
    // or unreadable text reads as the empty collection.
    static QString teamEncodeJSON(const QStringList &texts);
    static QString teamEncodeJSON(const QList<TeamChatRef> &refs);
    static QString teamEncodeJSON(const QMap<QString, QString> &map);
    static QStringList teamDecodeJSONTexts(const std::optional<QString> &text);
    static QList<TeamChatRef> teamDecodeJSONRefs(const std::optional<QString> &text);

private:
    // Merges one response operation into team_chat_reactions: it wins when
    // its (hlc, opID) pair is greater than the stored one (texts in byte
    // order; no row counts as two empty texts). A cleared response stays as
    // an inactive row, so that an older replayed operation cannot bring it
    // back. True when the row changed. Runs inside the caller's transaction.
    bool teamReduceReactionMutation(const TeamChatReactionMutation &mutation);
    // A channel row with created 1, deleted 0 and a name; archived or not.
    bool teamChannelIsVisible(const QString &channelID);

public:
    // ===================================================================
    // Team chat channels
    // ===================================================================
    // Every editable property of a channel (name, description, research
    // tools, archived) carries its own (hlc, op id) pair, so concurrent
    // changes of different properties both survive and, per property, the
    // greater pair wins. The default channel "General" (protectedChannelID)
    // can be created and described but never renamed, archived or deleted.

    // Checks, merges and queues a local channel operation; false when it was
    // refused or changed nothing. Authored names must already be in the form
    // TeamChannel::normalizedName gives; a name colliding with another live
    // channel's (archived ones included, and "general" while a default
    // channel is given) throws teamChannelNameAlreadyExists. Queuing the
    // same op id again is true only with the same channel and payload.
    bool teamEnqueueChannelMutation(const TeamChannelMutation &mutation,
                                    const std::optional<QString> &protectedChannelID, const QByteArray &opPayload);
    // Re-applies the default channel's create operation still held in the
    // outbox (its op id is the channel id); true when that changed the
    // channel or the channel is visible. A payload that is not a create of
    // "General" for that channel gives false.
    bool teamRestoreRetainedDefaultChannel(const QString &opID, const QString &authorMemberID,
                                           const QString &protectedChannelID);

    // Longest identities of a local channel operation, in UTF-8 bytes.
    static constexpr qsizetype teamChannelOpIDLimit = 64;
    static constexpr qsizetype teamChannelIdentifierLimit = 256;
    static constexpr qsizetype teamChannelClockLimit = 512;

private:
    // Merges one channel operation, local or pulled, into team_channels: an
    // unseen channel gets an invisible placeholder row first. True when any
    // column changed. Runs inside the caller's transaction.
    bool teamReduceChannelMutation(const TeamChannelMutation &mutation,
                                   const std::optional<QString> &protectedChannelID);
    // Throws teamChannelNameAlreadyExists for a locally authored name that
    // collides.
    void teamRejectDuplicateAuthoredChannelName(const TeamChannelMutation &mutation,
                                                const std::optional<QString> &protectedChannelID);

public:
    // ===================================================================
    // Team chat drafts
    // ===================================================================
    // team_chat_drafts keeps the composers' unsent state per (account,
    // workspace) on this computer only: synchronisation and the outbox never
    // read it. The account key stays although each mailbox has its own
    // database, so that a restored or copied database cannot show another
    // account's unfinished text.

    // The stored record, or the empty one; a payload that does not decode
    // throws DecodingError (the row is left as it is).
    TeamChatDrafts teamChatDrafts(const QString &accountID, const QString &workspaceID);
    // Applies one composer's change (from the record it last saw to its
    // current one) onto the stored record in one immediate transaction, so
    // entries another writer stored meanwhile survive (TeamChatDrafts::merge).
    void teamMergeChatDrafts(const TeamChatDrafts &from, const TeamChatDrafts &to, const QString &accountID,
                             const QString &workspaceID, const QSet<QString> &retryingFields);

private:
    // Replaces the pair's record; opens no transaction.
    void teamWriteChatDrafts(const TeamChatDrafts &drafts, const QString &accountID, const QString &workspaceID);

public:
    // ===================================================================
    // Team chat history pages and threads
    // ===================================================================
    // The read side of the chat mirror. A root has an empty thread_root_id; a
    // listed root is one not deleted, or deleted but keeping a live reply in
    // its channel. A threaded reply names a root of its own channel. Pages
    // order by (sent_at, id byte by byte); pending messages take part like
    // any other (only read state, unread counts and activity leave them out).
    // Listed roots carry their reply aggregates: live replies, unread
    // acknowledged replies of others, participants and last reply time.

    QList<TeamChannel> teamChannels();
    // The newest `limit` listed roots before the cursor, oldest first. A
    // cursor is anchored at its message's stored time when the message is
    // still there, so it survives a change of that time.
    TeamChatRootPage teamChannelRootPage(const QString &channelID, const std::optional<TeamChatMessageCursor> &before,
                                         qint64 limit);
    // Every listed root from the cursor on, oldest first.
    TeamChatRootPage teamChannelRootWindow(const QString &channelID, const TeamChatMessageCursor &startingAt);
    // The newest `limit` replies before the cursor; none when the root is not
    // listed or the limit is below 1.
    std::optional<TeamChatThreadPage> teamThreadPage(const QString &rootMessageID,
                                                     const std::optional<TeamChatMessageCursor> &before, qint64 limit);
    std::optional<TeamChatThreadPage> teamThreadWindow(const QString &rootMessageID,
                                                       const TeamChatMessageCursor &startingAt);
    // The root followed by its newest `limit` replies.
    QList<TeamChatMessage> teamThreadMessages(const QString &rootMessageID, qint64 limit);
    // The live roots and threaded replies among `ids`, in the order of the
    // first occurrences, with reactions.
    QList<TeamChatMessage> teamVisibleMessages(const QStringList &ids);
    // Private bookmarks. Starring needs a live root or threaded reply in a
    // live channel; an existing star keeps its first time. Empty or
    // over-long (256 UTF-8 bytes) ids give false.
    bool teamSetMessageStarred(const QString &messageID, bool starred);
    QSet<QString> teamStarredMessageIDs();
    // Newest star first; `limit` clamped to 1…2000 unless it is the largest
    // qint64 (no limit).
    QList<TeamChatMessage> teamStarredMessages(const QString &channelID, qint64 limit);

    // The one decoder from a team_chat_messages row (with optional reply
    // aggregates); none when id, channel_id or body is not text or sent_at
    // is not a number.
    static std::optional<TeamChatMessage> teamChatMessage(const Row &row);

    // Reaction rows bound per statement.
    static constexpr qsizetype teamReactionLookupChunk = 400;
    static constexpr qint64 teamStarredMessagesMaxLimit = 2000;

private:
    std::optional<TeamChatMessage> teamThreadRoot(const QString &rootMessageID);
    // The messages in input order with their visible reactions (acknowledged,
    // then question); deleted messages get none.
    QList<TeamChatMessage> teamAttachReactions(const QList<TeamChatMessage> &messages);
    // The stored (sent_at, id) of a cursor's message in its expected place,
    // or the cursor as given.
    std::pair<double, QString> teamAnchoredRootCursor(const QString &channelID, const TeamChatMessageCursor &cursor);
    std::pair<double, QString> teamAnchoredReplyCursor(const TeamChatMessage &root,
                                                       const TeamChatMessageCursor &cursor);
    QList<TeamChatMessage> teamDecodedMessages(const Rows &rows);

public:
    // ===================================================================
    // Team chat read state and unread counts
    // ===================================================================
    // A message is read when team_chat_reads holds a receipt for it (the
    // first read time is kept); the server sequence is never a reading
    // position, since roots and replies share one sequence. Countable
    // messages have a sequence, are not deleted and were not sent by the
    // member; pending and own messages are never unread. Each new receipt
    // also becomes a "read" attention record (a trigger).

    // Receipts for the channel's roots with a sequence up to `upTo` (own and
    // deleted roots included); replies keep their state.
    void teamMarkChannelRead(const QString &channelID, qint64 upTo);
    // Receipts for the countable messages among the ids that lie in the
    // channel, all or none; returns how many were new.
    qint64 teamMarkMessagesRead(const QStringList &messageIDs, const QString &channelID,
                                const QString &selfMemberID, const QDateTime &at);
    // Channel → unread roots and threaded replies, over live named channels.
    QHash<QString, qint64> teamUnreadCounts(const QString &selfMemberID);
    // Root → unread replies, in one channel.
    QHash<QString, qint64> teamUnreadReplyCounts(const QString &channelID, const QString &selfMemberID);
    // The sequence of the first listed root that is unread or has an unread
    // reply.
    std::optional<qint64> teamFirstUnreadRootSequence(const QString &channelID, const QString &selfMemberID);

    // Receipt ids bound per statement.
    static constexpr qsizetype teamReadReceiptChunk = 400;

    // ===================================================================
    // Team chat attention records
    // ===================================================================
    // team_chat_attention holds the member's private marks that follow the
    // member across devices: "read" and "saved" (message ids, written by the
    // triggers on team_chat_reads and team_chat_stars), "mute" (channel ids)
    // and "follow" (thread roots). A record is pending until the server
    // acknowledged it and blocked while the server says its target is
    // unavailable. Records compare by (hlc, op id) as byte-wise text.

    // The one-time migration of existing receipts, stars and legacy mutes.
    void teamPrepareAttention(const QSet<QString> &legacyMutes);
    // A local "mute" or "follow" (target 1 to 256 UTF-8 bytes), stamped later
    // than every stored record; anything else is ignored.
    void teamSetAttention(const QString &kind, const QString &targetID, bool value);
    QSet<QString> teamAttentionIDs(const QString &kind);
    // The pull cursor of the access `accessKey` describes; a new key
    // restarts the pull from 0 and unblocks every record.
    qint64 teamAttentionCursor(const QString &accessKey);
    // At most teamAttentionBatchLimit pending, unblocked records whose
    // channel is live and allowed; marks on messages the server has not
    // ordered yet wait. Ordered by (hlc, op id).
    QList<TeamAttentionRecord> teamAttentionBatch(const TeamSyncClient::MemberChannelAccess &channelAccess);
    // Applies the answer to a push and, with a page, a pulled page (last
    // writer wins); true, with nothing else applied, when the server's log
    // was found reset (every record is pending again, cursor 0).
    bool teamMergeAttention(const QList<TeamAttentionRecord> &records, const QStringList &acknowledged,
                            const QStringList &unavailable, const std::optional<TeamAttentionPage> &page);
    static std::optional<TeamAttentionRecord> teamAttentionRecord(const Row &row);

    // An SQL condition and its bound values, to be joined with AND.
    struct TeamSQLCondition
    {
        QByteArray sql;
        Parameters parameters;
    };
    // Limits chat rows to the channels and conversations the access admits:
    // ids beginning "dm:" or "group:" by the conversation list, any other by
    // the mode (every channel, or the listed ones). `column` is a constant
    // column expression of the caller, such as "c.id".
    static TeamSQLCondition teamAllowedChannelSQL(const QByteArray &column,
                                                  const TeamSyncClient::MemberChannelAccess &access);

    static constexpr qint64 teamAttentionBatchLimit = 500;

    // ===================================================================
    // Team conversations and activity
    // ===================================================================

    // The member's conversations as the server last listed them
    // (team_sync_meta "conversations"), replaced as a whole.
    void teamStoreConversations(const QList<TeamConversation> &conversations);
    // Empty when nothing is stored; a stored list that no longer decodes
    // throws DecodingError.
    QList<TeamConversation> teamStoredConversations();
    // Messages that concern the member, newest first: mentions of the member
    // and replies in threads the member follows, in live allowed channels,
    // acknowledged, not the member's own. `filter` "mentions" or "threads"
    // narrows; `limit` is clamped to 1…teamActivityMaxLimit.
    QList<TeamChatActivityItem> teamActivity(const QString &selfMemberID, qint64 limit, qint64 offset,
                                             const QString &filter, bool unreadOnly,
                                             const TeamSyncClient::MemberChannelAccess &channelAccess);

    static constexpr qint64 teamActivityMaxLimit = 100;

    // ===================================================================
    // Project-chat bindings
    // ===================================================================
    // addon_project_chat_bindings keeps one project-channel setup per
    // (source key, account, server, workspace); a binding of a deleted private
    // project is detached ("detached:" + its id as source key). The two
    // tables are created on demand.

    void projectChatEnsureSchema();
    // The attached bindings of one workspace (of one channel when given); a
    // payload that does not decode fails the call.
    QList<ProjectChatBinding> projectChatBindings(const QString &accountID, const QString &serverURL,
                                                  const QString &workspaceID,
                                                  const std::optional<QString> &channelID);
    // Stores the binding unless one exists for its source (or its id) and
    // returns the stored one, carrying the given source.
    ProjectChatBinding projectChatPrepareBinding(const ProjectChatBinding &binding);
    // Writes the binding's payload to its row; a missing row changes nothing.
    void projectChatSaveBinding(const ProjectChatBinding &binding);
    ProjectChatOperationState projectChatOperationState(const QString &opID);
    // Queues the link message (its id is its op id) only while the operation
    // is not queued and no message of that id exists, so a restart never
    // posts it twice.
    void projectChatEnqueueLink(const TeamChatMessage &message, const QByteArray &opPayload,
                                const QString &protectedChannelID);
    // The unpushed operations held back because their binding's source is
    // no longer usable: the channel creation and link message of each such
    // binding and every unpushed operation that follows from them (same
    // entity, or depending on an entity they create).
    QSet<QString> projectChatPausedOperationIDs(bool includePrivate, bool includeShared);
    // "1" for the empty set; otherwise a condition excluding the ids (bound
    // as one JSON array, sorted). Refers to the outbox as "o".
    static TeamSQLCondition projectChatOperationFilter(const QSet<QString> &pausedOperationIDs);

private:
    bool projectChatBindingIsLive(const ProjectChatBinding &binding, const QString &sourceKey, bool includePrivate,
                                  bool includeShared);


public:
    // ===================================================================
    // People and employment history
    // ===================================================================
    // The private roster: people, their mail addresses (each owned by one
    // person, stored trimmed and lower-cased), custom columns with one value
    // per person and column, superseded salary groups and employment periods.
    // A person's position and salary group and the periods are two views of
    // one history: editing the person records the change as periods, and
    // editing a period copies the period covering today back into the person.
    // Days are local "yyyy-MM-dd" texts; the period covering a day is the
    // latest-starting (then latest created) one with start <= day <= end (an
    // absent end is open). Refusals are StoreError::sqlite with their text.

    // Every person by name (ASCII case ignored), with addresses (oldest
    // first), custom values, and the count and latest arrival of mail from
    // their addresses (blocked senders left out). Four queries in all.
    QList<Person> people();
    // The person, its addresses and, when it has an entry date and a position
    // or salary group, its first employment period; one transaction. A taken
    // id fails with SQLite's constraint message.
    void addPerson(const Person &person);
    // Saves only the fields changed between `original` and `person` over the
    // stored record, so concurrent edits of other fields survive; custom
    // values, sort order and mail figures are never written. Changed
    // addresses of a person without an institute fill it from the institute
    // suggester. Refusals: "cannot merge edits from a different person"
    // (nothing read), "the person no longer exists".
    void updatePerson(const Person &person, const Person &original);
    // Saves the whole record as given (no merge); "the person no longer
    // exists" when there is no row.
    void updatePerson(const Person &person);
    // "the person no longer exists" when no row changed.
    void updatePersonPublicationAffiliations(const QString &id, const QString &text);
    // An unknown id changes nothing.
    void updatePersonPhoto(const QString &id, const std::optional<QByteArray> &photo);
    // The person and every row keyed by it, in one transaction; its tasks stay
    // without a person, grant assignments are not touched.
    void deletePerson(const QString &id);

    // Custom columns by position, then creation.
    QList<PersonField> personFields();
    // Id and position as given; neither is checked.
    void addPersonField(const PersonField &field);
    void renamePersonField(const QString &id, const QString &name);
    // The column and all its values, in one transaction.
    void deletePersonField(const QString &id);
    // Stores the trimmed value; a value that trims to nothing removes it.
    void setPersonFieldValue(const QString &personId, const QString &fieldId, const QString &value);

    // Newest first (noted day, then creation).
    QList<PersonSalaryEntry> personSalaryHistory(const QString &personId);
    void deletePersonSalaryEntry(const QString &id);
    // By start day, then creation.
    QList<PersonRolePeriod> personRolePeriods(const QString &personId);
    // Every period, by person, start day and creation.
    QList<PersonRolePeriod> personRolePeriods();
    // Inserts the period, or updates position, salary group and days of an
    // existing id (its person and creation time stay); days are trimmed and a
    // blank end is open. Then the period covering today is copied into
    // `period.personId`. "employment period end must not precede its start"
    // (nothing written) for a blank start or an end before the start.
    void savePersonRolePeriod(const PersonRolePeriod &period);
    // Deletes that person's period and copies the period now covering today
    // into the person (unchanged when none does).
    void deletePersonRolePeriod(const QString &id, const QString &personId);

    // The institute to suggest for a person's addresses; the empty text for
    // none.
    using InstituteSuggester = std::function<QString(const QStringList &addresses)>;
    // For this instance; without one the organisation's institute directory
    // (InstituteDirectory::suggestedInstitute) answers.
    void setInstituteSuggester(InstituteSuggester suggester);

private:
    // The people() assembly; with `id`, only that person.
    QList<Person> peopleRecords(const std::optional<QString> &id);
    static std::optional<PersonRolePeriod> rolePeriod(const Row &row);
    // The row steps below run inside the caller's transaction.
    // Saves every stored field of `person`, records the employment change and
    // replaces the addresses; "the person no longer exists" without a row.
    void updatePersonRows(const Person &person, const QDateTime &now);
    void seedInitialRolePeriod(const Person &person, const QDateTime &now);
    // Turns a change of position or salary group into closed and opened
    // periods (same-day changes edit today's period in place).
    void recordEmploymentTransition(const Person &person, PersonPosition previousPosition,
                                    const QString &previousSalary, const std::optional<QDateTime> &previousEnteredAt,
                                    const QDateTime &now);
    void synchronizeCurrentEmployment(const QString &personId, const QDateTime &now);
    // The person's addresses become `addresses` (trimmed, lower-cased, blanks
    // dropped); an address another person owned moves to this one.
    void replaceAddresses(const QString &personId, const QStringList &addresses, const QDateTime &now);
    // The id and start day of the period covering `day`.
    std::optional<Row> rolePeriodCovering(const QString &personId, const QString &day);

    InstituteSuggester m_instituteSuggester;

public:

    // ===================================================================
    // Person dates, groups and event people
    // ===================================================================
    // Labelled days of a person, the user's roster groups with hand-arranged
    // members, and the people tagged on calendar events (whose title and
    // start are cached at tagging time, since events are not stored here).
    // Hand-arranged orders store each id's 0-based index in the given list,
    // in one transaction; ids without a row change nothing. Persons and
    // groups named by these rows are not checked.

    struct NamedPersonDate
    {
        PersonDate date;
        QString personName;
        bool operator==(const NamedPersonDate &) const = default;
    };

    // By day.
    QList<PersonDate> personDates(const QString &personId);
    // Dates of existing people with fromDay <= day <= toDay, by day.
    QList<NamedPersonDate> personDates(const QString &fromDay, const QString &toDay);
    // A taken id fails with SQLite's constraint message.
    void addPersonDate(const PersonDate &date);
    void deletePersonDate(const QString &id);
    // The people layer of the calendar in fromDay..toDay (both inclusive):
    // dates ("milestone:<id>"), contract ends of limited contracts
    // ("contract:<person>:<day>") and starts of employment periods
    // ("role:<id>"), by day, then person name (locale-aware, case ignored);
    // entries equal in both keep that order.
    QList<PersonCalendarEntry> personCalendarEntries(const QString &fromDay, const QString &toDay);
    void setPersonFieldOrder(const QStringList &ids);
    void setPeopleSortOrder(const QStringList &ids);

    // By position, then creation.
    QList<PersonGroup> personGroups();
    void addPersonGroup(const PersonGroup &group);
    void renamePersonGroup(const QString &id, const QString &name);
    // The group and its memberships, in one transaction; the people stay.
    void deletePersonGroup(const QString &id);
    // Group id → member person ids by slot, then creation; empty groups are
    // absent.
    QHash<QString, QStringList> personGroupMembers();
    // Appends the person after the group's last slot; an existing membership
    // keeps its slot.
    void addPersonGroupMember(const QString &groupId, const QString &personId);
    void removePersonGroupMember(const QString &groupId, const QString &personId);
    void setPersonGroupMemberOrder(const QString &groupId, const QStringList &ids);

    // Tagging again keeps the first tag's cached title and start.
    void addEventPerson(const QString &eventId, const QString &personId, const QString &eventTitle,
                        const std::optional<QDateTime> &eventStart);
    void removeEventPerson(const QString &eventId, const QString &personId);
    // Oldest tag first.
    QStringList personIds(const QString &eventId);
    // Latest cached start first, events without a start last.
    QList<PersonMeeting> eventsForPerson(const QString &personId);

private:
    // Writes `column` = index for each listed id of `table` (fixed names).
    void writeHandArrangedOrder(QByteArrayView updateStatement, const QStringList &ids);

public:

    // ===================================================================
    // Task comments and attachments
    // ===================================================================
    // Comments are free text on a task or on its mail (email_id "" for a
    // task without mail). Attachments are files added to a task or an event:
    // a private copy below attachmentFiles() ("copy", rel_path) or a link to
    // the user's own file ("link", bookmark and last path). A copy's file is
    // never removed inside a transaction: purging its row queues the path in
    // attachment_file_gc, and drainAttachmentFileGarbage removes the files
    // after the commit. A path that another attachment row still names is
    // neither queued nor removed, so a shared copy outlives the row deleted.

    struct NewAttachment
    {
        std::optional<QString> todoId;
        std::optional<QString> eventId;
        AttachmentKind kind = AttachmentKind::copy;
        QString filename;
        QString contentType;
        std::optional<qint64> size;
        std::optional<QString> relPath;
        std::optional<QByteArray> bookmark;
        std::optional<QString> lastPath;
        AttachmentOrigin origin = AttachmentOrigin::user;
        bool operator==(const NewAttachment &) const = default;
    };

    // Stores the comment and its feedback row in one transaction and returns
    // the mail id stored (the current id of `emailId`; "" stays "").
    // "the message no longer exists" when the mail cannot be resolved.
    QString addComment(const QString &emailId, const std::optional<QString> &todoId, const QString &text,
                       const TodoFeedbackRecord &feedback);
    // Oldest first; "" gives the comments of tasks without mail. "the message
    // no longer exists" as for addComment.
    QList<TodoComment> comments(const QString &emailId);
    // A missing comment changes nothing.
    void updateComment(qint64 id, const QString &text);
    void deleteComment(qint64 id);

    // Oldest first.
    QList<AttachmentItem> attachmentsForTodo(const QString &todoId);
    QList<AttachmentItem> attachmentsForEvent(const QString &eventId);
    // File names containing `text` literally (ASCII case ignored), newest
    // first, at most `limit`.
    QList<AttachmentItem> attachmentsMatching(const QString &text, qint64 limit);
    // Returns the new id. A copy needs a safe stored path ("invalid stored
    // attachment path", checked before any write); a task id must name a
    // task ("the task no longer exists"), which becomes the user's. A queued
    // path that is attached again leaves the queue.
    QString insertAttachment(const NewAttachment &attachment);
    // Purge in one transaction; drain the queue afterwards.
    void deleteAttachment(const QString &id);
    void deleteEventAttachments(const QString &eventId);
    // Queues a copied file whose row could not be stored; "invalid stored
    // attachment path" for an unsafe path.
    void enqueueAttachmentFileForCleanup(const QString &relPath);
    // Removes the queued files through the attachment file remover, one
    // journal row at a time; failures stay queued and are reported together
    // as AttachmentFileCleanupError after every row was tried. Never call it
    // inside a transaction.
    void drainAttachmentFileGarbage();
    // Empties the queue (after the caller removed every attachment file).
    void clearAttachmentFileGarbageAfterRemovingAllFiles();
    void updateAttachmentBookmark(const QString &id, const QByteArray &bookmark, const QString &lastPath);
    // Task id → attachment rows, for tasks with any.
    QHash<QString, qint64> attachmentCountsByTodo();

    // Whether a stored copy's relative path is safe to use: at least two
    // components, none empty, "." or "..", inside the attachment folder.
    bool isSafeStoredAttachmentPath(const QString &relPath) const;

private:
    static AttachmentItem attachment(const Row &row);
    // Inside the caller's transaction: deletes the rows matching `condition`
    // (constant SQL over attachments, values bound in order) and queues the
    // copies no remaining row names.
    void purgeAttachments(QByteArrayView condition, const Parameters &values);

public:

    // ===================================================================
    // Classifier training data and scores
    // ===================================================================
    // The spam and action classifiers learn from the user's verdicts: one
    // training row per message (label, training text, and a snapshot of the
    // message's embedding that outlives the message). Triggers renew a
    // classifier's revision in the same statement as every insert, delete or
    // effective label or text change of its table, so a score computed
    // against an older revision is recognised and dropped. Scores are written
    // only on messages without a verdict.

    struct SpamLabelMutation
    {
        QString itemId; // as the caller knows it
        SpamLabel label = SpamLabel::spam;
        QString trainingText;
        bool operator==(const SpamLabelMutation &) const = default;
    };
    struct ActionLabelMutation
    {
        QString itemId;
        ActionLabel label = ActionLabel::actionRequired;
        QString trainingText;
        bool operator==(const ActionLabelMutation &) const = default;
    };
    struct SpamTrainingCounts
    {
        qint64 spam = 0;
        qint64 ham = 0;
        bool operator==(const SpamTrainingCounts &) const = default;
    };
    struct ActionTrainingCounts
    {
        qint64 action = 0;
        qint64 noAction = 0;
        bool operator==(const ActionTrainingCounts &) const = default;
    };
    struct SpamExemplarVectors
    {
        QList<EmbeddingVector> spam;
        QList<EmbeddingVector> ham;
        bool operator==(const SpamExemplarVectors &) const = default;
    };
    struct ActionExemplarVectors
    {
        QList<EmbeddingVector> action;
        QList<EmbeddingVector> noAction;
        bool operator==(const ActionExemplarVectors &) const = default;
    };
    struct IdentifiedVector
    {
        QString id;
        EmbeddingVector vector;
        bool operator==(const IdentifiedVector &) const = default;
    };

    // All verdicts in one transaction; every id is resolved first and one
    // that resolves to nothing fails the call ("the message no longer
    // exists") before anything is written.
    void setSpamLabels(const QList<SpamLabelMutation> &mutations);
    void setActionLabels(const QList<ActionLabelMutation> &mutations);
    // The newest valid vectors per label in the space, at most
    // `limitPerClass` each: a training row's snapshot when it is of the
    // space, else its message's live vector there. None without a lock.
    SpamExemplarVectors spamExemplarVectors(const EmbeddingSpaceIdentity &space, qint64 limitPerClass);
    ActionExemplarVectors actionExemplarVectors(const EmbeddingSpaceIdentity &space, qint64 limitPerClass);
    // Read mail the user evidently accepted (see implicitHamEligibilitySQL),
    // newest first. `excludingFolderKeys` are compared exactly.
    QList<Email> implicitHamEmails(qint64 limit, const QStringList &excludingFolderKeys);
    // The same mail's valid vectors in the space; the limit applies before
    // invalid vectors are dropped.
    QList<IdentifiedVector> implicitHamVectors(const EmbeddingSpaceIdentity &space, qint64 limit,
                                               const QStringList &excludingFolderKeys);
    SpamTrainingCounts spamTrainingCounts();
    ActionTrainingCounts actionTrainingCounts();
    // Newest verdict first, then id; unreadable rows are skipped.
    QList<ClassifierTrainingExample<SpamLabel>> spamTrainingCorpus();
    QList<ClassifierTrainingExample<ActionLabel>> actionTrainingCorpus();
    // The corpus topped up with implicit ham towards twice as many ham as
    // spam examples (at most `implicitHamCap`), with the spam revision.
    ClassifierTrainingCorpus<SpamLabel> spamTrainingSnapshot(const QStringList &excludingFolderKeys,
                                                             qint64 implicitHamCap);
    ClassifierTrainingCorpus<ActionLabel> actionTrainingSnapshot();
    // The revision of "spam" or "action"; "missing classifier training
    // revision" when the row is missing or not text.
    QString classifierTrainingRevision(const QString &kind);
    // Removes the scores of messages without a verdict; "unknown classifier"
    // for a kind other than "spam" or "action".
    void clearClassifierScores(const QString &kind);
    // Incoming mail without verdict and score of the classifier, by id, after
    // `afterItemId` (text order) when given.
    QList<Email> emailsForSpamScoringPage(const std::optional<QString> &afterItemId, qint64 limit);
    QList<Email> emailsForActionScoringPage(const std::optional<QString> &afterItemId, qint64 limit);
    // Message id → score (0…1), written in one transaction on messages
    // without a verdict; nothing is written, without error, when
    // `expectedTrainingRevision` is no longer the stored one. A spam score of
    // at least spamSuspicionThreshold marks the message suspected for good.
    void setSpamScores(const QHash<QString, double> &scores, const std::optional<QString> &expectedTrainingRevision);
    void setActionScores(const QHash<QString, double> &scores,
                         const std::optional<QString> &expectedTrainingRevision);

    // The training text of a message: "from: <name> <address>\nsubject:
    // <subject>\n" and the first trainingTextBodyLength grapheme clusters of
    // the body.
    static QString classifierTrainingText(const QString &fromName, const QString &fromEmail, const QString &subject,
                                          const QString &body);

    static constexpr double spamSuspicionThreshold = 0.8;
    static constexpr qsizetype trainingTextBodyLength = 1500;

private:
    enum class TrainingTable { spam, action };

    // Row steps inside the caller's transaction; `itemId` is already current.
    void setSpamLabelRow(const QString &itemId, SpamLabel label, const QString &trainingText, const QDateTime &now);
    void setActionLabelRow(const QString &itemId, ActionLabel label, const QString &trainingText,
                           const QDateTime &now);
    void clearActionLabelRow(const QString &itemId);
    // Label raw text → vectors.
    QHash<QString, QList<EmbeddingVector>> exemplarVectors(TrainingTable table, const EmbeddingSpaceIdentity &space,
                                                           qint64 limitPerClass);
    // The implicit-ham condition over emails aliased m, ending in a NOT IN of
    // `excludedFolderCount` placeholders when there are any.
    static QByteArray implicitHamEligibilitySQL(qsizetype excludedFolderCount);
    QList<Email> scoringPage(TrainingTable table, const std::optional<QString> &afterItemId, qint64 limit);
    void setScores(TrainingTable table, const QHash<QString, double> &scores,
                   const std::optional<QString> &expectedTrainingRevision);

public:

    // ===================================================================
    // Mail embeddings
    // ===================================================================
    // At most one vector per message (embeddings), stored as packed
    // little-endian floats with the space it belongs to and its dimension.
    // Every space is locked to one dimension (embedding_spaces): a batch of
    // another dimension is refused as a whole with
    // EmbeddingDimensionMismatchError, so vectors of different shapes are
    // never mixed. Readers join the lock and check every stored vector
    // (validStoredEmbeddingVector); rows of the empty space belong to none.
    // Mail from blocked senders is left out of every reader.

    struct EmbeddingInput
    {
        Email snapshot; // the message as it was embedded
        EmbeddingVector vector;
        bool operator==(const EmbeddingInput &) const = default;
    };
    struct EmbeddingCoverage
    {
        qint64 indexed = 0;
        qint64 total = 0;
        bool operator==(const EmbeddingCoverage &) const = default;
    };
    struct SemanticMatch
    {
        QString id;
        double similarity = 0.0;
        bool operator==(const SemanticMatch &) const = default;
    };

    // Applies the profile's storage policy (unusable vectors are dropped),
    // keeps the vectors of messages still as embedded (same change key and
    // body, incoming, sender not blocked), locks the space, stores them and
    // refreshes the messages' training snapshots, in one transaction; returns
    // the ids stored. EmbeddingDimensionMismatchError stores nothing.
    QSet<QString> saveEmbeddings(const QList<EmbeddingInput> &inputs, const EmbeddingProfile &profile);
    // Incoming mail received at or after `receivedSince`, and how much of it
    // has a well-formed vector in the space.
    EmbeddingCoverage embeddingCoverage(const EmbeddingSpaceIdentity &space, const QDateTime &receivedSince);
    // That mail without a well-formed vector, newest first.
    QList<Email> emailsNeedingEmbeddings(const EmbeddingSpaceIdentity &space, const QDateTime &receivedSince,
                                         qint64 limit);
    // The `limit` messages most similar (cosine) to `query`, at or above
    // `threshold`, by similarity, then id. Streams the space's rows; throws
    // CancellationError when `cancellation` is cancelled (checked at the start
    // and after every row).
    QList<SemanticMatch> semanticMatches(const EmbeddingVector &query, const EmbeddingSpaceIdentity &space,
                                         qint64 limit, double threshold,
                                         const CancellationToken *cancellation = nullptr);
    // Valid vectors of the listed messages in the space; 500 ids per query.
    QHash<QString, EmbeddingVector> embeddingVectors(const QStringList &ids, const EmbeddingSpaceIdentity &space);
    // Vectors of messages the user confirmed as tasks (feedback neither
    // reversed nor followed by an unreversed dismissal), newest first.
    QList<EmbeddingVector> positiveExampleVectors(const EmbeddingSpaceIdentity &space, qint64 limit);

private:
    // Inside the save's transaction: refuses vectors of more than one length
    // or of a length other than the profile's or the existing lock, and
    // writes the lock.
    void lockEmbeddingDimensions(const EmbeddingProfile &profile, const QList<EmbeddingVector> &vectors,
                                 const QDateTime &now);
    // Copies the message's current embedding (whatever its space) into its
    // training row of `table`, when it has one.
    void snapshotTrainingVector(TrainingTable table, const QString &itemId);
    // The vector of a row when `dims` equals `lockedDims`, is positive and
    // below 2^61, `vector` is a blob of exactly 4 bytes per dimension and the
    // values are valid; none otherwise.
    static std::optional<EmbeddingVector> validStoredEmbeddingVector(const SQLValue &dims, const SQLValue &vector,
                                                                     const SQLValue &lockedDims);

public:

    // ===================================================================
    // Person suggestions and mail contacts
    // ===================================================================
    // Two tallies recomputed from emails on every call: received mail by
    // sender (blocked senders left out), sent mail by recipient. A dismissed
    // suggestion stays dismissed for good.

    // Correspondents who are neither people's addresses nor dismissed, with
    // at least one sent or three received messages, by 3 × sent + received
    // (then address); at most `limit`.
    QList<PersonSuggestion> personSuggestions(qint64 limit);
    void dismissPersonSuggestion(const QString &address);
    // Every correspondent, weighted 3 × sent + min(received, 50), by weight,
    // then last contact (then address); at most `limit`.
    QList<MailContact> mailContacts(qint64 limit);

private:
    struct CorrespondentTally;
    // Tallies keyed by lower-cased address, `excluded` addresses left out.
    QHash<QString, CorrespondentTally> correspondentTallies(const QSet<QString> &excluded);

public:
    // ===================================================================
    // Reply templates and entity references
    // ===================================================================
    // reply_templates holds the user's canned texts; entity_references the
    // typed links (mentions) from a note, task or event to a person, task,
    // grant or message. A link is written only while both of its ends exist,
    // checked inside the writing transaction; triggers remove the links of a
    // deleted note, task, message, person or grant. Events live outside this
    // database: their links go only through deleteEntityReferences.

    // By position, then name ignoring case.
    QList<ReplyTemplate> replyTemplates();
    // Upsert on id; created_at keeps the first save's time.
    void saveReplyTemplate(const ReplyTemplate &replyTemplate);
    // An unknown id is no error.
    void deleteReplyTemplate(const QString &id);
    // The links of the owners, oldest first, then by id; rows of kinds this
    // version does not know are skipped. No ids: nothing, without a query.
    QList<EntityReference> entityReferences(EntityReferenceOwnerKind ownerKind, const QStringList &ownerIds);
    // Checks both ends and stores the link; a message target is stored and
    // returned under the message's current item id. Linking an owner to the
    // same target again keeps the row and its place, with the new id and label.
    EntityReference saveEntityReference(const EntityReference &reference);
    // Replaces every link of one owner, all or nothing; returns the stored
    // links in list order. Each entry is written with its own owner fields.
    QList<EntityReference> replaceEntityReferences(EntityReferenceOwnerKind ownerKind, const QString &ownerId,
                                                   const QList<EntityReference> &references);
    // One statement, no transaction of its own.
    void deleteEntityReferences(EntityReferenceOwnerKind ownerKind, const QString &ownerId);

    // Owner ids bound per statement when links are read.
    static constexpr qsizetype entityReferenceOwnerChunkSize = 500;

private:
    // Inside the caller's transaction. Refusals, as StoreError::sqlite: "The
    // referenced task no longer exists", "The referencing note no longer
    // exists", "The referenced email no longer exists", "The referenced
    // project no longer exists", "The referenced person no longer exists".
    EntityReference saveEntityReferenceRow(const EntityReference &reference);

public:
    // ===================================================================
    // Notes
    // ===================================================================
    // notes holds the private notebook. A note without parent_id is a thread
    // root (or another top-level note); entries nest below it at any depth.
    // week_start (the Monday of the ISO week) and day are the caller's
    // "yyyy-MM-dd" keys. A note is unresolved while its status is "open" or
    // "question", it is not archived and its text is not blank. created_at
    // never changes after the first save. Id lists are bound noteIdChunkSize
    // per statement.

    struct NoteWeekActivity
    {
        qint64 written = 0; // notes of the week with text
        qint64 open = 0;    // of those, unresolved
        bool operator==(const NoteWeekActivity &) const = default;
    };
    struct QuickCaptureResult
    {
        NoteItem note;
        NoteItem thread; // the target thread, or the new note as a new thread
        bool operator==(const QuickCaptureResult &) const = default;
    };

    std::optional<NoteItem> note(const QString &id);
    // By position.
    QList<NoteItem> notes(const QString &weekStart);
    // Latest change first, then by position.
    QList<NoteItem> allNotes();
    // Every descendant of the root at any depth (not the root), oldest first,
    // then by id.
    QList<NoteItem> noteThreadEntries(const QString &rootID);
    // Notes whose text or body contains `text` literally ("%", "_" and "\"
    // are no wildcards; ASCII letters match in either case), newest week
    // first, then by position. An empty text matches every note.
    QList<NoteItem> notesMatching(const QString &text, qint64 limit);
    // Unresolved notes by week, day and position; with `before`, only of
    // weeks starting before that key.
    QList<NoteItem> openNotes(const std::optional<QString> &before, qint64 limit);
    qint64 openNoteCount();
    NoteWeekActivity noteWeekActivity(const QString &weekStart);
    // Notes owning a reference to the target, latest day first, then by position.
    QList<NoteItem> notesReferencing(EntityReferenceTargetKind targetKind, const QString &targetId, qint64 limit);
    // Day → notes of that day, fromDay..toDay inclusive; week notes never count.
    QHash<QString, qint64> noteCountsByDay(const QString &fromDay, const QString &toDay);
    std::optional<QString> noteWeekSummary(const QString &weekStart);
    // Upsert; updated_at becomes now.
    void saveNote(const NoteItem &note);
    // In one transaction: the new note goes last into the target thread, or,
    // without one, last among the day's top-level notes as a new thread. Its
    // dates hold `createdAt`; the stored updated_at is now.
    // StoreError::noteThreadUnavailable when the target is missing, a reply or
    // archived.
    QuickCaptureResult appendQuickCaptureNote(const QString &id, const QString &text, const QString &weekStart,
                                              const QString &day, const std::optional<QString> &targetThreadID,
                                              const QDateTime &createdAt);
    // Also sets updated_at to now. A missing note changes nothing.
    void setNoteStatus(const QString &id, NoteStatus status);
    // updated_at stays. The chunks run without a common transaction.
    void setNotesArchived(const QStringList &ids, bool archived);
    // Deletes the notes with all their descendants, in one transaction.
    void deleteNotes(const QStringList &ids);

    static constexpr qsizetype noteIdChunkSize = 500;

private:
    static NoteItem noteItem(const Row &row);
    // One upsert; runs inside the caller's transaction where one is open.
    void saveNoteRow(const NoteItem &note, double updatedAt);
    // The roots that exist and all their descendants, each once, in no
    // particular order; a cycle of parent links ends the walk.
    QStringList noteDescendantIDs(const QStringList &rootIDs);

public:
    // ===================================================================
    // Notepad sections
    // ===================================================================
    // notepad_sections groups thread roots; notepad_section_threads files a
    // root into at most one section. Memberships of deleted roots stay behind
    // and every reader ignores them. Archived sections stay listed and keep
    // their threads but take no new ones. A section made for an add-on
    // resource keeps its source (source_json, unique source_key), so one
    // source has at most one section.

    // Archived ones included; by position, then title, then id.
    QList<NotepadSection> notepadSections();
    // Root id → section id, for existing top-level roots in existing sections.
    QHash<QString, QString> notepadSectionMembership();
    // NotepadSectionError::emptyTitle for a blank title;
    // AddonResourceError::sourceUnavailable for a "grant" source outside the
    // private scope or without its grant, and a "teamProject" source outside
    // a lab scope or whose project is gone. An existing section of the same
    // source is returned unchanged instead of a new one.
    NotepadSection createNotepadSection(const QString &title, const QString &description,
                                        const std::optional<AddonResourceSource> &source);
    // Writes title (trimmed), description, position and archive state. A
    // given section without source drops the stored one; with any source the
    // stored one stays. emptyTitle, sectionUnavailable.
    void updateNotepadSection(const NotepadSection &section);
    // Files a thread root into an open section, or unfiles it without one.
    // rootRequired for a missing note or a reply; sectionUnavailable.
    void setNotepadSection(const QString &rootID, const std::optional<QString> &sectionID);
    // Saves a thread root and files it, in one transaction; sectionUnavailable.
    void saveNoteThread(const NoteItem &root, const QString &sectionID);
    // The section's threads become unfiled; an unknown id is no error.
    void removeNotepadSection(const QString &id);

private:
    static NotepadSection notepadSection(const Row &row);
    // sectionUnavailable unless the section exists and is not archived.
    void requireOpenNotepadSection(const QString &sectionID);
    void fileNoteThreadRow(const QString &rootID, const QString &sectionID);
    // Inside the grant rename's or deletion's transaction: re-point, or turn
    // into plain sections, the sections of a private grant.
    void notepadSectionsRenameGrant(const QString &from, const QString &to);
    void notepadSectionsDetachGrant(const QString &id);

public:
    // ===================================================================
    // Work sessions, Today dismissals and daily briefs
    // ===================================================================
    // work_sessions holds the work clock's stretches per local day; the
    // running one has no ended_at. Every change runs in withEnabledWorkTime
    // and fails with AddonError::disabled while "work-time" is off; reads
    // first close stretches left running while it was off. Day keys are the
    // caller's "yyyy-MM-dd" texts, compared as plain text.

    struct BriefArrivalStats
    {
        qint64 arrived = 0;
        qint64 forYou = 0; // of those, mail that asks something of the user
        bool operator==(const BriefArrivalStats &) const = default;
    };

    // A new running stretch (the store does not refuse a second one).
    WorkSession startWorkSession(const QString &day, const QDateTime &startedAt);
    // The latest started running stretch.
    std::optional<WorkSession> runningWorkSession();
    void endWorkSession(const QString &id, const QDateTime &endedAt, bool isDayEnd);
    // By start.
    QList<WorkSession> workSessions(const QString &day);
    // Day → worked seconds, a running stretch counted up to `now`, a stretch
    // ending before its start as 0; days without stretches are absent.
    // AddonError::invalidDate for an invalid `now`.
    QHash<QString, double> workSessionDayTotals(const QString &fromDay, const QString &toDay, const QDateTime &now);
    // A day stopped for today becomes paused.
    void reopenWorkDay(const QString &day);
    // The day's last ended stretch carries the day's end; none: nothing.
    void markWorkDayEnded(const QString &day);
    // Corrects a start, keeping the first recorded one in
    // original_started_at; StoreError::invalidStartTime when the stretch
    // ended at or before the new start. An unknown id changes nothing.
    void updateWorkSessionStart(const QString &id, const QDateTime &startedAt);
    QSet<QString> todayDismissedTodoIDs(const QString &day);
    void setTodayTodoDismissed(const QString &id, const QString &day, bool dismissed);
    // Items that do not decode read as none; the brief is still returned.
    std::optional<DailyBrief> dailyBrief(const QString &day);
    // The brief of the latest stored day before `before`.
    std::optional<DailyBrief> latestDailyBrief(const QString &before);
    // Upsert on day.
    void saveDailyBrief(const DailyBrief &brief);
    // Incoming mail that entered the store in [since, until), blocked senders
    // left out.
    qint64 briefArrivalsSinceCut(const QDateTime &since, const QDateTime &until);
    // Incoming mail received in [since, until), blocked senders left out.
    BriefArrivalStats briefArrivalStats(const QDateTime &since, const QDateTime &until);

private:
    // One transaction whose first step requires "work-time" enabled; the
    // body gets the transaction's time in seconds since 1970.
    void withEnabledWorkTime(const std::function<void(double now)> &body);
    // Closes stretches left running while "work-time" is off;
    // AddonError::invalidDate for an invalid time.
    void normalizeDisabledWorkSessionsAt(const QDateTime &now);
    static WorkSession workSession(const Row &row);
    static DailyBrief dailyBriefFromRow(const Row &row, const QString &requestedDay);

public:
    // ===================================================================
    // Grants and their parts
    // ===================================================================
    // grants holds the private projects keyed by their number; assignments,
    // work packages, milestones, publications and documents join on
    // grant_id. Tasks, notepad sections, project chat bindings, the link of a
    // shared lab project and entity references name a grant by its number,
    // so renameGrant and deleteGrant walk all of them in one transaction.

    // Latest save first (never saved last), then by number.
    QList<Grant> grants();
    // One upsert; created_at keeps the first save's time. Nothing is checked.
    void saveGrant(const Grant &grant);
    // In one transaction: saves the grant and replaces its assignments. Each
    // assignment is trimmed and checked; refusals (StoreError::sqlite): "grant
    // personnel assignment needs a grant and person", "grant assignment end
    // must not precede its start", "grant assignment effort must be between 1
    // and 100 percent".
    void saveGrant(const Grant &grant, const QList<GrantPersonAssignment> &assignments);
    // Moves the grant and everything naming it to the new number; the same
    // number writes nothing. "A grant with the number <to> already exists",
    // "grant <from> no longer exists".
    void renameGrant(const QString &from, const QString &to);
    // Removes the grant with its parts and links: its tasks keep the number
    // with an unavailable project link, its notepad sections become plain,
    // its chat bindings are detached.
    void deleteGrant(const QString &id);
    // Dated ones by start day, undated last, then by creation.
    QList<GrantPersonAssignment> grantPersonAssignments(const QString &grantId);

    // The parts: single statements, nothing checked; saving moves a part to
    // the grant its grantId names.
    QList<GrantWorkPackage> grantWorkPackages(const QString &grantId); // by position
    void saveWorkPackage(const GrantWorkPackage &workPackage);
    void deleteWorkPackage(const QString &id);
    QList<GrantMilestone> grantMilestones(const QString &grantId); // by day
    void saveMilestone(const GrantMilestone &milestone);
    void deleteMilestone(const QString &id);
    QList<GrantPublication> grantPublications(const QString &grantId); // by position
    void savePublication(const GrantPublication &publication);
    void deletePublication(const QString &id);
    QList<GrantDocument> grantDocuments(const QString &grantId); // by title
    void saveDocument(const GrantDocument &document);
    void deleteDocument(const QString &id);

private:
    void saveGrantRow(const Grant &grant, double now);
    void upsertGrantPersonAssignment(const GrantPersonAssignment &assignment, double now);
    // Inside the rename's or deletion's transaction. A binding payload that
    // does not decode fails the whole operation.
    void projectChatRenameGrant(const QString &from, const QString &to);
    void projectChatDetachGrant(const QString &id);

public:
    // ===================================================================
    // Add-on state, lab links and seminar talks
    // ===================================================================
    // addon_installations records which optional add-ons the account has
    // switched on; addon_documents keeps each add-on's private records in
    // the version of its document format. Every change of add-on data checks
    // in its own transaction that the add-on is enabled; reading is always
    // allowed. A document written by another format version is never
    // overwritten or deleted. lab_link_favorites marks favourite links per
    // scope ("private", or "lab:<workspace>:<member>").

    // Enabled optional add-ons this version knows.
    QSet<QString> addonEnabledIDs();
    // AddonError::unknownAddon, includedAddon, invalidDate. Switching
    // "work-time" off also ends its running stretch at `now`.
    void addonSetEnabled(const QString &id, bool enabled, const QDateTime &now);
    // By document id, each validated; the first bad row fails the call.
    QList<AddonDocument> addonDocuments(const QString &addonID);
    void saveAddonDocument(const AddonDocument &document);
    // An unknown document id is no error.
    void deleteAddonDocument(const QString &addonID, const QString &documentID);
    // AddonError::invalidIdentifier for an invalid scope.
    QSet<QString> labLinkFavoriteIDs(const QString &scope);
    void setLabLinkFavorite(const QString &id, const QString &scope, bool favorite);
    // By title (the locale's order, ignoring case), then id.
    QList<LabLink> labLinks();
    // Trims the texts, validates and saves the link as a "lab-links" document.
    void saveLabLink(const LabLink &link);
    // By start, then id.
    QList<SeminarTalk> seminarTalks();
    // Saves the normalised, validated talk as a "lab-seminars" document.
    void saveSeminarTalk(const SeminarTalk &talk);

    // "private", or "lab:" + workspace id + ":" + member id with both ids of
    // ASCII letters, digits, "_" and "-".
    static bool validLabLinkFavoriteScope(const QString &scope);

private:
    // AddonError::unknownAddon, includedAddon or disabled unless enabled.
    void addonRequireEnabled(const QString &addonID);
    // Refuses to touch a stored document of another format version.
    void addonCheckExistingDocumentVersion(const QString &addonID, const QString &documentID);

public:
    // ===================================================================
    // Sendable outbox operations
    // ===================================================================

    // How many pending operations may be pushed now: included features, not
    // paused, within the member's channel access, not in an archived
    // channel, board operations only to a server that runs boards, and
    // neither blocked by a failure nor held for channel lifecycle support.
    // With chat and a protected channel, first recomputes the lifecycle flags.
    qint64 teamOutboxSendableCount(const TeamOutboxSendableQuery &query);
    // created_at of those of the operations still pending (no order).
    QList<QDateTime> teamOutboxCreationDates(const QStringList &opIDs);
    // The channel-access condition on an outbox row aliased "o".
    static TeamSQLCondition teamChannelAccessOutboxFilter(const TeamSyncClient::MemberChannelAccess &access);

private:
    // The recursive common table expression "lifecycle_blocked" (op_id,
    // feature, entity_id, enqueue_order, blocks_children), to follow
    // teamOutboxBlockedClosureSQL after a comma. Its one parameter is the
    // server's lifecycle support: with 1 nothing is held.
    static QByteArray teamOutboxLifecycleClosureSQL();

public:

    // ===================================================================
    // Attachment metadata of checked message versions
    // ===================================================================

    // Writes the fetched attachment lists of the messages that have an
    // expected change key and still are at it, in one immediate transaction
    // (all or nothing); returns those messages. Messages without an expected
    // key are skipped.
    QSet<QString> setMailAttachmentMetadataBatch(const QMap<QString, QList<EWSAttachmentInfo>> &attachments,
                                                 const QMap<QString, QString> &expectedChangeKeys);

    // ===================================================================
    // Shared person groups
    // ===================================================================
    // team_person_groups and team_person_group_members mirror the lab's
    // groups. A group's name, its creation, its removal and every membership
    // row carry their own clock stamp; a change applies only when its stamp
    // is newer. These tables keep no op id: of two changes with the same
    // stamp the one applied first stays. A group is visible once a create
    // gave it a name and while no delete has been applied.

    struct TeamPersonGroupSnapshot
    {
        QList<TeamPersonGroup> groups;
        QHash<QString, QSet<TeamPersonGroupMemberReference>> members;
        QStringList pendingIDs;

        bool operator==(const TeamPersonGroupSnapshot &) const = default;
    };

    // Visible groups by creation stamp, then id.
    QList<TeamPersonGroup> teamPersonGroups();
    // Active members of created, not removed groups; no entry for a group
    // without active members.
    QHash<QString, QSet<TeamPersonGroupMemberReference>> teamPersonGroupMembers();
    // Groups with an unpushed group operation, ascending.
    QStringList teamPersonGroupPendingIDs();
    TeamPersonGroupSnapshot teamPersonGroupSnapshot();
    // Applies and queues a batch of local group operations in one immediate
    // transaction; opPayloads[i] is the envelope of mutations[i]. False for an
    // empty or mismatched batch, an invalid operation, or when no operation
    // changed anything.
    bool teamEnqueuePersonGroupMutations(const QList<TeamPersonGroupMutation> &mutations,
                                         const QList<QByteArray> &opPayloads);
    // Merges one operation inside the caller's transaction (local enqueue,
    // pulled pages, demo seeding); whether a stored value changed.
    bool teamReducePersonGroupMutation(const TeamPersonGroupMutation &mutation);

    // ===================================================================
    // Shared people and field overrides
    // ===================================================================
    // team_people mirrors the lab directory; each field carries the stamp
    // and author of the operation that wrote it (team_person_field_versions)
    // and is merged on its own, by stamp alone (equal stamps: the first
    // applied stays). team_person_links bridges a profile to one private
    // person of this account and never leaves the database.
    //
    // team_field_overrides records, while pulled operations are applied,
    // that a teammate's newer edit replaced a value this member wrote.

    QList<TeamPerson> teamPeople(bool includeArchived);
    // Applies and queues a local profile operation; false when it is invalid
    // or changes nothing (then nothing is written).
    bool teamEnqueuePersonMutation(const TeamPersonMutation &mutation, const QByteArray &opPayload);
    // The same, and sets the profile's link (or removes it without a person)
    // in the same transaction.
    bool teamPublishPerson(const TeamPersonMutation &mutation, const std::optional<QString> &linkedLocalPersonID,
                           const QByteArray &opPayload);
    void teamLinkPerson(const QString &teamPersonID, const std::optional<QString> &localPersonID);
    // Whether the profile is now linked to that private person.
    bool teamLinkPersonIfUnlinked(const QString &teamPersonID, const QString &localPersonID);
    // Merges one operation inside the caller's transaction. A non-empty
    // selfMemberID (pulled pages) records field overrides.
    bool teamReducePersonMutation(const TeamPersonMutation &mutation, const QString &selfMemberID);
    // Sets or removes a link inside the caller's transaction.
    void teamSetPersonLink(const QString &teamPersonID, const std::optional<QString> &localPersonID);

    // Open notices of one "person" or "project", newest first.
    QList<TeamFieldOverride> teamFieldOverrides(const QString &entityKind, const QString &entityID);
    // An unknown id is no error.
    void teamDismissFieldOverride(qint64 id);
    // The field's column as text; none without a row or for NULL.
    std::optional<QString> teamPersonFieldValue(TeamPersonField field, const QString &personID);

    // The stored form of a profile field value, or none when not accepted.
    static std::optional<QString> teamNormalizedPersonFieldValue(const QString &value, TeamPersonField field);

private:
    bool teamEnqueuePersonMutation(const TeamPersonMutation &mutation,
                                   const std::optional<QString> &linkedLocalPersonID, bool shouldUpdateLink,
                                   const QByteArray &opPayload);
    void teamRejectDuplicateAuthoredWorkEmail(const TeamPersonMutation &mutation);
    void teamWritePersonField(TeamPersonField field, const QString &value, const QString &personID);
    std::optional<TeamPerson> teamPerson(const Row &row);
    // Inserts a notice when this member wrote the replaced value and a
    // teammate replaced it with another one.
    void teamRecordFieldOverride(const QString &entityKind, const QString &entityID, const QString &field,
                                 const QString &storedAuthor, const QString &operationAuthor,
                                 const QString &selfMemberID, const std::optional<QString> &currentValue,
                                 const QString &newValue);

public:
    // ===================================================================
    // Shared projects
    // ===================================================================
    // team_projects mirrors the lab's shared projects under a stable id that
    // is independent of the editable grant number. Every field carries the
    // (clock stamp, op id) pair and author of the operation that wrote it
    // (team_project_field_versions); an operation wins a field when its pair
    // is greater, stamps compared first, so every device ends in the same
    // state whatever order operations arrive in. Only archive and restore
    // move `removed`; no row is ever deleted here. team_project_links
    // bridges a shared project to one private project (grants) of this
    // account and never leaves the database.
    //
    // The reads report what per-field merging can leave behind without
    // repairing it: several projects claiming one grant number, and a range
    // whose end month lies before its start month.

    // Projects with a title, live ones first, then by status ("submitted"
    // last), grant number and title without case, id; removed ones only
    // when asked.
    QList<TeamProject> teamProjects(bool includeRemoved);
    // One project by id, placeholders without a title included; none
    // without a row.
    std::optional<TeamProject> teamProject(const QString &id);
    // Authors one operation: with a `baseline` (the values the editor
    // started from) the edit is first merged against what is stored now,
    // throwing TeamProjectEditMerge::Conflict when it cannot be; a grant
    // number another project claims is refused; then the mirror, the bridge
    // (when `shouldUpdateLink`) and the outbox row are written in one
    // immediate transaction. False, writing nothing, for an incomplete
    // operation or one that changes nothing and is not queued yet.
    bool teamEnqueueProjectMutation(const TeamProjectMutation &mutation,
                                    const std::optional<QString> &linkedLocalGrantID, bool shouldUpdateLink,
                                    const QByteArray &opPayload,
                                    const std::optional<QMap<TeamProjectField, QString>> &baseline);
    // Merges one operation inside the caller's transaction (local enqueue,
    // pulled pages, demo seeding); whether a field was written. A non-empty
    // selfMemberID (pulled pages) records field overrides.
    bool teamReduceProjectMutation(const TeamProjectMutation &mutation, const QString &selfMemberID);
    // Sets the bridge to a private project, or removes it without one,
    // inside the caller's transaction.
    void teamSetProjectLink(const QString &teamProjectID, const std::optional<QString> &localGrantID);
    // The same in an immediate transaction of its own.
    void teamLinkProject(const QString &teamProjectID, const std::optional<QString> &localGrantID);
    // Bridges the project unless it is bridged already; whether it is now
    // bridged to that private project.
    bool teamLinkProjectIfUnlinked(const QString &teamProjectID, const QString &localGrantID);
    // The field's column as text; none without a row.
    std::optional<QString> teamProjectFieldValue(TeamProjectField field, const QString &projectID);

private:
    // The edit merged against the stored project (the baseline merge of
    // teamEnqueueProjectMutation): the merged operation and its rewritten
    // envelope. Throws TeamProjectEditMerge::Conflict.
    std::pair<TeamProjectMutation, QByteArray>
    teamMergeAuthoredProjectEdit(const TeamProjectMutation &mutation, const QByteArray &opPayload,
                                 const QMap<TeamProjectField, QString> &baseline);
    // teamProjectGrantNumberAlreadyExists when the identity the project will
    // have after this local operation claims another project's grant number.
    void teamRejectDuplicateAuthoredGrantNumber(const TeamProjectMutation &mutation);
    // The grant number or title the project will have once the reducer has
    // applied `mutation`: its normalised value when it wins, else
    // `currentValue`.
    QString teamResultingAuthoredProjectIdentityField(TeamProjectField field, const QString &currentValue,
                                                      const TeamProjectMutation &mutation);
    void teamWriteProjectField(TeamProjectField field, const QString &value, const QString &projectID);
    // The row reader of the reads; none for a row without a text id.
    std::optional<TeamProject> teamProject(const Row &row);
    // The projects of `projects` that share a grant-number key with another
    // stored project carry their group's annotation; the order is kept.
    QList<TeamProject> teamProjectsAnnotatingGrantNumberConflicts(QList<TeamProject> projects);

public:
    // ===================================================================
    // Shared tasks
    // ===================================================================
    // team_tasks mirrors the lab's shared tasks. Every field carries the
    // (clock stamp, op id) pair of the operation that wrote it
    // (team_task_field_versions); an operation wins a field when its pair is
    // greater, stamps compared first, so every device ends in the same state
    // whatever order operations arrive in. team_task_operations keeps every
    // accepted operation: an op id names one content for ever, and edits
    // that arrive before their task's create wait there (applied 0) until
    // the create founds the task.

    // Tasks with a title; archived ones only when asked, after all others.
    QList<TeamTaskItem> teamTasks(bool includeArchived);
    // Applies and queues a local operation in one immediate transaction;
    // true when queued now or already queued with the same envelope.
    bool teamEnqueueTaskMutation(const TeamTaskMutation &mutation, const QByteArray &opPayload);
    // Merges one operation inside the caller's transaction; whether it (or
    // the staged edits its create released) wrote a field.
    bool teamReduceTaskMutation(const TeamTaskMutation &mutation);
    // Whether the envelope encodes exactly this operation. Never fails.
    static bool teamTaskPayload(const QByteArray &payload, const TeamTaskMutation &mutation);

    // ===================================================================
    // Task assignment notifications
    // ===================================================================
    // team_task_assignment_notifications holds one receipt per member and
    // assignment operation ever observed, announced or not; its existence
    // keeps an operation from being announced twice, even when the log is
    // pulled again after a rewind, a replay or a restored backup.

    // Largest number of notices one take hands out.
    static constexpr int teamTaskAssignmentTakeLimit = 2000;

    // Inside a pulled page's transaction, before its task operations apply:
    // records a receipt for every valid assignment operation and remembers
    // each task's assignee before the page. Empty for an invalid member id.
    TeamTaskAssignmentObservation teamBeginTaskAssignmentObservation(const QList<TeamTaskMutation> &mutations,
                                                                     const QString &memberID);
    // After the page's records applied: marks pending the assignments to
    // this member that a teammate made, that are new to this store, allowed
    // by the context and still stand.
    void teamFinishTaskAssignmentObservation(const TeamTaskAssignmentObservation &observation,
                                             const std::optional<TeamTaskAssignmentNotificationContext> &context,
                                             const QString &memberID);
    // Stores the floor once (a non-negative head) and returns the stored one.
    std::optional<qint64> teamTaskAssignmentHistoryFloor(std::optional<qint64> initialHead);
    // The member's pending notices that still stand, oldest first, at most
    // min(limit, teamTaskAssignmentTakeLimit); each is handed out once.
    QList<TeamTaskAssignmentNotification> teamTakeTaskAssignmentNotifications(const QString &memberID, int limit);

    // ===================================================================
    // Shared lab links
    // ===================================================================
    // team_lab_links mirrors the lab's shared bookmarks, merged per field by
    // (clock stamp, op id); a deletion always wins and a deleted link takes
    // no further change. team_lab_link_operations keeps every operation seen:
    // an op id names one content for ever, and operations that arrive before
    // their link's create wait there until it is merged.

    // Live links with a title and an address, by category, title, id.
    QList<TeamLabLinkItem> teamLabLinks();
    // Applies and queues a local operation in one immediate transaction;
    // needs the "lab-links" add-on. True when queued now or already queued
    // with the same envelope.
    bool teamEnqueueLabLinkMutation(const TeamLabLinkMutation &mutation, const QByteArray &opPayload);
    // Merges one operation inside the caller's transaction; whether a field
    // of some link changed (staged operations it released included).
    bool teamReduceLabLinkMutation(const TeamLabLinkMutation &mutation);
    // Whether the envelope says exactly what the operation says.
    static bool teamLabLinkPayload(const QByteArray &payload, const TeamLabLinkMutation &mutation);

    // ===================================================================
    // Shared task boards
    // ===================================================================
    // There is no board table: team_task_workflow_operations keeps every
    // accepted column and placement operation with its immutable envelope,
    // and the board state is folded from that log on every read. server_seq
    // is the server's log position, TeamTaskWorkflowMutation::kLocalSequence
    // for an operation authored here until its pulled copy lowers it.

    // The board state without the operations held behind a failed one.
    TeamTaskWorkflowSnapshot teamTaskWorkflows();
    // Records one operation inside the caller's transaction: true when
    // recorded now or already recorded with the same envelope and author
    // (a repeated delivery only lowers the sequence).
    bool teamReduceTaskWorkflowMutation(const TeamTaskWorkflowMutation &mutation);
    // A column created or changed by an administrator here; true when queued
    // (or already queued with the same envelope).
    bool teamEnqueueTaskColumnMutation(const TeamTaskWorkflowMutation &mutation, bool canManage,
                                       bool canReadProjects);
    // A task dropped on a board (or created in a column): the task operation
    // a change of status or project needs, then the placement, in one
    // immediate transaction. False, writing nothing, when refused.
    bool teamEnqueueTaskBoardMove(const TeamTaskBoardMove &move, bool canReadProjects);

private:
    void teamInsertWorkflowOutbox(const TeamTaskWorkflowMutation &mutation, const QByteArray &payload);
    // A shared project row exists and is not removed.
    bool teamSharedProjectIsLive(const QString &projectID);

public:


public:
    // ===================================================================
    // Shared notepad mirror (team notes)
    // ===================================================================
    // team_notes mirrors the lab's shared notepad: thread roots (parent '')
    // and their replies, exactly two levels. Every change is a clock-stamped
    // TeamNoteMutation; local edits and pulled operations pass through the
    // same reducer, which keeps one (hlc, op id) stamp per note field in
    // team_note_field_versions so that every device ends in the same state,
    // and records one revision per operation that changed something.
    // Operations that arrive before their note's create wait in
    // team_note_pending_mutations. Pins and read marks are this member's
    // private view state and never enter the outbox.
    //
    // Identifiers of notes, operations and members longer than
    // teamNoteIdentifierMaxBytes UTF-8 bytes, and stamps longer than
    // teamNoteStampMaxBytes, are refused without error. Flags read as set only
    // when exactly 1.

    static constexpr qsizetype teamNoteIdentifierMaxBytes = 256;
    static constexpr qsizetype teamNoteStampMaxBytes = 1024;
    // Operations waiting for their create are kept up to this many rows;
    // beyond it the earliest arrivals go first.
    static constexpr qint64 teamPendingNoteMutationLimit = 10000;
    static constexpr qsizetype teamNotepadDraftPayloadLimit = 4 * 1024 * 1024;

    // The thread list in display order: pinned threads first, then by
    // activity; a root before its replies. A deleted root is listed (as a
    // placeholder) only while it has live replies; placeholder rows without
    // text never. `memberID` decides pins and unread marks (blank: none).
    // `rootIDs` and `replyRootIDs` restrict the threads and the threads whose
    // replies are listed; `itemID` one note.
    QList<TeamNoteItem> teamNotes(bool includeArchived, const std::optional<QString> &memberID = std::nullopt,
                                  const std::optional<QStringList> &rootIDs = std::nullopt,
                                  const std::optional<QSet<QString>> &replyRootIDs = std::nullopt,
                                  const std::optional<QString> &itemID = std::nullopt);
    // One page: at most max(rootLimit, 1) matching threads, active first,
    // with replies for expanded threads (for every page thread while
    // searching). The search matches text, body or the author's display
    // name of a live note, ignoring case and diacritics.
    TeamNotepadPage teamNotepadPage(const TeamNotepadQuery &query, const QString &memberID,
                                    const QHash<QString, QString> &memberNames);

    // --- History, pins and read marks ---

    // Newest application first; the latest current revision of each note
    // reads back with isCurrent. Empty for an empty id or a limit below 1.
    QList<TeamNoteRevision> teamNoteRevisions(const QString &itemID, int limit);
    QList<TeamNoteRevision> teamNoteThreadRevisions(const QString &rootID, int limit);
    // Only existing thread roots are pinned (archived and deleted ones too);
    // false, writing nothing, otherwise.
    bool teamSetNotePinned(const QString &rootID, const QString &memberID, bool pinned);
    // Receipts for every current revision of the thread, then the high-water
    // marks (which only grow).
    void teamMarkNoteThreadRead(const QString &rootID, const QString &memberID);

    // --- Reducing operations ---

    // Folds one operation into the mirror; runs inside the caller's
    // immediate transaction and opens none. True when a field was written
    // or a drained waiting operation changed the mirror. A refused operation
    // (sizes, authorship, two-level rule, reused op id with other content)
    // is no error: false, nothing written.
    bool teamReduceNoteMutation(const TeamNoteMutation &mutation);

    // --- Local edits, sync status ---

    // Checks a local operation, clears the draft it came from, applies it to
    // the mirror and queues it in the outbox, in one immediate transaction:
    // all of it or nothing. Throws teamCollaborationPayloadTooLarge above
    // teamOutboxPayloadLimit bytes.
    TeamNoteMutationEnqueueResult teamEnqueueNoteMutationResult(
        const TeamNoteMutation &mutation, const QByteArray &opPayload,
        const std::optional<TeamNotepadDraftClearRequest> &draftClear = std::nullopt);
    // Notepad operations not yet pushed: sendable, held back behind a
    // rejected one, and rejected.
    TeamNotepadSyncStatus teamNotepadSyncStatus();

    // --- Notepad drafts ---

    // private_notepad_drafts: one draft per private composer; an empty draft
    // deletes the row. A stored payload that does not decode throws
    // DecodingError.
    PrivateNotepadDraft privateNotepadDraft(const QString &accountID, const QString &id);
    void savePrivateNotepadDraft(const PrivateNotepadDraft &draft, const QString &accountID, const QString &id);
    // team_notepad_drafts: the Shared Notepad page's drafts per account and
    // workspace. Invalid keys (empty, untrimmed, over 256 bytes, control
    // characters) read as empty drafts and are never written. A damaged row
    // is deleted and reported once.
    LabNotepadPageDrafts teamNotepadDrafts(const QString &accountID, const QString &workspaceID);
    // Three-way merge of the page's changes since `base` into the stored
    // drafts, in one immediate transaction: a draft another writer changed
    // (or a queued post cleared) meanwhile is not undone by the page.
    void teamMergeNotepadDrafts(const LabNotepadPageDrafts &base, const LabNotepadPageDrafts &page,
                                const QString &accountID, const QString &workspaceID);

    // --- Shared note field rules ---

    // The canonical value of one field, or none when it is not acceptable.
    static std::optional<QString> teamNormalizedNoteFieldValue(const QString &value, TeamNoteField field);
    // Identifies an operation's content independently of its op id.
    static QString teamNoteOperationFingerprint(const TeamNoteMutation &mutation);
    // Whether a revision row recorded without a fingerprint was produced by
    // the operation.
    static bool teamLegacyNoteRevisionAccepts(const TeamNoteMutation &mutation, const Row &revision);
    // Whether the operation settles the draft the request names.
    static bool teamNotepadDraftClearRequestMatches(const TeamNotepadDraftClearRequest &request,
                                                    const TeamNoteMutation &mutation);
    // The active edits without those of `itemID`.
    static QMap<QString, QString> teamActiveEditIDsRemovingItem(const QMap<QString, QString> &activeEditIDs,
                                                                const QString &itemID);

private:
    // The helpers below run inside the caller's transaction, if any.
    std::optional<StoredTeamNoteSnapshot> teamStoredNoteSnapshot(const QString &id);
    qint64 teamNoteLiveReplyCount(const QString &rootID);
    QList<TeamNoteRevision> teamReadNoteRevisions(const char *keyColumn, const QString &key, int limit);
    void teamRecordNoteRevision(const TeamNoteMutation &mutation, const std::optional<StoredTeamNoteSnapshot> &before,
                                const StoredTeamNoteSnapshot &after, const QSet<TeamNoteField> &appliedFields);
    void teamWriteNoteField(TeamNoteField field, const QString &value, const QString &itemID);
    void teamRemoveInvalidNoteDescendants(const QString &replyID);
    void teamStagePendingNoteMutation(const TeamNoteMutation &mutation, const QString &fingerprint);
    bool teamDrainPendingNoteMutations(const QString &itemID);
    bool teamAuthoredNoteMutationTargetsAvailableThread(const TeamNoteMutation &mutation);
    // The stored page drafts, or none when there is no readable row; a
    // damaged row is reported through `damaged`.
    std::optional<LabNotepadPageDrafts> teamStoredNotepadDrafts(const QString &accountID, const QString &workspaceID,
                                                                bool &damaged);
    void teamDeleteNotepadDrafts(const QString &accountID, const QString &workspaceID);
    void teamWriteNotepadDrafts(const LabNotepadPageDrafts &drafts, const QString &accountID,
                                const QString &workspaceID);
    bool teamClearMatchingNotepadDraft(const TeamNotepadDraftClearRequest &request);

private:
    friend class EmailStoreTestAccess; // tests reach the private statement helpers

    // ===================================================================
    // Statements and transactions on this instance's connection
    // ===================================================================
    Statement prepare(QByteArrayView sql, const Parameters &parameters = {});
    void run(QByteArrayView sql, const Parameters &parameters = {});
    Rows query(QByteArrayView sql, const Parameters &parameters = {});

    // Runs `body` inside BEGIN IMMEDIATE … COMMIT and returns its value. A
    // failing body (or COMMIT) is rolled back and its error rethrown unchanged;
    // a failing ROLLBACK is ignored. Not re-entrant: a body that calls another
    // inTransaction gets SQLite's "cannot start a transaction within a
    // transaction" and the inner call rolls nothing back.
    template<typename Body>
    auto inTransaction(Body &&body) -> std::invoke_result_t<Body &>;

    // The opening sequence after the connection is open (steps that need
    // the instance: clock, flags).
    void openConnection(bool automaticBackupsEnabled);
    void takeAutomaticBackupIfDue();

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<Clock> m_clock;
    Connection m_db;
    QString m_databaseURL;
    std::optional<QString> m_startupBackupWarning;
    AttachmentFiles m_attachmentFiles;
    AttachmentFileRemover m_attachmentFileRemover;
    bool m_acceleratedTextSearchAvailable = false;
};

template<typename Body>
auto EmailStore::inTransaction(Body &&body) -> std::invoke_result_t<Body &>
{
    using Result = std::invoke_result_t<Body &>;
    // BEGIN failing means no transaction began: nothing to roll back.
    run("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
            run("COMMIT");
        } else {
            Result result = body();
            run("COMMIT");
            return result;
        }
    } catch (...) {
        execIgnoringFailure(m_db.get(), "ROLLBACK");
        throw;
    }
}
