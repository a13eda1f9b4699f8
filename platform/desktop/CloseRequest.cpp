#include "platform/desktop/CloseRequest.h"

#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/SocketFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <algorithm>

namespace platform {

namespace {

const QByteArray Request = "close\n";
const QByteArray ClosedAnswer = "closed\n";
const QByteArray RefusedAnswer = "refused\n";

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
    const QString name = CloseRequestName(QCoreApplication::applicationPid(), &why);
    if (name.isEmpty()) {
        error_ = QStringLiteral("no folder of this user's alone can be had for it: ") + why;
        return;
    }
    QLocalServer::removeServer(name);  // a socket left by a crashed process of the same id
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name))
        connect(server_.get(), &QLocalServer::newConnection, this, &CloseRequestListener::accept);
    else
        error_ = name + QStringLiteral(": ") + server_->errorString();
}

CloseRequestListener::~CloseRequestListener() = default;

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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != Request)
                return;
            QPointer<QLocalSocket> alive(socket);
            const bool closed = handler_ ? handler_() : false;
            if (!alive)
                return;
            alive->write(closed ? ClosedAnswer : RefusedAnswer);
            alive->flush();
            alive->waitForBytesWritten(1000);
        });
    }
}

CloseAnswer RequestClose(qint64 processId, int connectTimeoutMs)
{
    // The program listens in the first of the user's folders it could have;
    // one made since (or a runtime folder it was not given) may come first now.
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    for (const QString& folder : ExistingSocketFolders()) {
        socket.connectToServer(folder + QLatin1Char('/') + Leaf.arg(processId));
        if (socket.waitForConnected(std::max(1, connectTimeoutMs - int(clock.elapsed())))
            && PeerIsSameUser(socket.socketDescriptor())) {
            connected = true;
            break;
        }
        socket.abort();
        if (clock.elapsed() >= connectTimeoutMs)
            break;
    }
    if (!connected)
        return CloseAnswer::NotListening;
    socket.write(Request);
    socket.flush();
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    if (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (socket.canReadLine())
        return socket.readLine() == RefusedAnswer ? CloseAnswer::Refused : CloseAnswer::Closed;
    return CloseAnswer::Closed;  // it went away while being asked
}

}  // namespace platform
