#pragma once

#include <QString>

// Summary counts of one server folder.
struct EWSFolderInfo
{
    QString displayName;
    qint64 totalCount = 0;
    qint64 unreadCount = 0;
    QString folderId;
    qint64 childFolderCount = 0; // direct subfolders

    bool operator==(const EWSFolderInfo &other) const = default;
};

size_t qHash(const EWSFolderInfo &info, size_t seed = 0) noexcept;
