#include "platform/files/TrustedFolder.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The path's folders, without empty and "." parts.
QList<QByteArray> partsOf(const QByteArray& path)
{
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    return parts;
}

bool othersMayWrite(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

bool FlushFolder(int folderFd) { return ::fsync(folderFd) == 0 || errno == EINVAL; }

bool FlushHeldFolder(int folderFd)
{
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = fd >= 0 && FlushFolder(fd);
    if (fd >= 0)
        ::close(fd);
    return flushed;
}

qsizetype FolderDepth(const QByteArray& path) { return partsOf(path).size(); }

OpenedFolder OpenTrustedFolder(const QByteArray& path, qsizetype privateFrom, bool make)
{
    OpenedFolder opened;
    opened.path = path;
    const uid_t user = ::geteuid();
    const QList<QByteArray> parts = partsOf(path);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QByteArray reached = "/";
    using Why = Distrust::Why;
    const auto refuse = [&](Why why, int error = 0) {
        opened.distrust = {why, true, reached, error};
        if (fd >= 0)
            ::close(fd);
        opened.fd = -1;
        return opened;
    };
    if (!path.startsWith('/')) {
        reached = path;
        return refuse(Why::NotAbsolute);
    }
    if (fd < 0)
        return refuse(Why::System, errno);
    // Whether the folder open as fd (the `depth`th part; 0 is `/`) may be trusted.
    for (qsizetype depth = 0;; ++depth) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return refuse(Why::System, errno);
        if (status.st_uid != user && status.st_uid != 0)
            return refuse(Why::OthersOwn);
        // A sticky folder above the private ones (as /tmp) is safe to pass:
        // the next folder down is the user's or root's, which nobody else
        // may rename there.
        if (othersMayWrite(status)
            && ((status.st_mode & S_ISVTX) == 0 || depth >= privateFrom || depth == parts.size()))
            return refuse(Why::OthersMayWrite);
        if (depth == parts.size())
            break;
        const QByteArray& part = parts[depth];
        if (part == "..")
            return refuse(Why::ThroughDotDot);
        // The way down goes by O_PATH: a folder above the home may be one
        // the user may pass through but not read (0711). A fresh account
        // has no ~/.local/share yet: what is made is the user's own.
        const int next = OpenFolderBelow(fd, part, O_PATH, make, &opened.distrust);
        reached = (reached == "/" ? QByteArray() : reached) + '/' + part;
        if (next < 0)
            return refuse(opened.distrust.why, opened.distrust.errorNumber);
        ::close(fd);
        fd = next;
    }
    // The folder itself, to be read and flushed.
    opened.fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened.fd < 0)
        opened.distrust = {Why::System, true, reached, errno};
    ::close(fd);
    return opened;
}

int OpenFolderBelow(int parentFd, const QByteArray& name, int flags, bool make, Distrust* wrong, bool flush)
{
    flags |= O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parentFd, name.constData(), flags);
    if (fd < 0 && errno == ENOENT && make) {
        if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST) {
            *wrong = {Distrust::Why::System, true, {}, errno};
            return -1;
        }
        // Opened before its parent is flushed: it may be gone again (see OpenKeptSubfolder).
        fd = ::openat(parentFd, name.constData(), flags);
        if (flush && fd >= 0)
            FlushHeldFolder(parentFd);
    }
    if (fd >= 0)
        return fd;
    const int error = errno;
    struct stat named {};
    *wrong = {Distrust::Why::System, true, {}, error};
    if (error == ENOENT)
        wrong->why = Distrust::Why::Missing;
    else if (error == ELOOP || error == ENOTDIR)
        wrong->why = ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(named.st_mode)
                       ? Distrust::Why::Link
                       : Distrust::Why::NotFolder;
    return -1;
}

Distrust::Why WhyNotOwnPrivate(int fd, unsigned kind)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (status.st_mode & S_IFMT) != kind)
        return kind == S_IFDIR ? Distrust::Why::NotFolder : Distrust::Why::NotRegular;
    if (status.st_uid != ::geteuid())
        return Distrust::Why::OthersOwn;
    if ((status.st_mode & 077) != 0)
        return Distrust::Why::OpenToOthers;
    return Distrust::Why::None;
}

}  // namespace platform
