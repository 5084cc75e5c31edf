#include "secrets/VaultFileSystem.h"

#include "secrets/DiskSecretVaultError.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace VaultFileSystem {

void FileDescriptor::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throwErrno();
}

void FileDescriptor::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void throwErrno()
{
    const int code = errno;
    throw PosixError(code != 0 ? code : EIO);
}

std::optional<struct stat> status(const QByteArray &path)
{
    struct stat result{};
    if (::lstat(path.constData(), &result) == 0)
        return result;
    if (errno == ENOENT)
        return std::nullopt;
    throwErrno();
}

uid_t effectiveUser()
{
    return ::geteuid();
}

void checkDirectoryStatus(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        throw DiskSecretVaultError::symbolicLink();
    if (!S_ISDIR(status.st_mode))
        throw DiskSecretVaultError::nonRegularFile();
    if (status.st_uid != effectiveUser())
        throw DiskSecretVaultError::wrongOwner(effectiveUser(), status.st_uid);
}

FileDescriptor openDirectory(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            throw DiskSecretVaultError::symbolicLink();
        throwErrno();
    }
    return FileDescriptor(fd);
}

void createDirectories(const QByteArray &path, mode_t mode)
{
    // Walk down from the root so that every missing level gets the mode.
    qsizetype next = path.startsWith('/') ? 1 : 0;
    while (next <= path.size()) {
        qsizetype slash = path.indexOf('/', next);
        if (slash < 0)
            slash = path.size();
        const QByteArray prefix = path.left(slash);
        next = slash + 1;
        if (prefix.isEmpty() || prefix.endsWith('/'))
            continue;
        if (::mkdir(prefix.constData(), mode) != 0 && errno != EEXIST)
            throwErrno();
    }
}

void syncDirectory(const QByteArray &path)
{
    FileDescriptor folder = openDirectory(path);
    if (::fsync(folder.get()) != 0)
        throwErrno();
    folder.close();
}

QList<QByteArray> entryNames(const QByteArray &path)
{
    DIR *directory = ::opendir(path.constData());
    if (!directory)
        throwErrno();
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(directory);
    if (readError != 0)
        throw PosixError(readError);
    return names;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        if (written == 0)
            throw PosixError(EIO);
        offset += written;
    }
}

} // namespace VaultFileSystem
