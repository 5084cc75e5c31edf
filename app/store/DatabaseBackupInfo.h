#pragma once

#include <QDateTime>
#include <QString>

// One backup file of an account database, as the backup folder lists it.
struct DatabaseBackupInfo
{
    QString url;         // absolute path of the backup file
    QDateTime createdAt; // the file's content modification time
    qint64 byteCount = 0;

    // The identity of a backup is its file path.
    QString id() const { return url; }

    bool operator==(const DatabaseBackupInfo &) const = default;
};
