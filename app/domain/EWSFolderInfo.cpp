#include "domain/EWSFolderInfo.h"

#include "domain/Hashing.h"

size_t qHash(const EWSFolderInfo &info, size_t seed) noexcept
{
    return Hashing::combine(seed, info.displayName, info.totalCount, info.unreadCount, info.folderId,
                            info.childFolderCount);
}
