#include "ews/EWSClient.h"

#include "accounts/MailAttachmentDownloadPolicy.h"
#include "domain/EWSError.h"
#include "ews/AttachmentContentParser.h"
#include "ews/EWSEnvelope.h"
#include "platform/HttpTransport.h"
#include "platform/StagedDownloadFile.h"
#include "platform/WorkerThreadCheck.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest GetAttachment answer taken: the base64 text of a 128 MiB
// attachment (178,956,972 characters) and about 2 MiB for the envelope, the
// line breaks and the attachment's other fields.
constexpr qint64 kAttachmentMaximumResponseBytes = 181054120;

// The file one download attempt writes the answer into, in the temporary
// folder under a fresh name, owner-only. It is removed with the HTTP layer's
// staged copy and its validator beside it on every way out of the attempt:
// an attachment of someone's mail is never left behind on disk.
class AttachmentResponseFile
{
public:
    AttachmentResponseFile()
        : m_folder(QDir::tempPath())
        , m_path(QDir(m_folder).filePath(QStringLiteral(".quorvex-attachment-")
                                          + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                          + QStringLiteral(".xml")))
    {
    }

    ~AttachmentResponseFile()
    {
        if (!m_created)
            return;
        StagedDownloadFile(m_path).discard();
        QFile::remove(m_path);
    }

    AttachmentResponseFile(const AttachmentResponseFile &) = delete;
    AttachmentResponseFile &operator=(const AttachmentResponseFile &) = delete;

    // Claims the name empty with mode 0600 (never an existing file or link);
    // false when it cannot be made.
    bool create()
    {
        // A temporary folder that does not exist comes back empty, which
        // would put the file in the working folder.
        if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_path))
            return false;
        const int fd = ::open(QFile::encodeName(m_path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        m_created = true;
        return true;
    }

    const QString &path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
    bool m_created = false;
};

} // namespace

QString EWSClient::makeGetAttachmentRequest(const QString &attachmentId)
{
    return QStringLiteral("<m:GetAttachment>\n"
                          "  <m:AttachmentIds>\n"
                          "    <t:AttachmentId Id=\"%1\"/>\n"
                          "  </m:AttachmentIds>\n"
                          "</m:GetAttachment>")
        .arg(EWSEnvelope::escaped(attachmentId));
}

QByteArray EWSClient::fetchAttachmentData(const QString &attachmentId)
{
    const QString body = makeGetAttachmentRequest(attachmentId);
    return readRepeatedOnce([&] { return fetchAttachmentOnce(body); });
}

QByteArray EWSClient::fetchAttachmentOnce(const QString &soapBody)
{
    assertNotOnApplicationThread("EWSClient", "blocks on the network: call it on a worker thread");
    throwIfInvalidated();
    HttpRequest request = makeRequest(QStringLiteral("GetAttachment"), soapBody);
    request.maxResponseBytes = kAttachmentMaximumResponseBytes;

    AttachmentResponseFile file;
    if (!file.create())
        throw EWSError::parseFailure(QStringLiteral("Could not create a temporary attachment response file."));

    HttpDownload download;
    HttpResponse response;
    try {
        response = answerFollowingRedirects(std::move(request), [&](const HttpRequest &hop) {
            download = m_http->download(hop, file.path());
            return download.response;
        });
    } catch (const HttpTransportError &error) {
        if (error.kind() != HttpTransportError::Kind::tooLarge)
            throw;
        // The transport refuses an announced length past the limit before
        // the body, and otherwise stops at the first byte past it; either way
        // the answer held more, so the smallest such answer's estimate is the
        // size reported.
        throw MailAttachmentDownloadError::tooLarge((kAttachmentMaximumResponseBytes + 1) * 3 / 4,
                                                    MailAttachmentDownloadPolicy::maximumBytes);
    }
    if (response.status != 200)
        throw EWSError::httpError(response.status, QStringLiteral("Exchange attachment download failed."));

    QFile answer(download.path);
    if (download.path.isEmpty() || !answer.open(QIODevice::ReadOnly))
        throw EWSError::parseFailure(QStringLiteral("GetAttachment response could not be opened."));
    return AttachmentContentParser::parse(answer);
}
