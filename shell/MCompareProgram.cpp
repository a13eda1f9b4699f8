#include "shell/MCompareProgram.h"

#include "platform/desktop/CloseRequest.h"
#include "platform/desktop/ForeignWindows.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgramFolder.h"
#include "platform/shell/Shell.h"
#include "shell/MDIMain.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <signal.h>

namespace {

QList<qint64> Started;
// What the editor knows each of them by, so that a signal never reaches a
// process that took the number of one that ended.
std::map<qint64, platform::ProgramHandle> Handles;
// The adopted windows by process: they live inside the editor's window and
// would be destroyed with it.
QHash<qint64, quint64> AdoptedWindows;

bool IsRunning(qint64 processId)
{
    const auto handle = Handles.find(processId);
    if (handle != Handles.end() && handle->second.isOpen())
        return handle->second.isRunning();
    return processId > 0 && (::kill(pid_t(processId), 0) == 0 || errno == EPERM);
}

// Where the system has no process descriptors, the number is all there is.
void Signal(qint64 processId, int number)
{
    const auto handle = Handles.find(processId);
    if (handle != Handles.end() && handle->second.isOpen())
        handle->second.signal(number);
    else if (handle != Handles.end())
        ::kill(pid_t(processId), number);
}

void Forget(qint64 processId)
{
    Started.removeAll(processId);
    Handles.erase(processId);
}

// Lets the editor paint and its timers run for a moment; keys and clicks wait.
void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

quint64 WaitForWindow(qint64 processId)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (const quint64 window = platform::FindProcessWindow(processId))
            return window;
        if (clock.elapsed() >= CompareWindowWaitMs || !IsRunning(processId))
            return 0;
        Pause(50);
    }
}

// A compare program that gave no sign of closing: the user says whether the
// editor goes all the same, taking the program with it rather than leave it
// running without a window.
platform::CloseAnswer AskUserAboutSilentProgram(qint64 processId)
{
    const int answer = platform::MsgBox(
        QStringLiteral("Talvex Compare does not answer the request to close. Close it all the same? "
                       "Changes not saved in it are lost."),
        platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2, QStringLiteral("Talvex Editor"));
    if (answer != platform::vbYes)
        return platform::CloseAnswer::Refused;
    Signal(processId, SIGTERM);
    Signal(processId, SIGCONT);  // a stopped program ends only once it runs
    return platform::CloseAnswer::Closed;
}

// Closes an adopted window as a window manager's close button does: the
// program asks about its changes in a window of its own (its only top-level
// one while its main window is adopted). Closed once the window is gone;
// refused when it stays after the question has been answered.
platform::CloseAnswer CloseLikeTheDesktop(qint64 processId, quint64 window)
{
    platform::ForeignWindows& windows = platform::Windows();
    if (!windows.Close(window))
        return AskUserAboutSilentProgram(processId);
    QElapsedTimer clock;
    clock.start();
    bool asked = false;
    for (;;) {
        if (!IsRunning(processId) || !windows.Exists(window))
            return platform::CloseAnswer::Closed;
        if (platform::FindProcessWindow(processId) != 0) {
            asked = true;
            clock.restart();  // the question takes as long as the user takes
        } else if (clock.elapsed() >= CompareCloseWaitMs) {
            return asked ? platform::CloseAnswer::Refused : AskUserAboutSilentProgram(processId);
        }
        Pause(50);
    }
}

// Asks a compare program to close through its channel; where that cannot
// be done, an adopted window is closed as the desktop does, and one of its
// own outlives the editor with what it holds. One that gives no sign for a
// while (stopped, hung) is the user's to decide on.
platform::CloseAnswer AskToClose(qint64 processId)
{
    const platform::CloseAnswer answer = platform::RequestClose(processId, CompareCloseWaitMs);
    if (answer == platform::CloseAnswer::Silent)
        return AskUserAboutSilentProgram(processId);
    if (answer != platform::CloseAnswer::NotListening)
        return answer;
    const quint64 window = AdoptedWindows.value(processId);
    if (window == 0 || !IsRunning(processId) || !platform::Windows().Exists(window))
        return answer;
    return CloseLikeTheDesktop(processId, window);
}

// The workspace's frame of an adopted window: closing it asks the compare
// program to close (its own question runs); the frame goes with the window.
class AdoptedFrame : public QObject {
public:
    AdoptedFrame(QMdiSubWindow* frame, quint64 window, qint64 processId)
        : QObject(frame), frame_(frame), window_(window), processId_(processId)
    {
        frame->installEventFilter(this);
        auto* watch = new QTimer(this);
        connect(watch, &QTimer::timeout, this, [this] {
            if (!platform::Windows().Exists(window_))
                Release();
        });
        watch->start(300);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type first: other events may come while the frame is half destroyed.
        if (event->type() == QEvent::Close && !released_ && watched == frame_) {
            event->ignore();
            const QPointer<AdoptedFrame> alive(this);
            if (AskToClose(processId_) != platform::CloseAnswer::Refused) {
                Forget(processId_);
                if (alive)
                    Release();
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Release()
    {
        released_ = true;
        if (AdoptedWindows.value(processId_) == window_)
            AdoptedWindows.remove(processId_);
        if (frame_)
            frame_->close();
    }

    QPointer<QMdiSubWindow> frame_;
    quint64 window_;
    qint64 processId_;
    bool released_ = false;
};

// Holding another program's window makes the workspace's windows native (X
// windows of their own). The documents already open get theirs made after
// the adopted window's frame, so they lay above it on the screen, while the
// workspace takes the frame for the top one and does not raise it again: the
// documents showed as a blank block over it and took its clicks. Each is put
// where the workspace has it, bottom first.
void StackAsTheWorkspaceDoes(QWidget& workspace)
{
    for (QWidget* child : workspace.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->raise();
}

void Adopt(MDIMain& main, quint64 window, qint64 processId)
{
    QWidget* holder = platform::Windows().Adopt(window);
    if (holder == nullptr)
        return;
    QMdiSubWindow* frame = main.mdiArea->addSubWindow(holder);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(QStringLiteral("Talvex Compare"));
    frame->setObjectName(QStringLiteral("CompareWindow"));
    AdoptedWindows.insert(processId, window);
    new AdoptedFrame(frame, window, processId);
    frame->showMaximized();
    StackAsTheWorkspaceDoes(*main.mdiArea->viewport());
    // The keys to the next and previous window work from inside it too.
    platform::Windows().KeepKeys(*holder, {QKeyCombination(Qt::ControlModifier, Qt::Key_F6),
                                           QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F6)});
    // Under a window manager the adopted window keeps its old size until
    // the holder's size changes once more.
    QTimer::singleShot(400, frame, [frame] {
        const QSize size = frame->size();
        frame->resize(size - QSize(1, 1));
        frame->resize(size);
    });
}

}  // namespace

bool StartCompareProgram(MDIMain& main)
{
    qint64 processId = 0;
    bool started = false;
    try {
        started = platform::StartProgram(platform::ProgramFile(QStringLiteral("\\Brevlin")), {}, QString(),
                                         &processId);
    } catch (...) {
        started = false;
    }
    if (!started)
        return false;
    if (processId > 0) {
        Started.append(processId);
        Handles.insert_or_assign(processId, platform::ProgramHandle(processId));
    }
    if (processId > 0 && platform::Windows().CanAdopt()) {
        if (const quint64 window = WaitForWindow(processId))
            Adopt(main, window, processId);
    }
    return true;
}

bool CloseComparePrograms()
{
    const QList<qint64> programs = Started;
    for (const qint64 processId : programs) {
        if (!IsRunning(processId)) {
            Forget(processId);
            continue;
        }
        if (AskToClose(processId) == platform::CloseAnswer::Refused)
            return false;
        Forget(processId);
    }
    return true;
}

QList<qint64> RunningComparePrograms()
{
    QList<qint64> running;
    for (const qint64 processId : Started)
        if (IsRunning(processId))
            running.append(processId);
    return running;
}
