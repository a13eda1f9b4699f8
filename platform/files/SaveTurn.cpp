#include "platform/files/SaveTurn.h"

#include "platform/files/SaveTarget.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The byte a save of the suite locks while it holds its turn.
constexpr off_t MarkAt = 0x7ffffffffffffffe;

struct flock markOf(short type)
{
    struct flock mark {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = MarkAt;
    mark.l_len = 1;
    return mark;
}

// A save of the suite holds the file (else a program outside it does).
bool suiteHolds(int fd)
{
    struct flock probe = markOf(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void mark(int fd)
{
    const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    struct flock held = markOf(mode == O_WRONLY ? F_WRLCK : F_RDLCK);
    ::fcntl(fd, F_OFD_SETLK, &held);  // without it, a waiter names the wrong holder only
}

}  // namespace

SaveTurn::Taken SaveTurn::Take(const SaveTarget& target, int fd, WriteOutcome* refusal)
{
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        refusal->errorNumber = errno;
        return Taken::Refused;
    }
    WaitState state;
    state.path = QFile::decodeName(target.path());
    state.limitMs = SaveTurnWaitMs;
    const WaitOutcome waited = WaitWhileBusy(state, [&] {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return Try::Done;
        // A file system without such locks: the checks before the write stay.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Try::Done;
        state.reason = suiteHolds(fd_) ? WaitReason::SaveTurn : WaitReason::OutsideLock;
        return Try::Busy;
    });
    if (waited != WaitOutcome::Done) {
        Release();
        refusal->errorNumber = waited == WaitOutcome::GaveUp ? ECANCELED : EBUSY;
        refusal->stop = waited == WaitOutcome::GaveUp ? WriteOutcome::Stop::GaveUp : WriteOutcome::Stop::Busy;
        refusal->waitedFor = state.reason;
        return Taken::Refused;
    }
    mark(fd_);
    // The save before may have put another file at its name meanwhile.
    struct stat named {};
    struct stat held {};
    if (::fstatat(target.folder(), target.name().constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || ::fstat(fd_, &held) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        Release();
        return Taken::Replaced;
    }
    return Taken::Held;
}

void SaveTurn::Release()
{
    if (fd_ < 0)
        return;
    // The caller's descriptor shares the locks: they go explicitly.
    struct flock mark = markOf(F_UNLCK);
    ::fcntl(fd_, F_OFD_SETLK, &mark);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
