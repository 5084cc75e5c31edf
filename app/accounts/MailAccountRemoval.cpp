#include "accounts/MailAccountRemoval.h"

#include "store/FileSystemError.h"
#include "store/PosixFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Something (even a dangling link) is at the path.
bool occupied(const QString &path)
{
    struct stat status{};
    return ::lstat(PosixFile::nativePath(path).constData(), &status) == 0;
}

// Removes a file, a link or a whole folder; a missing item is no failure.
void removeItem(const QString &path)
{
    if (!occupied(path))
        return;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(path).removeRecursively())
            throw FileSystemError(QStringLiteral("remove the folder"), path,
                                  QStringLiteral("some of its items could not be removed"));
        return;
    }
    if (::unlink(PosixFile::nativePath(path).constData()) != 0 && errno != ENOENT)
        throw FileSystemError(QStringLiteral("remove"), path, errno);
}

} // namespace

void MailAccountRemoval::deleteLocalData() const
{
    switch (paths.storageLayout) {
    case MailAccountStorageLayout::isolated:
    case MailAccountStorageLayout::demo:
        removeItem(paths.rootDirectory);
        return;
    case MailAccountStorageLayout::legacy: {
        const QString database = paths.databaseURL;
        const QString addons = QFileInfo(database).absolutePath() + QStringLiteral("/Addons");
        for (const QString &item : {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
                                    paths.attachmentsDirectory, addons, paths.spamModelURL, paths.actionModelURL})
            removeItem(item);
        return;
    }
    }
}
