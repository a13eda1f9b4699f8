#include "platform/files/LongWait.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

struct Handler {
    std::mutex mutex;
    WaitHandler call;
    QThread* thread = nullptr;
};

Handler& handler()
{
    static Handler instance;
    return instance;
}

// A wait shown now on this thread: one that begins in an event its handler
// let run is not shown over it.
thread_local bool showing = false;

}  // namespace

bool MayGiveUp(WaitReason reason) { return reason == WaitReason::SaveTurn || reason == WaitReason::OutsideLock; }

void SetWaitHandler(WaitHandler call)
{
    Handler& h = handler();
    const std::lock_guard guard(h.mutex);
    h.call = std::move(call);
    h.thread = QThread::currentThread();
}

WaitOutcome WaitWhileBusy(WaitState& state, const std::function<Try()>& tryOnce)
{
    QElapsedTimer clock;
    clock.start();
    WaitHandler shown;
    {
        Handler& h = handler();
        const std::lock_guard guard(h.mutex);
        if (h.thread == QThread::currentThread() && !showing)
            shown = h.call;
    }
    bool handed = false;  // the handler has been called: it hears of the end
    const auto end = qScopeGuard([&] {
        if (!handed)
            return;
        showing = false;
        state.ended = true;
        shown(state);
    });
    int pause = 1;  // milliseconds, doubled up to a limit while busy
    for (;;) {
        switch (tryOnce()) {
        case Try::Done:
            return WaitOutcome::Done;
        case Try::Failed:
            return WaitOutcome::Failed;
        case Try::Busy:
            break;
        }
        state.elapsedMs = clock.elapsed();
        if (state.elapsedMs >= state.limitMs)
            return WaitOutcome::TimedOut;
        if (shown && state.elapsedMs >= WaitShownAfterMs) {
            handed = showing = true;
            if (!shown(state) && MayGiveUp(state.reason))
                return WaitOutcome::GaveUp;
        }
        QThread::msleep(ulong(std::clamp<qint64>(state.limitMs - clock.elapsed(), 1, pause)));
        pause = std::min(pause * 2, 20);
    }
}

}  // namespace platform
