#include "platform/StagedDownloadFile.h"

#include "platform/HttpTransport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString stagedValidatorPath(const QString &staged)
{
    return staged + QStringLiteral(".validator");
}

[[noreturn]] void throwStagedFileError(const QString &destination)
{
    throw HttpTransportError(HttpTransportError::Kind::file, QFileInfo(destination).fileName());
}

// A staged file is continued only when it is ours alone: a regular file of
// this user with no access for anyone else.
bool isPrivateStagedFile(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

bool writeAllToStagedFile(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

StagedDownloadFile::StagedDownloadFile(QString destination)
    : m_destination(std::move(destination))
    , m_staged(stagedPath(m_destination))
{
    if (!isPrivateStagedFile(m_staged))
        return;
    m_stagedSize = QFileInfo(m_staged).size();
    QFile validator(stagedValidatorPath(m_staged));
    if (isPrivateStagedFile(validator.fileName()) && validator.open(QIODevice::ReadOnly))
        m_stagedValidator = validator.read(1024).trimmed();
}

StagedDownloadFile::~StagedDownloadFile()
{
    closeFile();
}

QString StagedDownloadFile::stagedPath(const QString &destination)
{
    return destination + QStringLiteral(".part");
}

void StagedDownloadFile::startFresh(const QByteArray &validator)
{
    closeFile();
    discard();
    m_fd = ::open(QFile::encodeName(m_staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throwStagedFileError(m_destination);
    m_hash.reset();
    m_size = 0;
    if (!validator.isEmpty()) {
        const int fd = ::open(QFile::encodeName(stagedValidatorPath(m_staged)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throwStagedFileError(m_destination);
        const bool written = writeAllToStagedFile(fd, validator.constData(), validator.size());
        ::close(fd);
        if (!written)
            throwStagedFileError(m_destination);
    }
}

void StagedDownloadFile::continueStaged()
{
    closeFile();
    // The digest covers the whole file: read back what is already there.
    QFile existing(m_staged);
    if (!existing.open(QIODevice::ReadOnly))
        throwStagedFileError(m_destination);
    m_hash.reset();
    m_size = 0;
    while (m_size < m_stagedSize) {
        const QByteArray block = existing.read(qMin<qint64>(1 << 20, m_stagedSize - m_size));
        if (block.isEmpty())
            throwStagedFileError(m_destination);
        m_hash.addData(block);
        m_size += block.size();
    }
    m_fd = ::open(QFile::encodeName(m_staged).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0 || ::ftruncate(m_fd, m_stagedSize) != 0 || ::lseek(m_fd, m_stagedSize, SEEK_SET) < 0)
        throwStagedFileError(m_destination);
}

void StagedDownloadFile::append(const QByteArray &bytes)
{
    Q_ASSERT(m_fd >= 0);
    if (!writeAllToStagedFile(m_fd, bytes.constData(), bytes.size()))
        throwStagedFileError(m_destination);
    m_hash.addData(bytes);
    m_size += bytes.size();
}

void StagedDownloadFile::commit()
{
    Q_ASSERT(m_fd >= 0);
    const bool synced = ::fsync(m_fd) == 0;
    closeFile();
    if (!synced
        || ::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_destination).constData()) != 0)
        throwStagedFileError(m_destination);
    QFile::remove(stagedValidatorPath(m_staged));
}

void StagedDownloadFile::discard()
{
    closeFile();
    QFile::remove(m_staged);
    QFile::remove(stagedValidatorPath(m_staged));
}

QByteArray StagedDownloadFile::sha256Hex() const
{
    return m_hash.result().toHex();
}

void StagedDownloadFile::closeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
