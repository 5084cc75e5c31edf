#pragma once

#include "addons/SeminarTalk.h"

#include <QString>

#include <exception>

// The copies of slide files the lab seminars add-on keeps, in the account's
// folder "Addons/lab-seminars". Only stored names that pass
// SeminarAttachment::isSafeStoredFilename are ever joined to the folder.
// Blocking file work: call it off the main thread.
class SeminarAttachmentFiles
{
public:
    class FileError : public std::exception
    {
    public:
        enum class Kind { unsupportedFile, oversizedFile, missingFile, unsafePath, unavailableTalk };
        explicit FileError(Kind kind);
        Kind kind() const { return m_kind; }
        QString localizedDescription() const;
        const char *what() const noexcept override { return m_what.constData(); }
        bool operator==(const FileError &other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
        QByteArray m_what;
    };

    static constexpr qint64 maximumByteCount = 104'857'600; // 100 MiB

    explicit SeminarAttachmentFiles(QString rootDirectory);
    // The slide folder of the account whose database is `databasePath`.
    static SeminarAttachmentFiles forDatabase(const QString &databasePath);

    const QString &rootDirectory() const { return m_rootDirectory; }

    // Copies a presentation (pdf, ppt, pptx, key, odp; a regular file, not a
    // link, at most 100 MiB) into the folder under a new name, owner-only.
    SeminarAttachment importFile(const QString &sourcePath) const;
    // Removes the stored copy; a missing copy is no error.
    void remove(const SeminarAttachment &attachment) const;
    // The path of the stored copy: unsafePath for a name that is not safe,
    // missingFile when no regular file is there.
    QString existingPath(const SeminarAttachment &attachment) const;

private:
    QString checkedPath(const QString &storedFilename) const;
    void ensureFolder() const;

    QString m_rootDirectory;
};
