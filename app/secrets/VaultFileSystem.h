#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// The POSIX calls behind the owner-only vault: every failure becomes a
// PosixError with the call's errno, or a DiskSecretVaultError where the vault
// names the cause (a link, a foreign owner, a non-directory).
namespace VaultFileSystem {

// Closes the descriptor it holds when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Closes now; a failing close is a PosixError.
    void close();
    // Closes, ignoring the result (failure paths).
    void reset();

private:
    int m_fd;
};

// Throws the PosixError of the current errno (EIO when errno holds none).
[[noreturn]] void throwErrno();

// lstat of a path: nothing when it does not exist, a PosixError otherwise.
std::optional<struct stat> status(const QByteArray &path);

// A real directory owned by the effective user, else symbolicLink,
// nonRegularFile or wrongOwner.
void checkDirectoryStatus(const struct stat &status);

// Opens a directory with O_DIRECTORY | O_NOFOLLOW (a link is symbolicLink).
FileDescriptor openDirectory(const QByteArray &path);

// Creates the folder and any missing parents with the given mode; an existing
// folder is fine.
void createDirectories(const QByteArray &path, mode_t mode);

// fsync of a directory, so that a rename or unlink in it is durable.
void syncDirectory(const QByteArray &path);

// The names in a directory, without "." and "..".
QList<QByteArray> entryNames(const QByteArray &path);

// Writes every byte, retrying short writes and EINTR; a write of nothing is EIO.
void writeAll(int fd, const QByteArray &bytes);

uid_t effectiveUser();

} // namespace VaultFileSystem
