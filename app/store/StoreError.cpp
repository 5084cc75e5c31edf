#include "store/StoreError.h"

#include "domain/Localized.h"

StoreError::StoreError(Kind kind, QString message, qint64 count)
    : m_kind(kind), m_message(std::move(message)), m_count(count)
{
    m_what = localizedDescription().toUtf8();
}

StoreError StoreError::sqlite(const QString &message)
{
    return StoreError(Kind::sqlite, message, 0);
}

StoreError StoreError::folderNotEmpty(qint64 count)
{
    return StoreError(Kind::folderNotEmpty, QString(), count);
}

StoreError StoreError::invalidStartTime()
{
    return StoreError(Kind::invalidStartTime, QString(), 0);
}

StoreError StoreError::noteThreadUnavailable()
{
    return StoreError(Kind::noteThreadUnavailable, QString(), 0);
}

StoreError StoreError::teamChannelNameAlreadyExists()
{
    return StoreError(Kind::teamChannelNameAlreadyExists, QString(), 0);
}

StoreError StoreError::teamChannelUnavailable()
{
    return StoreError(Kind::teamChannelUnavailable, QString(), 0);
}

StoreError StoreError::teamPersonWorkEmailAlreadyExists()
{
    return StoreError(Kind::teamPersonWorkEmailAlreadyExists, QString(), 0);
}

StoreError StoreError::teamProjectGrantNumberAlreadyExists()
{
    return StoreError(Kind::teamProjectGrantNumberAlreadyExists, QString(), 0);
}

StoreError StoreError::teamCollaborationPayloadTooLarge()
{
    return StoreError(Kind::teamCollaborationPayloadTooLarge, QString(), 0);
}

QString StoreError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::sqlite:
        return QStringLiteral("Local database error: ") + m_message;
    case Kind::folderNotEmpty:
        return QStringLiteral("The folder still contains %1 message%2 locally.")
            .arg(m_count)
            .arg(m_count == 1 ? QString() : QStringLiteral("s"));
    case Kind::invalidStartTime:
        return QStringLiteral("The start time must lie before the end of the worked stretch.");
    case Kind::noteThreadUnavailable:
        return QStringLiteral(
            "That Notepad thread is no longer available. Choose another destination.");
    case Kind::teamChannelNameAlreadyExists:
        // The two channel sentences are the only ones shown in the user's language.
        return localized(QStringLiteral("A channel with that name already exists."));
    case Kind::teamChannelUnavailable:
        return localized(QStringLiteral("That channel is no longer available."));
    case Kind::teamPersonWorkEmailAlreadyExists:
        return QStringLiteral(
            "That work email is already used by another person in the Lab Directory.");
    case Kind::teamProjectGrantNumberAlreadyExists:
        return QStringLiteral(
            "That grant number is already used by another project in Lab Projects.");
    case Kind::teamCollaborationPayloadTooLarge:
        return QStringLiteral(
            "This collaboration change exceeds the 64 KiB limit. Shorten it and try again.");
    }
    return QString();
}

AttachmentFileCleanupError::AttachmentFileCleanupError(QStringList failures)
    : m_failures(std::move(failures))
{
    m_what = localizedDescription().toUtf8();
}

QString AttachmentFileCleanupError::localizedDescription() const
{
    return QStringLiteral("The database was updated, but some attachment files could not be "
                          "removed. They will be retried automatically. ")
        + m_failures.join(QStringLiteral("; "));
}
