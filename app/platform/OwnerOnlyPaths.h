#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// Folders and files that only their owner may read: settings that name
// servers and accounts, account data, the link socket's folder. Other local
// users must see nothing of them, whatever the umask.
namespace OwnerOnlyPaths {

inline constexpr mode_t kFolderMode = 0700;
inline constexpr mode_t kFileMode = 0600;

// Makes `path` and any missing parent folder, each new one with mode 0700,
// and gives `path` itself mode 0700 (an existing parent keeps its mode).
// False when a folder cannot be made or `path` is not a folder.
bool makeFolder(const QString &path);

// Takes group and other access away from an existing folder (at most 0700)
// or regular file (at most 0600). Anything else (missing, a symbolic link, a socket) is left alone; true
// unless the mode change itself failed.
bool tighten(const QString &path);

// tighten() on the folder and on each regular file directly inside it.
bool tightenFolderAndFiles(const QString &folder);

// Why `path` is no folder of `owner` alone (a symbolic link, not a folder,
// another owner, access for group or others), or none when it is one.
std::optional<QString> privateFolderProblem(const QString &path, uid_t owner);

// Makes `path` with mode 0700 unless it exists, then checks it with
// privateFolderProblem(); an existing folder is never changed, since it may
// have been placed by someone else. Returns the problem, none when safe.
std::optional<QString> ensurePrivateFolder(const QString &path, uid_t owner);

} // namespace OwnerOnlyPaths
