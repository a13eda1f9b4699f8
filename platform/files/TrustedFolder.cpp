#include "platform/files/TrustedFolder.h"

#include <QFile>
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

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

bool FlushFolder(int folderFd) { return ::fsync(folderFd) == 0 || errno == EINVAL; }

qsizetype FolderDepth(const QByteArray& path) { return partsOf(path).size(); }

OpenedFolder OpenTrustedFolder(const QByteArray& path, qsizetype privateFrom, bool make)
{
    OpenedFolder opened;
    opened.path = path;
    const uid_t user = ::geteuid();
    const QList<QByteArray> parts = partsOf(path);
    // The way down goes by O_PATH: a folder above the home may be one the
    // user may pass through but not read (0711).
    constexpr int Way = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QByteArray reached = "/";
    const auto refuse = [&](const QString& why) {
        opened.refusal = QStringLiteral("the folder %1 %2").arg(QFile::decodeName(reached), why);
        if (fd >= 0)
            ::close(fd);
        opened.fd = -1;
        return opened;
    };
    if (!path.startsWith('/'))
        return refuse(QStringLiteral("is no absolute path"));
    if (fd < 0)
        return refuse(systemWords(errno));
    // Whether the folder open as fd (the `depth`th part; 0 is `/`) may be trusted.
    for (qsizetype depth = 0;; ++depth) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return refuse(systemWords(errno));
        if (status.st_uid != user && status.st_uid != 0)
            return refuse(QStringLiteral("belongs to another user"));
        // A sticky folder above the private ones (as /tmp) is safe to pass:
        // the next folder down is the user's or root's, which nobody else
        // may rename there.
        if (othersMayWrite(status)
            && ((status.st_mode & S_ISVTX) == 0 || depth >= privateFrom || depth == parts.size()))
            return refuse(QStringLiteral("may be written by other users"));
        if (depth == parts.size())
            break;
        const QByteArray& part = parts[depth];
        if (part == "..")
            return refuse(QStringLiteral("is reached through \"..\""));
        int next = ::openat(fd, part.constData(), Way);
        if (next < 0 && errno == ENOENT && make) {
            // A fresh account has no ~/.local/share yet. What is made here
            // is the user's own, closed to others.
            if (::mkdirat(fd, part.constData(), 0700) != 0 && errno != EEXIST)
                return refuse(systemWords(errno));
            if (const int parent = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); parent >= 0) {
                FlushFolder(parent);
                ::close(parent);
            }
            next = ::openat(fd, part.constData(), Way);
        }
        if (next < 0) {
            const int error = errno;
            reached = (reached == "/" ? QByteArray() : reached) + '/' + part;
            if (error == ENOENT) {
                ::close(fd);
                opened.missing = true;
                opened.refusal = QStringLiteral("the folder %1 is not there").arg(QFile::decodeName(reached));
                return opened;
            }
            if (error == ELOOP || error == ENOTDIR) {
                struct stat link {};
                if (::fstatat(fd, part.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
                    return refuse(QStringLiteral("is a symbolic link"));
                return refuse(QStringLiteral("is no folder"));
            }
            return refuse(systemWords(error));
        }
        ::close(fd);
        fd = next;
        reached = (reached == "/" ? QByteArray() : reached) + '/' + part;
    }
    // The folder itself, to be read and flushed.
    opened.fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened.fd < 0)
        opened.refusal = QStringLiteral("the folder %1 %2").arg(QFile::decodeName(reached), systemWords(errno));
    ::close(fd);
    return opened;
}

QString WhyNotOwnPrivate(int fd, unsigned kind)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (status.st_mode & S_IFMT) != kind)
        return kind == S_IFDIR ? QStringLiteral("is no folder") : QStringLiteral("is no regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("is open to other users");
    return {};
}

}  // namespace platform
