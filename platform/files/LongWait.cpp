#include "platform/files/LongWait.h"

#include <QElapsedTimer>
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

}  // namespace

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
        if (h.thread == QThread::currentThread())
            shown = h.call;
    }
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
        if (shown && state.elapsedMs >= WaitShownAfterMs && !shown(state))
            return WaitOutcome::GaveUp;
        QThread::msleep(ulong(std::clamp<qint64>(state.limitMs - clock.elapsed(), 1, pause)));
        pause = std::min(pause * 2, 20);
    }
}

}  // namespace platform
