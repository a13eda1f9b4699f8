#include "platform/files/SaveTarget.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// More links on one way than this is a loop, as the system counts.
constexpr int MaxLinks = 40;

constexpr int Held = O_PATH | O_CLOEXEC;

// The kernel's rule for links in a shared folder (sticky, others may
// write it): a link there is followed only when it is the user's or the
// folder owner's.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The link's text, read from the very link that was checked.
bool readLink(int link, qsizetype size, QByteArray* text)
{
    QByteArray buffer(std::max<qsizetype>(size, 255) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", buffer.data(), std::size_t(buffer.size()));
        if (length < 0)
            return false;
        if (length < buffer.size()) {
            buffer.truncate(length);
            *text = buffer;
            return true;
        }
        buffer.resize(buffer.size() * 2);  // it grew since it was looked at
    }
}

// Pushes the parts of a path onto the stack of parts still to walk, the
// first on top; empty and "." parts go.
void pushParts(const QByteArray& path, QList<QByteArray>* todo)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (!part->isEmpty() && *part != ".")
            todo->append(*part);
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray() : path.left(slash);
}

QByteArray currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? QByteArray(buffer) : QByteArray(".");
}

}  // namespace

SaveTarget::SaveTarget(const QByteArray& path)
{
    int fd = -1;
    error_ = walk(path, &fd);
    if (error_ != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    folder_ = fd;
}

int SaveTarget::walk(const QByteArray& given, int* held)
{
    if (given.isEmpty())
        return ENOENT;
    // The folder reached so far, open, and its path ("" for `/`).
    int& fd = *held;
    walked_ = held;
    fd = ::open(given.startsWith('/') ? "/" : ".", Held | O_DIRECTORY);
    QByteArray& reached = reached_;
    reached = given.startsWith('/') ? QByteArray() : currentFolder();
    if (reached == "/")
        reached.clear();
    if (fd < 0)
        return errno;
    QList<QByteArray> todo;  // a stack: the next part last
    pushParts(given, &todo);
    // A path ending in "/" or "/." names a folder: its last part must be one.
    folderNamed_ = given.endsWith('/') || given.endsWith("/.");
    while (!todo.isEmpty()) {
        const QByteArray part = todo.takeLast();
        const bool last = todo.isEmpty();
        if (part == "..") {
            if (const int error = last ? EISDIR : stepUp(); error != 0)
                return error;
            continue;
        }
        // The entry itself, not followed: what is checked is what is used.
        const int entry = ::openat(fd, part.constData(), Held | O_NOFOLLOW);
        if (entry < 0 && errno == ENOENT && last && !folderNamed_) {
            name_ = part;  // a new file
            break;
        }
        if (entry < 0)
            return errno;
        struct stat status {};
        int error = ::fstat(entry, &status) != 0 ? errno : 0;
        if (error == 0 && S_ISLNK(status.st_mode)) {
            error = followLink(entry, status, part, last, &todo);
            ::close(entry);
            if (error != 0)
                return error;
            continue;
        }
        if (error == 0 && last && !folderNamed_) {
            ::close(entry);
            name_ = part;  // the file (or whatever stands at its name)
            break;
        }
        if (error == 0 && !S_ISDIR(status.st_mode))
            error = ENOTDIR;
        if (error != 0) {
            ::close(entry);
            return error;
        }
        ::close(fd);
        fd = entry;
        reached += '/' + part;
        if (last)
            return EISDIR;
    }
    if (name_.isEmpty())
        return EISDIR;  // "/" or "." alone
    folderPath_ = reached.isEmpty() ? QByteArray("/") : reached;
    return 0;
}

int SaveTarget::stepUp()
{
    const int parent = ::openat(*walked_, "..", Held | O_DIRECTORY);
    if (parent < 0)
        return errno;
    ::close(*walked_);
    *walked_ = parent;
    reached_ = parentOf(reached_);
    return 0;
}

int SaveTarget::followLink(int entry, const struct stat& link, const QByteArray& part, bool last,
                           QList<QByteArray>* todo)
{
    int& fd = *walked_;
    struct stat holder {};
    QByteArray text;
    if (::fstat(fd, &holder) != 0)
        return errno;
    if (!mayFollow(link, holder)) {
        foreignLink_ = reached_ + '/' + part;
        return EACCES;
    }
    if (++links_ > MaxLinks)
        return ELOOP;
    if (!readLink(entry, qsizetype(link.st_size), &text))
        return errno;
    if (text.isEmpty())
        return ENOENT;
    // An absolute link starts over at `/`.
    if (text.startsWith('/')) {
        const int root = ::open("/", Held | O_DIRECTORY);
        if (root < 0)
            return errno;
        ::close(fd);
        fd = root;
        reached_.clear();
    }
    if (last && (text.endsWith('/') || text.endsWith("/.") || text == "."))
        folderNamed_ = true;
    pushParts(text, todo);
    return 0;
}

SaveTarget::~SaveTarget()
{
    if (folder_ >= 0)
        ::close(folder_);
}

QByteArray SaveTarget::path() const
{
    return (folderPath_ == "/" ? QByteArray() : folderPath_) + '/' + name_;
}

}  // namespace platform
