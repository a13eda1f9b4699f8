#pragma once
// One way to wait for another process (a save for its file's turn, a change
// of a hive or INI file for its lock, a registration for another's): the
// waiter's try is retried with a growing pause, and once the wait lasts
// WaitShownAfterMs the program's handler (SetWaitHandler, once at start) is
// called between tries: a program with windows shows the wait, keeps
// painting and lets the user give up.
// Without a handler, on a thread other than the one that set it, or for a
// wait that begins while the handler shows another (an event it let run),
// the wait just sleeps. What is waited for is said as data; the words are
// the program's.

#include <QString>

#include <functional>

namespace platform {

enum class WaitReason {
    SaveTurn,      // another save of the same file is under way
    OutsideLock,   // a program outside the suite holds a lock on the file
    FileLock,      // another process changes the same hive or INI file
    Registration,  // another process registers classes
};

struct WaitState {
    WaitReason reason = WaitReason::SaveTurn;
    QString path;          // the file waited for (empty for a registration)
    qint64 elapsedMs = 0;  // since the wait began
    qint64 limitMs = 0;    // when the wait ends by itself
    bool ended = false;    // set for the handler's last call, once a shown wait is over
};

// Whether the user may give up the wait: only a save, which then saves
// nothing; the other waiters have nothing sound to do without the lock.
bool MayGiveUp(WaitReason reason);

inline constexpr int WaitShownAfterMs = 300;

// Called once more with state.ended when a shown wait is over (that answer
// counts for nothing); false: the user gives up (only where MayGiveUp).
using WaitHandler = std::function<bool(const WaitState&)>;
void SetWaitHandler(WaitHandler handler);

enum class WaitOutcome {
    Done,      // tryOnce succeeded
    Failed,    // tryOnce failed for good
    TimedOut,  // still busy when the limit was reached
    GaveUp,    // the user gave up (only where MayGiveUp)
};

enum class Try { Done, Busy, Failed };

// Tries tryOnce until it is done or fails, for at most state.limitMs; the
// state's reason may be changed by tryOnce (it learns who holds the lock).
WaitOutcome WaitWhileBusy(WaitState& state, const std::function<Try()>& tryOnce);

}  // namespace platform
