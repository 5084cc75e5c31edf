#include "accounts/MailTransport.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A transport that records the full calls the default operations make and
// answers attachment downloads with a body of a chosen size.
class RecordingTransport final : public MailTransport
{
public:
    struct Move
    {
        QStringList itemIds;
        MailFolderRef destination;
    };

    EWSFolderInfo fetchInboxInfo() override { return {}; }
    QHash<QString, QString> fetchBodies(const QStringList &) override { return {}; }
    EWSMessageDetail fetchMessageDetail(const QString &) override { return {}; }
    SyncFolderResult syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState,
                               int maxChanges) override
    {
        lastFolder = folder;
        lastSyncState = syncState;
        lastMaxChanges = maxChanges;
        return {};
    }
    MailFolderEnumeration findMailFoldersForSync(int maxCount) override
    {
        lastMaxFolders = maxCount;
        return {};
    }
    QHash<QString, ItemDetails> fetchDetails(const QStringList &) override { return {}; }
    QHash<QString, QString> fetchConversationIDs(const QStringList &) override { return {}; }
    QHash<QString, QList<EWSAttachmentInfo>> fetchAttachmentMetadata(const QStringList &) override { return {}; }
    QByteArray fetchAttachmentData(const QString &) override
    {
        ++downloads;
        return QByteArray(bodySize, 'a');
    }
    void moveItems(const QStringList &itemIds, const MailFolderRef &destination) override
    {
        moves.append(Move{itemIds, destination});
    }
    MailItemIdentity setRead(const QString &, const QString &, bool) override { return {}; }
    EWSFolderInfo fetchFolderInfo(const QString &) override { return {}; }
    EWSFolder createFolder(const QString &, const std::optional<QString> &) override { return {}; }
    void deleteFolderToDeletedItems(const QString &) override {}
    void renameFolder(const QString &, const QString &) override {}
    MailItemIdentity createReplyDraft(const QString &, const QString &, const QString &, bool,
                                      const QStringList &) override
    {
        return {};
    }
    MailItemIdentity createMessageDraft(const QString &, const QString &, const QStringList &, const QStringList &,
                                        const QStringList &) override
    {
        return {};
    }
    void deleteDraft(const QString &, const QString &) override {}
    QList<EWSCalendarEvent> fetchCalendarEvents(const QDateTime &, const QDateTime &, int maxCount) override
    {
        lastCalendarPage = maxCount;
        return {};
    }
    MailItemIdentity createCalendarEvent(const QString &, const QDateTime &, const QDateTime &, bool, const QString &,
                                         const std::optional<QString> &) override
    {
        return {};
    }
    MailItemIdentity updateCalendarEvent(const QString &, const QString &, const std::optional<QString> &,
                                         const std::optional<QString> &, const std::optional<CalendarEventTimes> &,
                                         const std::optional<QString> &) override
    {
        return {};
    }
    void deleteCalendarEvent(const QString &) override {}
    EWSMeetingInvite fetchMeetingInvite(const QString &) override { return {}; }
    void respondToMeetingRequest(const QString &, MeetingRSVP) override {}
    void removeCancelledMeeting(const QString &) override {}
    OutgoingServerDraft fetchOutgoingDraft(const QString &) override { return {}; }
    MailItemIdentity updateOutgoingDraft(const OutgoingServerDraft &, const OutgoingDraftUpdate &) override
    {
        return {};
    }
    MailItemIdentity stampReplyDraft(const QString &, const QString &, const QString &) override { return {}; }
    void sendOutgoingDraft(const OutgoingServerDraft &) override {}
    std::optional<MailItemIdentity> findSentItem(const QString &) override { return std::nullopt; }
    void invalidate() override {}

    qsizetype bodySize = 0;
    int downloads = 0;
    QList<Move> moves;
    std::optional<MailFolderRef> lastFolder;
    std::optional<QString> lastSyncState;
    int lastMaxChanges = 0;
    int lastMaxFolders = 0;
    int lastCalendarPage = 0;
};

constexpr qint64 kLimit = 134217728;

} // namespace

TEST(MailTransportTest, DefaultOperationsAskForTheStandardPageSizes)
{
    RecordingTransport recorder;
    MailTransport &transport = recorder;
    transport.syncItems(MailFolderRef::distinguished(QStringLiteral("inbox")), QStringLiteral("state-1"));
    transport.findMailFoldersForSync();
    transport.fetchCalendarEvents(QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc().addDays(7));

    EXPECT_EQ(recorder.lastMaxChanges, 512);
    EXPECT_EQ(recorder.lastSyncState, QStringLiteral("state-1"));
    EXPECT_EQ(recorder.lastFolder, MailFolderRef::distinguished(QStringLiteral("inbox")));
    EXPECT_EQ(recorder.lastMaxFolders, 500);
    EXPECT_EQ(recorder.lastCalendarPage, 300);
}

TEST(MailTransportTest, MoveToJunkIsAMoveToTheDistinguishedJunkFolder)
{
    RecordingTransport recorder;
    MailTransport &transport = recorder;
    transport.moveToJunk({QStringLiteral("a"), QStringLiteral("b")});
    transport.moveItems({QStringLiteral("a"), QStringLiteral("b")}, MailFolderRef::distinguished(QStringLiteral("junkemail")));

    ASSERT_EQ(recorder.moves.size(), 2);
    EXPECT_EQ(recorder.moves[0].itemIds, recorder.moves[1].itemIds);
    EXPECT_EQ(recorder.moves[0].destination, recorder.moves[1].destination);
    EXPECT_EQ(recorder.moves[0].destination.xml(), QStringLiteral("<t:DistinguishedFolderId Id=\"junkemail\"/>"));
}

TEST(MailTransportTest, BoundedDownloadChecksTheAnnouncedAndTheReceivedSize)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> expected;
        qsizetype received;
        std::optional<qint64> tooLarge; // the size the error carries; none when the bytes come back
        int downloads;
    };
    const Case cases[] = {
        {"announced at the limit", kLimit, 10, std::nullopt, 1},
        {"announced above the limit", kLimit + 1, 10, kLimit + 1, 0},
        {"announced negative", -1, 10, -1, 0},
        {"received at the limit", std::nullopt, kLimit, std::nullopt, 1},
        {"received above the limit", std::nullopt, kLimit + 1, kLimit + 1, 1},
        {"announced small, received large", 100, kLimit + 1, kLimit + 1, 1},
    };
    for (const Case &c : cases) {
        RecordingTransport recorder;
        recorder.bodySize = c.received;
        MailTransport &transport = recorder;
        try {
            const QByteArray data = transport.fetchAttachmentData(QStringLiteral("att"), c.expected);
            EXPECT_FALSE(c.tooLarge) << c.name;
            EXPECT_EQ(data.size(), c.received) << c.name;
        } catch (const MailAttachmentDownloadError &error) {
            ASSERT_TRUE(c.tooLarge) << c.name;
            EXPECT_EQ(error, MailAttachmentDownloadError::tooLarge(*c.tooLarge, kLimit)) << c.name;
        }
        EXPECT_EQ(recorder.downloads, c.downloads) << c.name;
    }
}

TEST(MailTransportTest, TooLargeDescriptionRoundsTheSizeUpToWholeMegabytes)
{
    struct Case
    {
        qint64 actual;
        const char *text;
    };
    const Case cases[] = {
        {kLimit + 1, "This attachment is 129 MB; downloads are limited to 128 MB."},
        {0, "This attachment is 1 MB; downloads are limited to 128 MB."},
        {1048576, "This attachment is 1 MB; downloads are limited to 128 MB."},
        {1048577, "This attachment is 2 MB; downloads are limited to 128 MB."},
        {std::numeric_limits<qint64>::max(), "This attachment is 8796093022208 MB; downloads are limited to 128 MB."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MailAttachmentDownloadError::tooLarge(c.actual, kLimit).localizedDescription(),
                  QString::fromUtf8(c.text));

    EXPECT_NO_THROW(MailAttachmentDownloadPolicy::validate(QByteArray(16, 'x')));
    EXPECT_THROW(MailAttachmentDownloadPolicy::validate(QByteArray(kLimit + 1, 'x')), MailAttachmentDownloadError);
}

TEST(MailFolderRefTest, FolderIdentifiersAreEscapedForTheAttributeAndNamesAreNot)
{
    EXPECT_EQ(MailFolderRef::folderId(QStringLiteral("AQM&k\"<x>'y")).xml(),
              QStringLiteral("<t:FolderId Id=\"AQM&amp;k&quot;&lt;x&gt;'y\"/>"));
    EXPECT_EQ(MailFolderRef::folderId(QStringLiteral("&amp;")).xml(), QStringLiteral("<t:FolderId Id=\"&amp;amp;\"/>"));
    EXPECT_EQ(MailFolderRef::distinguished(QStringLiteral("junkemail")).xml(),
              QStringLiteral("<t:DistinguishedFolderId Id=\"junkemail\"/>"));
    EXPECT_NE(MailFolderRef::folderId(QStringLiteral("inbox")), MailFolderRef::distinguished(QStringLiteral("inbox")));
}
