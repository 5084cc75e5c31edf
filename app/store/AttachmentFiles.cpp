#include "store/AttachmentFiles.h"

#include "store/FileSystemError.h"

#include <QDir>
#include <QStringList>

#include <filesystem>
#include <system_error>

AttachmentFileError::AttachmentFileError(QString description)
    : m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

QString AttachmentFiles::copyDirectory(const QString &relPath) const
{
    const auto invalid = [&relPath]() {
        return AttachmentFileError(QStringLiteral("Invalid attachment path: ") + relPath);
    };
    if (relPath.isEmpty() || relPath.startsWith(QLatin1Char('/')))
        throw invalid();
    const QStringList components = relPath.split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            throw invalid();
    }
    const QString root = QDir::cleanPath(rootDirectory);
    const QString directory = QDir::cleanPath(root + QLatin1Char('/') + components.first());
    // The copy's folder must lie directly below the root.
    if (QDir::cleanPath(directory + QLatin1String("/..")) != root)
        throw invalid();
    return directory;
}

void AttachmentFiles::removeIfPresent(const QString &path)
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw FileSystemError(QStringLiteral("remove"), path, error.value());
}
