#include "addons/SeminarAttachmentFiles.h"

#include "domain/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace {

const QStringList kPresentationExtensions = {QStringLiteral("pdf"), QStringLiteral("ppt"), QStringLiteral("pptx"),
                                             QStringLiteral("key"), QStringLiteral("odp")};
const QString kFolderSuffix = QStringLiteral("/Addons/lab-seminars");

using FileError = SeminarAttachmentFiles::FileError;

// A regular file that is not a symbolic link, of known size within the limit.
void checkRegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        throw FileError(FileError::Kind::unsupportedFile);
    if (info.size() < 0)
        throw FileError(FileError::Kind::unsupportedFile);
    if (info.size() > SeminarAttachmentFiles::maximumByteCount)
        throw FileError(FileError::Kind::oversizedFile);
}

} // namespace

SeminarAttachmentFiles::FileError::FileError(Kind kind) : m_kind(kind), m_what(localizedDescription().toUtf8()) {}

QString SeminarAttachmentFiles::FileError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::unsupportedFile:
        return localized(QStringLiteral(
            "Choose a PDF, PowerPoint, Keynote, or OpenDocument presentation saved as a single file."));
    case Kind::oversizedFile:
        return localized(QStringLiteral("Slide files must be no larger than 100 MB."));
    case Kind::missingFile:
        return localized(
            QStringLiteral("This slide file is missing from this computer. Attach the original file again."));
    case Kind::unsafePath:
        return localized(QStringLiteral("The saved slide file path is invalid."));
    case Kind::unavailableTalk:
        break;
    }
    return localized(QStringLiteral("This talk is no longer available. Reopen the seminar schedule and try again."));
}

SeminarAttachmentFiles::SeminarAttachmentFiles(QString rootDirectory)
    : m_rootDirectory(QDir::cleanPath(std::move(rootDirectory)))
{
}

SeminarAttachmentFiles SeminarAttachmentFiles::forDatabase(const QString &databasePath)
{
    return SeminarAttachmentFiles(QFileInfo(databasePath).absolutePath() + kFolderSuffix);
}

void SeminarAttachmentFiles::ensureFolder() const
{
    if (!m_rootDirectory.endsWith(kFolderSuffix) || !QDir::isAbsolutePath(m_rootDirectory))
        throw FileError(FileError::Kind::unsafePath);
    if (!QDir().mkpath(m_rootDirectory))
        throw FileError(FileError::Kind::unsafePath);
    ::chmod(QFile::encodeName(m_rootDirectory).constData(), 0700);
}

QString SeminarAttachmentFiles::checkedPath(const QString &storedFilename) const
{
    if (!SeminarAttachment::isSafeStoredFilename(storedFilename))
        throw FileError(FileError::Kind::unsafePath);
    const QString path = QDir::cleanPath(m_rootDirectory + QLatin1Char('/') + storedFilename);
    if (QFileInfo(path).absolutePath() != m_rootDirectory)
        throw FileError(FileError::Kind::unsafePath);
    return path;
}

SeminarAttachment SeminarAttachmentFiles::importFile(const QString &sourcePath) const
{
    const QFileInfo source(sourcePath);
    const QString extension = source.suffix().toLower();
    if (!source.isAbsolute() || !kPresentationExtensions.contains(extension))
        throw FileError(FileError::Kind::unsupportedFile);
    checkRegularFile(sourcePath);
    ensureFolder();

    SeminarAttachment attachment;
    attachment.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    attachment.filename = source.fileName();
    attachment.storedFilename = attachment.id + QLatin1Char('.') + extension;
    const QString copy = checkedPath(attachment.storedFilename);
    if (!QFile::copy(sourcePath, copy))
        throw FileError(FileError::Kind::unsupportedFile);
    try {
        checkRegularFile(copy);
        if (!QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw FileError(FileError::Kind::unsafePath);
        attachment.byteCount = QFileInfo(copy).size();
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    return attachment;
}

void SeminarAttachmentFiles::remove(const SeminarAttachment &attachment) const
{
    const QString path = checkedPath(attachment.storedFilename);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

QString SeminarAttachmentFiles::existingPath(const SeminarAttachment &attachment) const
{
    const QString path = checkedPath(attachment.storedFilename);
    const QString extension = QFileInfo(path).suffix().toLower();
    if (!kPresentationExtensions.contains(extension))
        throw FileError(FileError::Kind::unsafePath);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        throw FileError(FileError::Kind::missingFile);
    return path;
}
