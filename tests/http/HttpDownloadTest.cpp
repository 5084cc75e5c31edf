#include "LoopbackHttpServer.h"
#include "TempDir.h"

#include "platform/HttpTransport.h"
#include "platform/StagedDownloadFile.h"

#include "QtPrinters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray downloadContent()
{
    QByteArray content;
    for (int i = 0; i < 4000; ++i)
        content.append(char('a' + i % 26));
    return content;
}

QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class HttpDownloadTest : public TempDirTest
{
protected:
    HttpRequest fileRequest() const
    {
        HttpRequest request;
        request.url = QUrl(QString::fromLatin1(server.url("/files/report.pdf")));
        return request;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static mode_t permissions(const QString &path)
    {
        struct stat info{};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    }

    const QByteArray content = downloadContent();
    const QByteArray etag = "\"v1\"";
    LoopbackHttpServer server;
    std::shared_ptr<HttpTransport> http = HttpTransport::network();
};

TEST_F(HttpDownloadTest, AWholeBodyLandsInAnOwnerOnlyFileWithItsDigest)
{
    server.setScript([this](const RecordedRequest &request) { return ScriptedReply::file(request, content, etag); });
    const QString destination = path(QStringLiteral("report.pdf"));
    const HttpDownload done = http->download(fileRequest(), destination);

    EXPECT_EQ(done.response.status, 200);
    EXPECT_EQ(done.path, destination);
    EXPECT_EQ(done.size, content.size());
    EXPECT_EQ(done.sha256, sha256Of(content));
    EXPECT_FALSE(done.resumed);
    EXPECT_EQ(readAll(destination), content);
    EXPECT_EQ(permissions(destination), mode_t(0600));
    EXPECT_FALSE(QFileInfo::exists(StagedDownloadFile::stagedPath(destination)));
}

TEST_F(HttpDownloadTest, ACutDownloadStaysStagedAndIsResumedWithARange)
{
    ScriptedReply cut = ScriptedReply::file(RecordedRequest{}, content, etag);
    cut.cutAfterBodyBytes = 1500;
    server.setScript([this, cut](const RecordedRequest &request) {
        return request.call == 1 ? cut : ScriptedReply::file(request, content, etag);
    });
    const QString destination = path(QStringLiteral("report.pdf"));

    EXPECT_THROW(http->download(fileRequest(), destination), HttpTransportError);
    EXPECT_FALSE(QFileInfo::exists(destination));
    const QString staged = StagedDownloadFile::stagedPath(destination);
    EXPECT_EQ(readAll(staged), content.left(1500));
    EXPECT_EQ(permissions(staged), mode_t(0600));

    const HttpDownload resumed = http->download(fileRequest(), destination);
    EXPECT_TRUE(resumed.resumed);
    EXPECT_EQ(resumed.sha256, sha256Of(content)) << "the digest covers the whole file";
    EXPECT_EQ(readAll(destination), content);
    EXPECT_FALSE(QFileInfo::exists(staged));
    const RecordedRequest second = server.requests().last();
    EXPECT_EQ(second.header("Range"), QByteArray("bytes=1500-"));
    EXPECT_EQ(second.header("If-Range"), etag);
}

TEST_F(HttpDownloadTest, AWholeAnswerToARangeRequestStartsOver)
{
    const QByteArray newer = content.toUpper();
    server.setScript([&](const RecordedRequest &request) { return ScriptedReply::file(request, newer, "\"v2\""); });
    const QString destination = path(QStringLiteral("report.pdf"));
    {
        // A staged part of the old version.
        StagedDownloadFile earlier(destination);
        earlier.startFresh(etag);
        earlier.append(content.left(1000));
    }

    const HttpDownload done = http->download(fileRequest(), destination);
    EXPECT_FALSE(done.resumed);
    EXPECT_EQ(done.sha256, sha256Of(newer));
    EXPECT_EQ(readAll(destination), newer);
}

TEST_F(HttpDownloadTest, NothingIsKeptOfAnAnswerPastTheLimitOrOfAnErrorStatus)
{
    server.setScript(ReplyScript()
                         .onPath("/files/report.pdf", ScriptedReply::chunks({content.left(2000), content.mid(2000)}))
                         .otherwise(ScriptedReply::text(404, "gone")));
    const QString destination = path(QStringLiteral("report.pdf"));
    HttpRequest limited = fileRequest();
    limited.maxResponseBytes = 3000;
    try {
        http->download(limited, destination);
        ADD_FAILURE() << "the body is larger than allowed";
    } catch (const HttpTransportError &error) {
        EXPECT_EQ(error.kind(), HttpTransportError::Kind::tooLarge);
    }
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_FALSE(QFileInfo::exists(StagedDownloadFile::stagedPath(destination)));

    HttpRequest missing = fileRequest();
    missing.url = QUrl(QString::fromLatin1(server.url("/files/missing.pdf")));
    const HttpDownload notFound = http->download(missing, destination);
    EXPECT_EQ(notFound.response.status, 404);
    EXPECT_EQ(notFound.response.body, QByteArray("gone"));
    EXPECT_TRUE(notFound.path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination));
}

} // namespace
