#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// Small helpers for the store's direct POSIX file calls (exclusive 0600
// creation, fsync, identity checks), which Qt's file classes do not offer.
namespace PosixFile {

// The path in the file system's encoding.
QByteArray nativePath(const QString &path);

// strerror of an errno value.
QString errorText(int errorNumber);

// Owns a file descriptor and closes it when it goes out of scope.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now; returns the errno of a failing close, 0 on success.
    int close();

private:
    int m_fd = -1;
};

// True when both paths name the same existing file (device and inode,
// following symbolic links).
bool sameFile(const QString &first, const QString &second);

} // namespace PosixFile
