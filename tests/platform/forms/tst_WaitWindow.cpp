#include "platform/files/FileLock.h"
#include "platform/files/LongWait.h"
#include "platform/forms/WaitWindow.h"
#include "support/OutsideFlock.h"
#include "support/TestRegistry.h"
#include "support/WaitLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace platform;

namespace {

// A program's window: a field with the keyboard, a command button and a
// timer, as the programs' windows have.
struct ProgramWindow {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* command = new QPushButton(QStringLiteral("Command"), &window);
    QTimer ticking;
    int clicks = 0;
    int ticks = 0;

    ProgramWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(command);
        window.resize(320, 200);
        window.setAutoFillBackground(true);
        QObject::connect(command, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(&ticking, &QTimer::timeout, [this] { ++ticks; });
        ticking.start(5);
        window.show();
        window.activateWindow();
        edit->setFocus();
    }
};

// A save's turn as a save takes it: a lock on the file itself.
WaitOutcome WaitForFileTurn(const QString& path, WaitReason reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    WaitState state{reason, path, 0, 20000};
    const WaitOutcome outcome = WaitWhileBusy(state, [fd] {
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Try::Done : errno == EWOULDBLOCK ? Try::Busy : Try::Failed;
    });
    ::close(fd);
    return outcome;
}

}  // namespace

class tst_WaitWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        ShowWaitsInWindow({QStringLiteral("Program"),
                           [](const WaitState& state) {
                               return QStringLiteral("Waiting for %1 (%2 s)").arg(state.path).arg(state.elapsedMs / 1000);
                           },
                           QStringLiteral("Give up")});
    }
    void cleanup() { SetWaitHandler({}); }

    // While a lock held from outside is waited for, the program's window
    // repaints (a change made meanwhile reaches the screen), the wait's
    // window says what is waited for, the program's own commands, clicks
    // and timers wait; a save's wait is given up with its button, the
    // others offer none and Escape leaves them waiting. Afterwards the
    // window is gone and the keyboard is back in the field.
    void waitShowsAndKeepsThePaint_data()
    {
        QTest::addColumn<WaitReason>("reason");
        QTest::newRow("another save of the file") << WaitReason::SaveTurn;
        QTest::newRow("a program outside the suite") << WaitReason::OutsideLock;
        QTest::newRow("a settings file") << WaitReason::FileLock;
        QTest::newRow("a registration") << WaitReason::Registration;
    }
    void waitShowsAndKeepsThePaint()
    {
        QFETCH(WaitReason, reason);
        const bool isSave = reason == WaitReason::SaveTurn || reason == WaitReason::OutsideLock;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.nc"));
        ProgramWindow program;
        QVERIFY(QTest::qWaitForWindowExposed(&program.window));
        QTRY_COMPARE(QApplication::focusWidget(), program.edit);
        OutsideFlock holder(isSave ? file : LockFileOf(file));
        QVERIFY(holder.Held());

        WaitLook look;
        int ticksWhileWaiting = -1;
        bool focusOnButton = false;
        bool escapeLeftItOn = false;
        look.During(
            program.window,
            [&](WaitWindow& wait) {
                if (wait.cmdGiveUp != nullptr) {
                    focusOnButton = QApplication::focusWidget() == wait.cmdGiveUp;
                    WaitLook::ClickAsUser(wait.cmdGiveUp);
                    return;
                }
                QTest::keyClick(wait.windowHandle(), Qt::Key_Escape);
                escapeLeftItOn = wait.isVisible();
                holder.Release();
            },
            [&](WaitWindow&) {
                // QTest's input lets every event run, timers too: counted first.
                ticksWhileWaiting = program.ticks;
                WaitLook::ClickAsUser(program.command);
            });

        const int ticksBefore = program.ticks;
        WaitOutcome outcome = WaitOutcome::Failed;
        if (isSave) {
            outcome = WaitForFileTurn(file, reason);
        } else {
            FileLock lock(LockFileOf(file));
            outcome = lock.lock(20000, reason) == FileLock::Outcome::Locked ? WaitOutcome::Done : WaitOutcome::TimedOut;
        }

        QVERIFY2(look.painted, "the program's window did not repaint while it waited");
        QCOMPARE(outcome, isSave ? WaitOutcome::GaveUp : WaitOutcome::Done);
        QCOMPARE(look.hadGiveUp, isSave);
        QCOMPARE(escapeLeftItOn, !isSave);
        QVERIFY2(look.text.startsWith(QStringLiteral("Waiting for ") + (reason == WaitReason::Registration ? QString() : file)),
                 qPrintable(look.text));
        QCOMPARE(program.clicks, 0);
        QCOMPARE(ticksWhileWaiting, ticksBefore);
        QCOMPARE(focusOnButton, isSave);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(qobject_cast<WaitWindow*>(top) == nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), program.edit);
    }
};

REGISTER_TEST(tst_WaitWindow);
#include "tst_WaitWindow.moc"
