/*
 * Takes an exclusive flock on a lock file, making the file if needed, and releases the lock by
 * removing the file before closing it. lock() tries once without blocking and leaves retrying and
 * any shown wait to WaitWhileBusy. Each owner unlinks the file as it lets go, so a lock won on an
 * unlinked file is dropped and the open is tried again.
 */
#include "platform/files/FileLock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

const QLatin1StringView LockSuffix(".lock");

}  // namespace

QString LockFileOf(const QString& file) { return file + LockSuffix; }

FileLock::FileLock(const QString& lockFile) : path_(lockFile) {}

FileLock::~FileLock() { unlock(); }

FileLock::Outcome FileLock::lock(int timeoutMs, WaitReason reason)
{
    // A second lock() on a held lock returns Locked at once, and a single unlock() still releases
    // it.
    if (fd_ >= 0)
        return Outcome::Locked;
    error_.clear();
    const QByteArray name = QFile::encodeName(path_);
    const auto tryOnce = [&] {
        for (;;) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                error_ = QString::fromLocal8Bit(std::strerror(errno));
                return Try::Failed;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The owner before us removes the file as it lets go: hold the
                // lock only if it is on the file that is there now.
                struct stat held {}, now {};
                if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 && sameFile(held, now)) {
                    fd_ = fd;
                    return Try::Done;
                }
                ::close(fd);
                // The file was removed or replaced since the open, so it is opened again at once
                // rather than reported busy.
                continue;
            }
            const int error = errno;
            ::close(fd);
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK) {
                error_ = QString::fromLocal8Bit(std::strerror(error));
                return Try::Failed;
            }
            return Try::Busy;
        }
    };
    WaitState state;
    state.reason = reason;
    if (reason != WaitReason::Registration)
        state.path = path_.endsWith(LockSuffix) ? path_.chopped(LockSuffix.size()) : path_;
    state.limitMs = std::max(timeoutMs, 0);
    switch (WaitWhileBusy(state, tryOnce)) {
    case WaitOutcome::Done: return Outcome::Locked;
    case WaitOutcome::Failed: return Outcome::Failed;
    case WaitOutcome::TimedOut:
    // Both timing out and the user giving up report Busy.
    case WaitOutcome::GaveUp: break;
    }
    return Outcome::Busy;
}

void FileLock::unlock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so nobody locks a file about to go.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    // Reset so that a later unlock(), such as the destructor's, does nothing.
    fd_ = -1;
}

}  // namespace platform
