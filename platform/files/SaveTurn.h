#pragma once
// Saves of one file take turns, in place or replacing, across processes and
// users: each holds the kernel's lock (flock) on the file itself until the
// file holds its final text; the kernel drops it when its holder ends. A
// save of the suite marks its turn besides (a lock on a byte far past any
// end), so that a waiter can tell it from a lock of a program outside the
// suite. The wait goes through WaitWhileBusy (LongWait.h).

#include "platform/files/AtomicWrite.h"
#include "platform/files/LongWait.h"

namespace platform {

class SaveTarget;

class SaveTurn {
public:
    enum class Taken {
        Held,      // this save's turn
        Replaced,  // another file is at the name now (the save before replaced it): start again
        Refused,   // *refusal says why
    };

    SaveTurn() = default;
    ~SaveTurn() { Release(); }
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;

    // Waits for the turn on the file open as `fd`, which `target` names.
    Taken Take(const SaveTarget& target, int fd, WriteOutcome* refusal);
    // The file holds its final text: the next save may go on.
    void Release();

private:
    int fd_ = -1;  // a descriptor of its own, which outlives the caller's
};

inline constexpr int SaveTurnWaitMs = 30000;

}  // namespace platform
