#pragma once
// Asking another program of the suite, by its process id, to close, and
// hearing whether it did: the program runs its own questions ("save
// changes?") and answers once the user has decided. It works the same on
// every platform, whether the program's window is adopted or not.
//
// Only processes of the same user take part: the listening socket lies in a
// folder no other user may enter (see SocketFolder), and each end checks the
// other's user.

#include "platform/desktop/SocketFolder.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The program side: listens for requests addressed to this process. The
// handler closes what is to close and returns true when the program is
// ending (its answer is sent before the handler's caller goes on). While
// the handler runs (its questions open), the asker hears every second that
// the program is still at it. A request is carried out only while its
// asker still waits for it: one read after the asker gave up (this program
// was stopped or busy meanwhile) is dropped.
class CloseRequestListener : public QObject {
    Q_OBJECT
public:
    explicit CloseRequestListener(std::function<bool()> handler, QObject* parent = nullptr);
    ~CloseRequestListener() override;
    bool isListening() const;
    // Why it does not listen (empty while it does).
    QString errorString() const;

private:
    void accept();
    // Runs the handler for a request that still stands and answers with its outcome.
    void Carry(QLocalSocket* socket);

    std::function<bool()> handler_;
    OpenSocketFolder folder_;  // held open while the server listens in it
    std::unique_ptr<QLocalServer> server_;
    QString error_;
};

enum class CloseAnswer {
    Closed,        // the program closed (or ended while being asked)
    Refused,       // the program stays open (the user cancelled)
    NotListening,  // no such program listens
    Silent,        // it listens but gave no sign within the time (stopped, hung)
};

// Asks the program to close and waits for its answer as long as the user
// takes over the program's questions, but no longer than silenceMs at a
// time without a sign from it (the connection included); meanwhile windows
// repaint and timers run, while keys and clicks of this program are held
// back. Once it returns, the request no longer stands: a program that gave
// no sign (Silent) and comes to it later leaves it undone.
CloseAnswer RequestClose(qint64 processId, int silenceMs = 3000);

// A program this one started, known by a descriptor of the process rather
// than its id, which the system gives to another process once it ended.
class ProgramHandle {
public:
    ProgramHandle() = default;
    // Taken right after the start; closed when the process cannot be had.
    explicit ProgramHandle(qint64 processId);
    ~ProgramHandle();
    ProgramHandle(ProgramHandle&& other) noexcept;
    ProgramHandle& operator=(ProgramHandle&& other) noexcept;
    ProgramHandle(const ProgramHandle&) = delete;
    ProgramHandle& operator=(const ProgramHandle&) = delete;

    qint64 processId() const { return processId_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // Whether that very process still runs (a stopped one does).
    bool isRunning() const;
    // Sends it the signal; false when it ended (or was never had).
    bool signal(int number) const;

private:
    qint64 processId_ = 0;
    int descriptor_ = -1;
};

// The name a process listens under: a socket in a folder of this user's
// alone (made when missing); empty when no such folder can be had, and then
// why, when given, says what became of each folder tried.
QString CloseRequestName(qint64 processId, QString* why = nullptr);

}  // namespace platform
