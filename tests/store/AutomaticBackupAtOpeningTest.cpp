#include "QtPrinters.h"
#include "EmailStoreTestAccess.h"
#include "FakeClock.h"
#include "SchemaInspection.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using SchemaTesting::RawDatabase;

namespace {

class AutomaticBackupAtOpeningTest : public TempDirTest
{
protected:
    QString databasePath() const { return path(QStringLiteral("Accounts/a/mail.sqlite")); }
    QString backupsFolder() const { return path(QStringLiteral("Accounts/a/Backups")); }

    QStringList automaticBackups() const
    {
        return QDir(backupsFolder()).entryList({QStringLiteral("quorvex-mail-automatic-*.sqlite")}, QDir::Files);
    }

    std::unique_ptr<EmailStore> open(bool automaticBackups = true)
    {
        return std::make_unique<EmailStore>(databasePath(), automaticBackups, EmailStore::AttachmentFileRemover(), clock);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(AutomaticBackupAtOpeningTest, TakesOneBackupADayAndNeverOnTheFirstOpening)
{
    open();
    EXPECT_TRUE(automaticBackups().isEmpty()) << "the first opening created the file";

    open(false);
    EXPECT_TRUE(automaticBackups().isEmpty()) << "backups were not allowed";

    const std::unique_ptr<EmailStore> second = open();
    EXPECT_EQ(second->startupBackupWarning(), std::nullopt);
    EXPECT_EQ(automaticBackups().size(), 1);

    clock->advance(std::chrono::seconds(86399));
    open();
    EXPECT_EQ(automaticBackups().size(), 1);

    clock->advance(std::chrono::seconds(1));
    open();
    EXPECT_EQ(automaticBackups().size(), 2);
}

// A mirror holding lab data without a recorded lab is not copied, and the
// user is told instead of the backups stopping in silence.
TEST_F(AutomaticBackupAtOpeningTest, SkippingForUnboundCollaborationDataIsReported)
{
    open();
    {
        RawDatabase raw(databasePath());
        ASSERT_EQ(raw.exec("INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('c1', 'g', 'hi', 1)"),
                  QString());
    }
    const std::unique_ptr<EmailStore> store = open();
    EXPECT_TRUE(automaticBackups().isEmpty());
    ASSERT_TRUE(store->startupBackupWarning());
    EXPECT_EQ(*store->startupBackupWarning(), EmailStore::unboundCollaborationBackupNotice());
    EXPECT_TRUE(store->startupBackupWarning()->contains(QLatin1String("backup was skipped")));
}

TEST_F(AutomaticBackupAtOpeningTest, AFailingBackupLeavesAWarningAndAUsableStore)
{
    open();
    // A plain file where the backup folder belongs.
    QFile blocker(backupsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const std::unique_ptr<EmailStore> store = open();
    ASSERT_TRUE(store->startupBackupWarning());
    EXPECT_TRUE(store->startupBackupWarning()->startsWith(
        QLatin1String("The mailbox opened safely, but its automatic backup did not finish: ")))
        << store->startupBackupWarning()->toStdString();
    EmailStoreTestAccess::run(*store, "INSERT INTO app_metadata (key, value) VALUES ('still-usable', '1')");
    EXPECT_EQ(EmailStoreTestAccess::query(*store, "SELECT value FROM app_metadata WHERE key = 'still-usable'").size(), 1);
}

} // namespace
