#include "platform/desktop/SingleInstance.h"

#include "platform/desktop/SocketFolder.h"
#include "platform/forms/ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <algorithm>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The user's id is part of the key as well as of the folder it lies in, so
// that a folder shared by mistake still keeps users apart.
QString instanceKey(const QString& programName, const QString& programFolder)
{
    // The same folder reached through a link is the same program.
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(qulonglong(::getuid())));
    hash.addData(QByteArrayView("\n"));
    hash.addData(folder.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(programName.toUtf8());
    return QStringLiteral("talvex-instance-") + QString::fromLatin1(hash.result().toHex().left(32));
}

// Larger messages are refused, so that a stray writer cannot make us hold
// gigabytes.
constexpr quint32 MaxMessage = 1 << 20;

// The holder takes its lock a moment before it listens; a start that finds
// the lock taken waits this long at most for the socket to answer.
constexpr int ListenGraceMs = 500;

QByteArray lockPath(const QString& socketPath)
{
    return QFile::encodeName(socketPath) + ".lock";
}

// The claim is a lock on a file beside the socket rather than the socket
// itself: taking it is atomic, so two starts together cannot both win, and
// the system lets it go however the holder ends, so a crash leaves nothing
// that blocks the next start (its socket file is replaced). A lock of the
// open file, not of the process, so that two claims within one process
// exclude each other too. The holder removes the file when it lets go (so
// that program folders once used leave nothing behind); a lock taken on a
// file removed meanwhile is no claim, and the start tries the new file.
int takeLock(const QString& socketPath)
{
    const QByteArray path = lockPath(socketPath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(path.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

// Looks without taking it, so that checks never stand in a claim's way.
bool lockHeld(const QString& socketPath)
{
    const int fd = ::open(lockPath(socketPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace

bool PeerIsSameUser(qintptr socketDescriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return socketDescriptor >= 0
           && ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && size == sizeof peer && peer.uid == ::geteuid();
}

SingleInstance::SingleInstance(const QString& programName, const QString& programFolder,
                               QObject* parent)
    : QObject(parent),
      key_(instanceKey(programName.isEmpty() ? QCoreApplication::applicationName() : programName,
                       programFolder.isEmpty() ? ProgramFolder() : programFolder))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::anotherIsRunning() const
{
    if (isClaimed())
        return false;
    const QStringList folders = ExistingSocketFolders();
    return std::any_of(folders.begin(), folders.end(),
                       [this](const QString& folder) { return lockHeld(folder + QLatin1Char('/') + key_); });
}

// Connects to the instance of this user that holds the claim, in whichever
// of the user's folders it took it.
bool SingleInstance::connectToRunning(QLocalSocket& socket, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& folder : ExistingSocketFolders()) {
        const QString path = folder + QLatin1Char('/') + key_;
        const qint64 start = timer.elapsed();
        while (lockHeld(path)) {
            socket.connectToServer(path);
            // A listening socket connects without the other side's event
            // loop; a missing one fails at once.
            if (socket.waitForConnected(std::max(1, timeoutMs - int(timer.elapsed())))) {
                if (PeerIsSameUser(socket.socketDescriptor()))
                    return true;
                socket.abort();
                break;
            }
            socket.abort();
            if (timer.elapsed() >= timeoutMs)
                return false;
            if (timer.elapsed() - start >= ListenGraceMs)
                break;
            QThread::msleep(10);
        }
    }
    return false;
}

bool SingleInstance::claim()
{
    if (isClaimed())
        return true;
    // Another folder of the user's may hold it (the runtime folder was not
    // set for that start, say).
    if (anotherIsRunning())
        return false;
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + key_;
    const int lock = takeLock(path);
    if (lock < 0)
        return false;  // one of ours started meanwhile
    // What is there is the socket of a holder that ended without removing it.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(path)) {
        ::close(lock);
        return false;
    }
    lock_ = lock;
    server_ = std::move(server);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A check connects and goes; a sender writes its message's length
        // (4 bytes, high byte first) and the message, then waits for "OK".
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray head = socket->peek(4);
            if (head.size() < 4)
                return;
            const quint32 length = qFromBigEndian<quint32>(head.constData());
            if (length > MaxMessage) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(4 + length))
                return;
            socket->read(4);
            const QByteArray message = socket->read(length);
            socket->write("OK");
            socket->flush();
            socket->disconnectFromServer();
            // After the sender has its answer: what the message starts may
            // take a while (a message box, a long command).
            QMetaObject::invokeMethod(
                this, [this, message] { emit messageReceived(message); }, Qt::QueuedConnection);
        });
    }
}

bool SingleInstance::sendToRunning(const QByteArray& message, int timeoutMs) const
{
    if (isClaimed() || quint32(message.size()) > MaxMessage)
        return false;
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return std::max(1, timeoutMs - int(timer.elapsed())); };
    QLocalSocket socket;
    if (!connectToRunning(socket, left()))
        return false;
    char head[4];
    qToBigEndian<quint32>(quint32(message.size()), head);
    socket.write(head, 4);
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left()))
            return false;
    while (socket.bytesAvailable() < 2)
        if (timer.elapsed() >= timeoutMs || !socket.waitForReadyRead(left()))
            return false;
    return socket.read(2) == "OK";
}

void SingleInstance::release()
{
    // The socket, then the lock's file, go while the lock is held, so that
    // the next holder's are never removed.
    const QString path = server_ ? server_->fullServerName() : QString();
    server_.reset();
    if (lock_ >= 0) {
        if (!path.isEmpty())
            ::unlink(lockPath(path).constData());
        ::close(lock_);
    }
    lock_ = -1;
}

bool SingleInstance::isClaimed() const { return server_ && server_->isListening(); }

}  // namespace platform
