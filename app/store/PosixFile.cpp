#include "store/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace PosixFile {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString errorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    close();
}

int Descriptor::close()
{
    if (m_fd < 0)
        return 0;
    const int fd = std::exchange(m_fd, -1);
    // The descriptor is released even when close reports an error; retrying
    // after EINTR could close a descriptor another thread just received.
    return ::close(fd) == 0 ? 0 : errno;
}

bool sameFile(const QString &first, const QString &second)
{
    struct stat a{};
    struct stat b{};
    if (::stat(nativePath(first).constData(), &a) != 0 || ::stat(nativePath(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace PosixFile
