#pragma once
// One way to wait for another process: a save waiting for its file's turn,
// a change of a hive or INI file waiting for its lock, a registration waiting
// for another's. The waiter says what it tries; the wait retries it with a
// growing pause. Once the wait has lasted longer than a moment, the
// program's handler (set once at start, see SetWaitHandler) is called
// between tries with what is waited for: a program with windows shows it,
// keeps painting and lets the user give up where that is allowed. Without a
// handler, on a thread other than the one that set it, or for a wait that
// begins while the handler shows another (an event it let run), the wait
// just sleeps.
//
// What is waited for is said as data; the words are the program's.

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

// How long a wait lasts before it is shown.
inline constexpr int WaitShownAfterMs = 300;

// Called between tries once a wait has lasted WaitShownAfterMs, and once
// more with state.ended set when that wait is over (its answer then counts
// for nothing); returns false when the user gives up, which counts only
// where MayGiveUp. Runs on the thread that set it.
using WaitHandler = std::function<bool(const WaitState&)>;
void SetWaitHandler(WaitHandler handler);

enum class WaitOutcome {
    Done,      // tryOnce succeeded
    Failed,    // tryOnce failed for good
    TimedOut,  // still busy when the limit was reached
    GaveUp,    // the user gave up (only where MayGiveUp)
};

// What one try found.
enum class Try { Done, Busy, Failed };

// Tries tryOnce until it is done or fails, for at most state.limitMs; the
// state's reason may be changed by tryOnce (it learns who holds the lock).
WaitOutcome WaitWhileBusy(WaitState& state, const std::function<Try()>& tryOnce);

}  // namespace platform
