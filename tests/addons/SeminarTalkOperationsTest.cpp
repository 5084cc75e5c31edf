#include "AddonStateFixture.h"

#include "addons/SeminarAttachmentFiles.h"
#include "addons/SeminarTalkOperations.h"

#include <QFile>

namespace {

class SeminarTalkOperationsTest : public AddonStateTestBase
{
protected:
    void SetUp() override
    {
        AddonStateTestBase::SetUp();
        load();
    }

    SeminarTalkOperations seminars() { return SeminarTalkOperations(*state); }

    static SeminarTalk talk(const QString &id = QStringLiteral("talk-1"))
    {
        SeminarTalk value;
        value.id = id;
        value.title = QStringLiteral("  Cryo-EM at scale ");
        value.presenter = QStringLiteral("Dr. Ada Lind");
        value.startsAt = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
        value.durationMinutes = 45;
        value.slideLinks = {QStringLiteral(" https://slides.example.org/a ")};
        return value;
    }

    QString writeFile(const QString &name, qint64 size) const
    {
        const QString filePath = path(name);
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return filePath;
    }

    QList<SeminarTalk> storedTalks() const { return state->addonFeatures().seminarTalks.get(); }
    QString slideFolder() const { return path(QStringLiteral("Accounts/acc/Addons/lab-seminars")); }
};

TEST_F(SeminarTalkOperationsTest, ChangesNeedTheInstalledAddon)
{
    EXPECT_FALSE(awaitResult(seminars().saveSeminarTalk(talk())));
    EXPECT_EQ(addons().addonError.get(), QStringLiteral("Install this add-on before making changes."));
    EXPECT_FALSE(awaitResult(seminars().importSeminarAttachment(writeFile("a.pdf", 10), QStringLiteral("talk-1"))));
    EXPECT_EQ(addons().addonError.get(), QStringLiteral("Install this add-on before making changes."));
    EXPECT_FALSE(QDir(slideFolder()).exists()) << "nothing was copied";
}

TEST_F(SeminarTalkOperationsTest, SavingKeepsTheStoredAttachments)
{
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    SeminarTalk withFile = talk();
    withFile.attachments = {{QStringLiteral("x"), QStringLiteral("x.pdf"),
                             QStringLiteral("6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f.pdf"), 3}};
    ASSERT_TRUE(awaitResult(seminars().saveSeminarTalk(withFile)));
    ASSERT_EQ(storedTalks().size(), 1);
    EXPECT_TRUE(storedTalks().first().attachments.isEmpty()) << "a new talk is stored without attachments";
    EXPECT_EQ(storedTalks().first().title, QStringLiteral("Cryo-EM at scale"));
    EXPECT_EQ(storedTalks().first().slideLinks, QStringList{"https://slides.example.org/a"});

    ASSERT_TRUE(awaitResult(seminars().importSeminarAttachment(writeFile("Slides.PDF", 2048), "talk-1")));
    ASSERT_EQ(storedTalks().first().attachments.size(), 1);
    const SeminarAttachment imported = storedTalks().first().attachments.first();
    EXPECT_EQ(imported.filename, QStringLiteral("Slides.PDF"));
    EXPECT_EQ(imported.storedFilename, imported.id + QStringLiteral(".pdf"));
    EXPECT_EQ(imported.byteCount, 2048);
    const QFileInfo copy(slideFolder() + QLatin1Char('/') + imported.storedFilename);
    EXPECT_TRUE(copy.isFile());
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    SeminarTalk edited = storedTalks().first();
    edited.title = QStringLiteral("Renamed");
    edited.attachments.clear();
    ASSERT_TRUE(awaitResult(seminars().saveSeminarTalk(edited)));
    EXPECT_EQ(storedTalks().first().title, QStringLiteral("Renamed"));
    EXPECT_EQ(storedTalks().first().attachments, QList<SeminarAttachment>{imported});

    restart();
    load();
    EXPECT_EQ(storedTalks().first().attachments, QList<SeminarAttachment>{imported}) << "kept across a restart";
}

TEST_F(SeminarTalkOperationsTest, ImportRefusesWhatIsNotASlideFile)
{
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    ASSERT_TRUE(awaitResult(seminars().saveSeminarTalk(talk())));
    QDir().mkpath(path("folder.pdf"));
    QFile::link(writeFile("real.pdf", 5), path("link.pdf"));
    struct Case
    {
        QString file;
        QString talkID;
        const char *message;
    };
    const Case cases[] = {
        {writeFile("notes.docx", 5), "talk-1",
         "Choose a PDF, PowerPoint, Keynote, or OpenDocument presentation saved as a single file."},
        {path("folder.pdf"), "talk-1",
         "Choose a PDF, PowerPoint, Keynote, or OpenDocument presentation saved as a single file."},
        {path("link.pdf"), "talk-1",
         "Choose a PDF, PowerPoint, Keynote, or OpenDocument presentation saved as a single file."},
        {writeFile("huge.pdf", SeminarAttachmentFiles::maximumByteCount + 1), "talk-1",
         "Slide files must be no larger than 100 MB."},
        {writeFile("b.pdf", 5), "deleted-talk",
         "This talk is no longer available. Reopen the seminar schedule and try again."},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.file.toStdString());
        EXPECT_FALSE(awaitResult(seminars().importSeminarAttachment(testCase.file, testCase.talkID)));
        EXPECT_EQ(addons().addonError.get(), QString::fromLatin1(testCase.message));
    }
    EXPECT_TRUE(storedTalks().first().attachments.isEmpty());
    EXPECT_TRUE(QDir(slideFolder()).entryList(QDir::Files).isEmpty()) << "no copy is left behind";

    EXPECT_TRUE(awaitResult(seminars().importSeminarAttachment(
        writeFile("limit.odp", SeminarAttachmentFiles::maximumByteCount), "talk-1")));
}

TEST_F(SeminarTalkOperationsTest, RemovingAndDeletingKeepTheCopies)
{
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    ASSERT_TRUE(awaitResult(seminars().saveSeminarTalk(talk())));
    const QString source = writeFile("deck.key", 7);
    ASSERT_TRUE(awaitResult(seminars().importSeminarAttachment(source, "talk-1")));
    ASSERT_TRUE(awaitResult(seminars().importSeminarAttachment(source, "talk-1")));
    const QList<SeminarAttachment> attachments = storedTalks().first().attachments;
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_NE(attachments.at(0).id, attachments.at(1).id) << "the same file twice gives two attachments";

    ASSERT_TRUE(awaitResult(seminars().removeSeminarAttachment(attachments.at(0), storedTalks().first())));
    EXPECT_EQ(storedTalks().first().attachments, QList<SeminarAttachment>{attachments.at(1)});
    ASSERT_TRUE(awaitResult(seminars().removeSeminarAttachment(attachments.at(0), storedTalks().first())))
        << "removing one that is gone saves the talk unchanged";
    EXPECT_EQ(storedTalks().first().attachments, QList<SeminarAttachment>{attachments.at(1)});

    ASSERT_TRUE(awaitResult(seminars().deleteSeminarTalk(storedTalks().first())));
    EXPECT_TRUE(storedTalks().isEmpty());
    EXPECT_EQ(QDir(slideFolder()).entryList(QDir::Files).size(), 2);
}

TEST_F(SeminarTalkOperationsTest, OpeningAMissingCopyReportsIt)
{
    ASSERT_TRUE(install(QStringLiteral("lab-seminars")));
    ASSERT_TRUE(awaitResult(seminars().saveSeminarTalk(talk())));
    ASSERT_TRUE(awaitResult(seminars().importSeminarAttachment(writeFile("s.pdf", 5), "talk-1")));
    const SeminarAttachment attachment = storedTalks().first().attachments.first();

    QStringList opened;
    const auto previous = SeminarTalkOperations::fileOpener();
    SeminarTalkOperations::fileOpener() = [&opened](const QString &file) {
        opened.append(file);
        return true;
    };
    seminars().openSeminarAttachment(attachment);
    EXPECT_EQ(opened, QStringList{slideFolder() + QLatin1Char('/') + attachment.storedFilename});
    EXPECT_EQ(addons().addonError.get(), std::nullopt);

    QFile::remove(opened.first());
    seminars().openSeminarAttachment(attachment);
    EXPECT_EQ(addons().addonError.get(),
              QStringLiteral("This slide file is missing from this computer. Attach the original file again."));
    SeminarTalkOperations::fileOpener() = previous;
}

TEST_F(SeminarTalkOperationsTest, SeedingIsForTheStandaloneDemoOnly)
{
    awaitFuture(seminars().seedDemoAddons());
    load();
    EXPECT_TRUE(storedTalks().isEmpty());

    restart();
    state = makeAccountState(true);
    load();
    awaitFuture(seminars().seedDemoAddons());
    load();
    ASSERT_EQ(storedTalks().size(), 4);
    EXPECT_TRUE(addons().enabledAddonIDs.get().contains(QStringLiteral("lab-seminars")));
    EXPECT_EQ(storedTalks().first().id, QStringLiteral("demo-seminar--5")) << "the past talk comes first";
    EXPECT_LT(storedTalks().first().startsAt, clock->now());
    EXPECT_EQ(storedTalks().last().title, QStringLiteral("From raw reads to reproducible results"));
    EXPECT_EQ(storedTalks().last().startsAt.toLocalTime().time(), QTime(10, 0));
    EXPECT_EQ(storedTalks().last().location, QStringLiteral("Seminar room · Building D"));
}

} // namespace
