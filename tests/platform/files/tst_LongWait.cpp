#include "platform/files/FileLock.h"
#include "platform/files/LongWait.h"
#include "support/OutsideFlock.h"
#include "support/TestRegistry.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

using namespace platform;

namespace {

// Records each call of the handler and answers from `answer`.
struct Recorder {
    QList<WaitState> calls;
    std::function<bool(const WaitState&)> answer = [](const WaitState&) { return true; };
    void Install()
    {
        SetWaitHandler([this](const WaitState& state) {
            calls.append(state);
            return answer(state);
        });
    }
    ~Recorder() { SetWaitHandler({}); }
    int Ends() const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [](const WaitState& s) { return s.ended; }));
    }
};

}  // namespace

class tst_LongWait : public QObject {
    Q_OBJECT
private slots:
    // A lock held from outside: the hive's or INI file's wait is shown with
    // the file it waits for, a registration's with none; nobody may give
    // either up, and the wait ends when the holder lets go.
    void lockWaitIsShownAndNotGivenUp_data()
    {
        QTest::addColumn<WaitReason>("reason");
        QTest::addColumn<bool>("namesFile");
        QTest::newRow("settings file") << WaitReason::FileLock << true;
        QTest::newRow("registration") << WaitReason::Registration << false;
    }
    void lockWaitIsShownAndNotGivenUp()
    {
        QFETCH(WaitReason, reason);
        QFETCH(bool, namesFile);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Editor.ini"));
        OutsideFlock holder(LockFileOf(file));
        QVERIFY(holder.Held());
        Recorder shown;
        // Gives up on every call; after the third, the holder lets go.
        shown.answer = [&](const WaitState&) {
            if (shown.calls.size() == 3)
                holder.Release();
            return false;
        };
        shown.Install();
        FileLock lock(LockFileOf(file));
        QCOMPARE(lock.lock(20000, reason), FileLock::Outcome::Locked);
        QCOMPARE(shown.Ends(), 1);
        QVERIFY(shown.calls.last().ended);
        QCOMPARE(shown.calls.size(), 4);
        for (const WaitState& call : std::as_const(shown.calls)) {
            QCOMPARE(call.reason, reason);
            QCOMPARE(call.path, namesFile ? file : QString());
            QCOMPARE(call.limitMs, 20000);
            QVERIFY(call.elapsedMs >= WaitShownAfterMs);
        }
    }

    // A save's turn may be given up: the wait ends at once, saying so.
    void saveTurnIsGivenUp_data()
    {
        QTest::addColumn<WaitReason>("reason");
        QTest::newRow("another save") << WaitReason::SaveTurn;
        QTest::newRow("a program outside") << WaitReason::OutsideLock;
    }
    void saveTurnIsGivenUp()
    {
        QFETCH(WaitReason, reason);
        Recorder shown;
        shown.answer = [](const WaitState& state) { return state.ended; };
        shown.Install();
        WaitState state{reason, QStringLiteral("/x/t.nc"), 0, 20000};
        int tries = 0;
        QCOMPARE(WaitWhileBusy(state, [&] { return ++tries, Try::Busy; }), WaitOutcome::GaveUp);
        QCOMPARE(shown.calls.size(), 2);
        QCOMPARE(shown.Ends(), 1);
        QVERIFY(tries > 1);
    }

    // Short waits, and waits past their limit without a call, never show;
    // a failure ends the wait with the end heard of when it was shown.
    void shortWaitsAreNotShown()
    {
        Recorder shown;
        shown.Install();
        WaitState state{WaitReason::SaveTurn, {}, 0, 100};
        QCOMPARE(WaitWhileBusy(state, [] { return Try::Busy; }), WaitOutcome::TimedOut);
        int tries = 0;
        state.limitMs = 20000;
        QCOMPARE(WaitWhileBusy(state, [&] { return ++tries < 5 ? Try::Busy : Try::Done; }), WaitOutcome::Done);
        QVERIFY(shown.calls.isEmpty());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(WaitWhileBusy(state, [&] { return clock.elapsed() < WaitShownAfterMs + 50 ? Try::Busy : Try::Failed; }),
                 WaitOutcome::Failed);
        QVERIFY(!shown.calls.isEmpty());
        QCOMPARE(shown.Ends(), 1);
    }

    // A wait that begins while another is shown (in an event the handler
    // let run) only sleeps, and one on another thread too.
    void onlyOneWaitIsShownAndOnlyOnItsThread()
    {
        Recorder shown;
        int innerOutcome = -1;
        shown.answer = [&](const WaitState& state) {
            if (state.reason == WaitReason::Registration && innerOutcome < 0) {
                WaitState inner{WaitReason::FileLock, {}, 0, WaitShownAfterMs + 200};
                innerOutcome = int(WaitWhileBusy(inner, [] { return Try::Busy; }));
                std::thread other([] {
                    WaitState there{WaitReason::SaveTurn, {}, 0, WaitShownAfterMs + 200};
                    WaitWhileBusy(there, [] { return Try::Busy; });
                });
                other.join();
            }
            return true;
        };
        shown.Install();
        WaitState outer{WaitReason::Registration, {}, 0, 20000};
        int tries = 0;
        QCOMPARE(WaitWhileBusy(outer, [&] { return innerOutcome < 0 ? Try::Busy : (++tries < 3 ? Try::Busy : Try::Done); }),
                 WaitOutcome::Done);
        QCOMPARE(innerOutcome, int(WaitOutcome::TimedOut));
        for (const WaitState& call : std::as_const(shown.calls))
            QCOMPARE(call.reason, WaitReason::Registration);
        QCOMPARE(shown.Ends(), 1);
    }
};

REGISTER_TEST(tst_LongWait);
#include "tst_LongWait.moc"
