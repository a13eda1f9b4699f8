#include "platform/desktop/CloseRequest.h"

#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/SocketFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray Request = "close\n";
// The program asks back before it acts, and acts only on the go-ahead: an
// asker that gave up has hung up by then, and one that gave the go-ahead
// waits for the outcome.
const QByteArray StandsQuestion = "stands?\n";
const QByteArray GoAhead = "go\n";
const QByteArray ClosedAnswer = "closed\n";
const QByteArray RefusedAnswer = "refused\n";
const QByteArray AskingAnswer = "asking\n";
constexpr int AskingEveryMs = 1000;

const QString Leaf = QStringLiteral("talvex-close-%1");

}  // namespace

QString CloseRequestName(qint64 processId, QString* why)
{
    const QString folder = SocketFolder(why);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + Leaf.arg(processId);
}

CloseRequestListener::CloseRequestListener(std::function<bool()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(std::make_unique<QLocalServer>())
{
    QString why;
    folder_ = PrivateSocketFolder(&why);
    if (!folder_.isOpen()) {
        error_ = QStringLiteral("no folder of this user's alone can be had for it: ") + why;
        return;
    }
    const QString leaf = Leaf.arg(QCoreApplication::applicationPid());
    const QString name = folder_.socketName(leaf);
    folder_.remove(leaf);  // a socket left by a crashed process of the same id
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name))
        connect(server_.get(), &QLocalServer::newConnection, this, &CloseRequestListener::accept);
    else
        error_ = name + QStringLiteral(": ") + server_->errorString();
}

CloseRequestListener::~CloseRequestListener()
{
    if (server_->isListening()) {
        server_.reset();
        folder_.remove(Leaf.arg(QCoreApplication::applicationPid()));
    }
}

bool CloseRequestListener::isListening() const
{
    return server_->isListening();
}

QString CloseRequestListener::errorString() const
{
    return error_;
}

void CloseRequestListener::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A request read late (this program was stopped or busy) may be one
        // its asker gave up on: it is carried out only once the asker says
        // it still stands.
        enum class Stage { Waiting, AskedBack, Carried };
        auto stage = std::make_shared<Stage>(Stage::Waiting);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, stage] {
            while (*stage != Stage::Carried && socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (*stage == Stage::Waiting && line == Request) {
                    *stage = Stage::AskedBack;
                    socket->write(StandsQuestion);
                    socket->flush();
                } else if (*stage == Stage::AskedBack && line == GoAhead) {
                    *stage = Stage::Carried;
                    Carry(socket);
                    return;
                }
            }
        });
    }
}

void CloseRequestListener::Carry(QLocalSocket* socket)
{
    QPointer<QLocalSocket> alive(socket);
    // The asker waits as long as the questions take, while it hears that
    // this program still runs them.
    socket->write(AskingAnswer);
    socket->flush();
    QTimer asking;
    connect(&asking, &QTimer::timeout, socket, [socket] {
        socket->write(AskingAnswer);
        socket->flush();
    });
    asking.start(AskingEveryMs);
    const bool closed = handler_ ? handler_() : false;
    asking.stop();
    if (!alive)
        return;
    alive->write(closed ? ClosedAnswer : RefusedAnswer);
    alive->flush();
    alive->waitForBytesWritten(1000);
}

CloseAnswer RequestClose(qint64 processId, int silenceMs)
{
    // The program listens in the first of the user's folders it could have;
    // one made since (or a runtime folder it was not given) may come first now.
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    bool silent = false;
    const QString leaf = Leaf.arg(processId);
    for (const OpenSocketFolder& folder : OpenExistingSocketFolders()) {
        socket.connectToServer(folder.socketName(leaf));
        if (socket.waitForConnected(std::max(1, silenceMs - int(clock.elapsed())))
            && PeerIsSameUser(socket.socketDescriptor())) {
            connected = true;
            break;
        }
        // A listener that never takes the connection is one that hangs.
        silent = silent || socket.error() == QLocalSocket::SocketTimeoutError;
        socket.abort();
        if (clock.elapsed() >= silenceMs)
            break;
    }
    if (!connected)
        return silent ? CloseAnswer::Silent : CloseAnswer::NotListening;
    socket.write(Request);
    socket.flush();
    // Each sign of the program's gives it the time again; the first has what
    // the connection left of it.
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, &QEventLoop::quit);
    QByteArray answer;
    auto readAnswers = [&] {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            if (line == StandsQuestion) {
                // Still waiting here: the request stands, and from now on the
                // program carries it out.
                socket.write(GoAhead);
                socket.flush();
            } else if (line != AskingAnswer) {
                answer = line;
                loop.quit();
                return;
            }
            silence.start(silenceMs);
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, readAnswers);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    silence.start(std::max(1, silenceMs - int(clock.elapsed())));
    readAnswers();
    // A sign read after the time ran out still counts: nothing is decided
    // until no line is left unread.
    while (answer.isEmpty() && socket.state() == QLocalSocket::ConnectedState && silence.isActive()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        readAnswers();
    }
    if (!answer.isEmpty())
        return answer == RefusedAnswer ? CloseAnswer::Refused : CloseAnswer::Closed;
    if (socket.state() != QLocalSocket::ConnectedState)
        return CloseAnswer::Closed;  // it went away while being asked
    // Given up: hanging up withdraws the request, so that the program, when
    // it comes to it, hears that it no longer stands.
    socket.abort();
    return CloseAnswer::Silent;
}

ProgramHandle::ProgramHandle(qint64 processId)
    : processId_(processId),
      descriptor_(processId > 0 ? int(::syscall(SYS_pidfd_open, pid_t(processId), 0)) : -1)
{
    if (descriptor_ < 0)
        descriptor_ = -1;
    else
        ::fcntl(descriptor_, F_SETFD, FD_CLOEXEC);
}

ProgramHandle::~ProgramHandle()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

ProgramHandle::ProgramHandle(ProgramHandle&& other) noexcept
    : processId_(other.processId_), descriptor_(std::exchange(other.descriptor_, -1))
{
}

ProgramHandle& ProgramHandle::operator=(ProgramHandle&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        processId_ = other.processId_;
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

bool ProgramHandle::isRunning() const
{
    // The descriptor reads as ready once the process has ended.
    pollfd ended{descriptor_, POLLIN, 0};
    return descriptor_ >= 0 && ::poll(&ended, 1, 0) == 0;
}

bool ProgramHandle::signal(int number) const
{
    return descriptor_ >= 0 && ::syscall(SYS_pidfd_send_signal, descriptor_, number, nullptr, 0) == 0;
}

}  // namespace platform
