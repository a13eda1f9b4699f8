/*
 * Makes and removes files that are locked with flock while in use. After locking, it checks that
 * the folder's name still leads to the locked file, since another process can unlink or replace
 * the entry between the open and the lock.
 */
#include "platform/files/HeldFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The folder's entry `name` is the open file fd.
bool stillNamed(int folderFd, const char* name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace

int CreateHeld(int folderFd, const QByteArray& name, mode_t mode)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // A sweep may have taken it between the open and the lock.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (stillNamed(folderFd, name.constData(), fd))
        return fd;
    ::close(fd);
    // ENOENT tells the caller to try again under the same name.
    errno = ENOENT;
    return -1;
}

bool RemoveIfUnheld(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    // O_NONBLOCK keeps a FIFO under the name from stalling the open. A file someone holds fails
    // the non-blocking lock, and the unlink happens while the lock is still held.
    const bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
                      && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(folderFd, name, fd)
                      && ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace platform
