#include "platform/HttpTransport.h"

#include "platform/NetworkHttpTransport.h"
#include "platform/StagedDownloadFile.h"

namespace {

// The validator that lets a later Range request continue this version: a
// strong entity tag, else the modification date (RFC 9110 §13.1.5).
QByteArray stagedDownloadValidator(const HttpResponse &head)
{
    const QByteArray etag = head.header("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return head.header("Last-Modified").trimmed();
}

// Whether a 206 answer continues exactly at `offset` ("bytes <offset>-…").
bool rangeContinuesAt(const HttpResponse &head, qint64 offset)
{
    const QByteArray range = head.header("Content-Range").trimmed();
    if (!range.startsWith("bytes "))
        return false;
    const qsizetype dash = range.indexOf('-');
    bool ok = false;
    const qint64 start = range.mid(6, dash - 6).toLongLong(&ok);
    return dash > 6 && ok && start == offset;
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const HttpHeader &entry : headers) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return QByteArray();
}

QString HttpTransportError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::connection:
        return QStringLiteral("The server could not be reached.");
    case Kind::timeout:
        return QStringLiteral("The server did not answer in time.");
    case Kind::untrustedCertificate:
        return QStringLiteral("The server's certificate is not trusted.");
    case Kind::cancelled:
        return QStringLiteral("The request was cancelled.");
    case Kind::tooLarge:
        return QStringLiteral("The server's answer was too large.");
    case Kind::file:
        return QStringLiteral("The download could not be saved.");
    case Kind::proxyAuthentication:
        return QStringLiteral("The proxy server asked for a sign-in.");
    }
    return QString();
}

HttpTransportError::HttpTransportError(Kind kind, QString host, QByteArray certificateFingerprint)
    : std::runtime_error(sentence(kind).toStdString())
    , m_kind(kind)
    , m_host(std::move(host))
    , m_fingerprint(std::move(certificateFingerprint))
{
}

HttpResponse HttpTransport::exchange(const HttpRequest &request, const HttpStreamHandlers &handlers,
                                     const CancellationToken *cancel)
{
    HttpResponse response = send(request, cancel);
    if (handlers.onHead)
        handlers.onHead(HttpResponse{response.status, response.headers, {}});
    if (response.isSuccess()) {
        if (handlers.onChunk && !response.body.isEmpty())
            handlers.onChunk(response.body);
        response.body.clear();
    }
    return response;
}

HttpResponse HttpTransport::stream(const HttpRequest &request, const std::function<void(const QByteArray &)> &onChunk,
                                   const CancellationToken *cancel)
{
    return exchange(request, HttpStreamHandlers{{}, onChunk}, cancel);
}

HttpDownload HttpTransport::download(const HttpRequest &request, const QString &destination,
                                     const CancellationToken *cancel)
{
    StagedDownloadFile staged(destination);
    const qint64 offset = staged.stagedSize();
    const QString host = request.url.host();

    HttpRequest ranged = request;
    if (offset > 0) {
        ranged.headers.append(HttpHeader{"Range", "bytes=" + QByteArray::number(offset) + '-'});
        if (!staged.stagedValidator().isEmpty())
            ranged.headers.append(HttpHeader{"If-Range", staged.stagedValidator()});
    }

    HttpDownload result;
    HttpStreamHandlers handlers;
    handlers.onHead = [&](const HttpResponse &head) {
        if (!head.isSuccess())
            return;
        if (head.status == 206) {
            // Any range but the one asked for would splice two versions.
            if (offset == 0 || !rangeContinuesAt(head, offset)) {
                staged.discard();
                throw HttpTransportError(HttpTransportError::Kind::connection, host);
            }
            staged.continueStaged();
            result.resumed = true;
        } else {
            staged.startFresh(stagedDownloadValidator(head));
        }
        bool known = false;
        const qint64 declared = head.header("Content-Length").toLongLong(&known);
        if (known && staged.size() + declared > request.maxResponseBytes) {
            throw HttpTransportError(HttpTransportError::Kind::tooLarge, host);
        }
    };
    handlers.onChunk = [&](const QByteArray &chunk) {
        if (staged.size() + chunk.size() > request.maxResponseBytes) {
            throw HttpTransportError(HttpTransportError::Kind::tooLarge, host);
        }
        staged.append(chunk);
    };

    try {
        result.response = exchange(ranged, handlers, cancel);
    } catch (const HttpTransportError &error) {
        // Nothing past the size limit is kept; a cut or cancelled download
        // stays staged for the next attempt.
        if (error.kind() == HttpTransportError::Kind::tooLarge)
            staged.discard();
        throw;
    }
    if (result.response.status == 416 && offset > 0) {
        // The staged bytes no longer fit the server's file: start over once.
        staged.discard();
        return download(request, destination, cancel);
    }
    if (!result.response.isSuccess())
        return result;
    staged.commit();
    result.path = destination;
    result.size = staged.size();
    result.sha256 = staged.sha256Hex();
    return result;
}

std::shared_ptr<HttpTransport> HttpTransport::network()
{
    return std::make_shared<NetworkHttpTransport>();
}
