#pragma once

#include <QString>

#include <exception>

// Where the copies of task and event attachment files lie: one sub-folder per
// copy directly below rootDirectory. Relative paths name a file inside such a
// sub-folder ("<copy>/<file name>").
struct AttachmentFiles
{
    QString rootDirectory; // absolute, cleaned path

    // The sub-folder of rootDirectory holding the copy a relative path names.
    // Throws AttachmentFileError when the path is empty, absolute, has "." or
    // ".." components, or does not stay below the root.
    QString copyDirectory(const QString &relPath) const;

    // Removes a file or folder (recursively); an absent item is no failure.
    // Throws FileSystemError for any other failure.
    static void removeIfPresent(const QString &path);

    bool operator==(const AttachmentFiles &) const = default;
};

class AttachmentFileError : public std::exception
{
public:
    explicit AttachmentFileError(QString description);
    QString localizedDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
