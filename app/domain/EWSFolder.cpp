#include "domain/EWSFolder.h"

#include "domain/Hashing.h"

size_t qHash(const EWSFolder &folder, size_t seed) noexcept
{
    return Hashing::combine(seed, folder.id, folder.changeKey, folder.displayName, folder.folderClass,
                            folder.isMailFolder, folder.parentId);
}
