#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// The store's errors. Each carries the sentence shown to the user
// (localizedDescription); what() gives the same text in UTF-8.
class StoreError : public std::exception
{
public:
    enum class Kind {
        sqlite,
        folderNotEmpty,
        invalidStartTime,
        noteThreadUnavailable,
        teamChannelNameAlreadyExists,
        teamChannelUnavailable,
        teamPersonWorkEmailAlreadyExists,
        teamProjectGrantNumberAlreadyExists,
        teamCollaborationPayloadTooLarge,
    };

    // SQLite's own message, or one of the store's sentences about the database.
    static StoreError sqlite(const QString &message);
    // A mail folder that still holds messages cannot be removed.
    static StoreError folderNotEmpty(qint64 count);
    static StoreError invalidStartTime();
    static StoreError noteThreadUnavailable();
    static StoreError teamChannelNameAlreadyExists();
    static StoreError teamChannelUnavailable();
    static StoreError teamPersonWorkEmailAlreadyExists();
    static StoreError teamProjectGrantNumberAlreadyExists();
    static StoreError teamCollaborationPayloadTooLarge();

    Kind kind() const { return m_kind; }
    // The payload of `sqlite` (empty for the other kinds).
    QString message() const { return m_message; }
    // The payload of `folderNotEmpty` (0 for the other kinds).
    qint64 count() const { return m_count; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    StoreError(Kind kind, QString message, qint64 count);

    Kind m_kind;
    QString m_message;
    qint64 m_count = 0;
    QByteArray m_what;
};

// The database change was committed, but some stored attachment copies could
// not be removed; they stay queued and are retried.
class AttachmentFileCleanupError : public std::exception
{
public:
    explicit AttachmentFileCleanupError(QStringList failures);

    // One line per attachment file that could not be removed.
    QStringList failures() const { return m_failures; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QStringList m_failures;
    QByteArray m_what;
};
