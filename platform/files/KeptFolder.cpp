#include "platform/files/KeptFolder.h"

#include "platform/files/HomeFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The base folder, and the folder from which down all must be the user's
// own (the base itself, or the home it lies in).
QByteArray baseFolder(const char* variable, const char* fallback, QByteArray* ownFrom = nullptr)
{
    const QByteArray base = qgetenv(variable);
    if (base.startsWith('/')) {
        if (ownFrom != nullptr)
            *ownFrom = base;
        return base;
    }
    const QByteArray home = HomeFolder();
    if (ownFrom != nullptr)
        *ownFrom = home;
    return home.isEmpty() ? QByteArray() : home + '/' + fallback;
}

// The path's folders, without empty and "." parts (".." is refused by the
// caller: it would step back past a checked folder).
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

OpenedFolder OpenPrivateFolder(const char* variable, const char* fallback, const QByteArray& below, bool make)
{
    OpenedFolder opened;
    QByteArray own;
    const QByteArray base = baseFolder(variable, fallback, &own);
    if (base.isEmpty()) {
        opened.refusal = QStringLiteral("there is no home folder to keep texts in");
        return opened;
    }
    opened.path = base + '/' + below;
    const uid_t user = ::geteuid();
    // Folders at this depth (0 is `/`) and below must be the user's own.
    const qsizetype ownFrom = partsOf(own).size();
    const QList<QByteArray> parts = partsOf(base) + partsOf(below);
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
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // Whether the folder open as fd (the `depth`th part; 0 is `/`) may be
    // trusted, and the last one's stickiness: the next folder must then be
    // the user's own.
    bool sticky = false;
    for (qsizetype depth = 0;; ++depth) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return refuse(QString::fromLocal8Bit(std::strerror(errno)));
        // From the base folder down the user's own; above it the user's or root's.
        const bool mine = status.st_uid == user;
        if (depth >= ownFrom && !mine)
            return refuse(QStringLiteral("belongs to another user"));
        if (!mine && status.st_uid != 0)
            return refuse(QStringLiteral("belongs to another user"));
        if (sticky && !mine)
            return refuse(QStringLiteral("belongs to another user, in a folder others may write"));
        sticky = false;
        if (othersMayWrite(status)) {
            if ((status.st_mode & S_ISVTX) == 0 || depth >= ownFrom)
                return refuse(QStringLiteral("may be written by other users"));
            sticky = true;
        }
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
                return refuse(QString::fromLocal8Bit(std::strerror(errno)));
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
            return refuse(QString::fromLocal8Bit(std::strerror(error)));
        }
        ::close(fd);
        fd = next;
        reached = (reached == "/" ? QByteArray() : reached) + '/' + part;
    }
    // The folder itself, to be read and flushed.
    opened.fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened.fd < 0)
        opened.refusal = QStringLiteral("the folder %1 %2")
                             .arg(QFile::decodeName(reached), QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return opened;
}

QByteArray KeptFolderPath()
{
    const QByteArray base = baseFolder("XDG_DATA_HOME", ".local/share");
    return base + "/Talvex/kept";
}

OpenedFolder OpenKeptFolder(bool make) { return OpenPrivateFolder("XDG_DATA_HOME", ".local/share", "Talvex/kept", make); }

OpenedFolder OpenOldJournalFolder() { return OpenPrivateFolder("XDG_CACHE_HOME", ".cache", "Talvex/journal", false); }

}  // namespace platform
