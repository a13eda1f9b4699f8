#pragma once
// Registrations of classes take turns among the processes of one user: a
// registration runs while it holds this lock, a lock on a file in the
// registry's folder ("classes.registration.lock"). Two registrations at once
// would write the same class entries over each other, and a process reading
// them meanwhile would find a class half written; one that waited for the
// lock and then looks again finds the class whole and need not register it.
//
// The lock is the kernel's (see FileLock): a process that ends, however it
// ends, lets it go, so a lock file left by a dead process holds nobody up.
// Within one process the lock is held once: a second registration asked for
// while the first waits for its tool (the program's events run meanwhile)
// gets HeldHere at once rather than wait for itself, and can run its work
// after the first with WhenRegistrationsDone.

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace platform {

class FileLock;

// How long a registration waits for another process's registration.
inline constexpr int RegistrationWaitMs = 60000;

class RegistrationLock {
public:
    enum class Outcome {
        Locked,    // held until unlock() or destruction
        HeldHere,  // a registration of this process holds it
        Busy,      // another process held it for the whole time given
        Failed,    // the lock file cannot be made (a folder that cannot be written)
    };

    RegistrationLock();
    ~RegistrationLock();
    RegistrationLock(const RegistrationLock&) = delete;
    RegistrationLock& operator=(const RegistrationLock&) = delete;

    // Waits at most timeoutMs milliseconds for the lock; a long wait is
    // shown (see platform/files/LongWait.h).
    Outcome lock(int timeoutMs = RegistrationWaitMs);
    void unlock();
    bool isLocked() const { return lock_ != nullptr; }

private:
    std::unique_ptr<FileLock> lock_;
};

// The lock file, in the registry's folder.
QString RegistrationLockFile();

// Whether a registration of this process holds the lock now.
bool RegistrationUnderWayHere();

// Runs call now when no registration of this process holds the lock, else
// from the event loop once it is let go; not at all when context is gone
// by then.
void WhenRegistrationsDone(QObject* context, std::function<void()> call);

}  // namespace platform
