#pragma once
// A lock across processes on a file of the suite: the hives and the INI
// files take it around each change. It is the kernel's flock on
// "<file>.lock", not that file's existence: the kernel drops it however its
// owner ends, so a lock file a killed process left is taken over at once.
// The lock file is removed when the lock is released.

#include "platform/files/LongWait.h"

#include <QString>

namespace platform {

// How long a change waits for another process's change of the same file.
inline constexpr int FileLockWaitMs = 10000;

class FileLock {
public:
    enum class Outcome {
        Locked,  // held until unlock() or destruction
        Busy,    // another process held it for the whole time given
        Failed,  // the lock file cannot be made or opened (see error())
    };

    explicit FileLock(const QString& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits at most timeoutMs (0: one try); a long wait is shown as for
    // `reason`, naming the file (none for a registration).
    Outcome lock(int timeoutMs, WaitReason reason = WaitReason::FileLock);
    void unlock();
    bool isLocked() const { return fd_ >= 0; }
    // The system's words for a failure, e.g. "Permission denied".
    QString error() const { return error_; }

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};

// The lock file of a file: "<file>.lock" beside it.
QString LockFileOf(const QString& file);

}  // namespace platform
