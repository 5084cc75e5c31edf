#include "platform/OwnerOnlyPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace OwnerOnlyPaths {

namespace {

QByteArray nativeOwnerOnlyPath(const QString &path)
{
    return QFile::encodeName(path);
}

bool setMode(const QByteArray &path, mode_t mode)
{
    return ::chmod(path.constData(), mode) == 0;
}

} // namespace

bool makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each missing folder from the top down: the parents a first start makes
    // (often "QuorvexMail" itself) are as private as the folder asked for.
    qsizetype next = 1;
    while (true) {
        const qsizetype slash = absolute.indexOf(u'/', next);
        const QString prefix = slash < 0 ? absolute : absolute.left(slash);
        const QByteArray native = nativeOwnerOnlyPath(prefix);
        if (!prefix.isEmpty() && prefix != QStringLiteral("/")) {
            struct stat status{};
            if (::stat(native.constData(), &status) != 0) {
                if (errno != ENOENT)
                    return false;
                if (::mkdir(native.constData(), kFolderMode) != 0 && errno != EEXIST)
                    return false;
                // The umask may have taken the owner's own bits.
                if (!setMode(native, kFolderMode))
                    return false;
            } else if (!S_ISDIR(status.st_mode)) {
                return false;
            }
        }
        if (slash < 0)
            break;
        next = slash + 1;
    }
    return setMode(nativeOwnerOnlyPath(absolute), kFolderMode);
}

bool tighten(const QString &path)
{
    const QByteArray native = nativeOwnerOnlyPath(path);
    struct stat status{};
    if (::lstat(native.constData(), &status) != 0)
        return errno == ENOENT;
    const mode_t current = status.st_mode & 07777;
    mode_t wanted = current;
    if (S_ISDIR(status.st_mode))
        wanted = current & kFolderMode;
    else if (S_ISREG(status.st_mode))
        wanted = current & kFileMode;
    if (wanted == current)
        return true;
    return setMode(native, wanted);
}

bool tightenFolderAndFiles(const QString &folder)
{
    bool tightened = tighten(folder);
    const QDir directory(folder);
    const QStringList files = directory.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : files)
        tightened = tighten(directory.filePath(name)) && tightened;
    return tightened;
}

std::optional<QString> privateFolderProblem(const QString &path, uid_t owner)
{
    struct stat status{};
    if (::lstat(nativeOwnerOnlyPath(path).constData(), &status) != 0)
        return QStringLiteral("cannot be examined: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("is not a folder");
    if (status.st_uid != owner)
        return QStringLiteral("belongs to user %1").arg(status.st_uid);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("is open to other users (mode %1)").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<QString> ensurePrivateFolder(const QString &path, uid_t owner)
{
    const QByteArray native = nativeOwnerOnlyPath(path);
    if (::mkdir(native.constData(), kFolderMode) == 0) {
        // Made just now by this process: only the umask can have changed it.
        setMode(native, kFolderMode);
    } else if (errno != EEXIST) {
        return QStringLiteral("cannot be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return privateFolderProblem(path, owner);
}

} // namespace OwnerOnlyPaths
