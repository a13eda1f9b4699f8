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
#include <cerrno>
#include <cstring>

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

QByteArray lockName(const QString& key)
{
    return QFile::encodeName(key) + ".lock";
}

// Something of the user's own stands at the lock's name (a link, a folder,
// a pipe: the folder is the user's alone): it is no claim, and it goes so
// that the name can be one. A folder with files in it stays; why says so.
bool clearLockName(const OpenSocketFolder& folder, const QByteArray& name, QString* why)
{
    struct stat status {};
    if (::fstatat(folder.descriptor(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISREG(status.st_mode))
        return true;
    const bool folderThere = S_ISDIR(status.st_mode);
    if (::unlinkat(folder.descriptor(), name.constData(), folderThere ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT)
        return true;
    *why = folder.path() + QLatin1Char('/') + QFile::decodeName(name)
           + (folderThere ? QStringLiteral(" is a folder with files in it, where the instance's lock belongs")
                          : QStringLiteral(" stands where the instance's lock belongs and cannot be removed (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

// The claim is a lock on a file beside the socket rather than the socket
// itself: taking it is atomic, so two starts together cannot both win, and
// the system lets it go however the holder ends, so a crash leaves nothing
// that blocks the next start (its socket file is replaced). A lock of the
// open file, not of the process, so that two claims within one process
// exclude each other too. The holder removes the file when it lets go (so
// that program folders once used leave nothing behind); a lock taken on a
// file removed meanwhile is no claim, and the start tries the new file.
// -1 when one of ours holds it; -2 and why when the name cannot be had.
int takeLock(const OpenSocketFolder& folder, const QString& key, QString* why)
{
    const QByteArray name = lockName(key);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!clearLockName(folder, name, why))
            return -2;
        const int fd = ::openat(folder.descriptor(), name.constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EEXIST)
                continue;  // made meanwhile: cleared on the next round
            *why = folder.path() + QLatin1Char('/') + QFile::decodeName(name) + QStringLiteral(" cannot be opened (%1)")
                                                                                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return -2;
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            continue;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat named {};
        if (::fstatat(folder.descriptor(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    *why = folder.path() + QLatin1Char('/') + QFile::decodeName(name) + QStringLiteral(" keeps changing");
    return -2;
}

// Looks without taking it, so that checks never stand in a claim's way.
bool lockHeld(const OpenSocketFolder& folder, const QString& key)
{
    const int fd = ::openat(folder.descriptor(), lockName(key).constData(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fcntl(fd, F_OFD_GETLK, &lock) == 0
                      && lock.l_type != F_UNLCK;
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
    const std::vector<OpenSocketFolder> folders = OpenExistingSocketFolders();
    return std::any_of(folders.begin(), folders.end(),
                       [this](const OpenSocketFolder& folder) { return lockHeld(folder, key_); });
}

// Connects to the instance of this user that holds the claim, in whichever
// of the user's folders it took it.
bool SingleInstance::connectToRunning(QLocalSocket& socket, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    for (const OpenSocketFolder& folder : OpenExistingSocketFolders()) {
        const qint64 start = timer.elapsed();
        while (lockHeld(folder, key_)) {
            socket.connectToServer(folder.socketName(key_));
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
    error_.clear();
    // Another folder of the user's may hold it (the runtime folder was not
    // set for that start, say).
    if (anotherIsRunning())
        return false;
    QString why;
    OpenSocketFolder folder = PrivateSocketFolder(&why);
    if (!folder.isOpen()) {
        error_ = QStringLiteral("no folder of this user's alone can be had for it: ") + why;
        return false;
    }
    const int lock = takeLock(folder, key_, &error_);
    if (lock < 0)
        return false;  // one of ours started meanwhile, or error_ says why not
    // What is there is the socket of a holder that ended without removing it.
    folder.remove(key_);
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(folder.socketName(key_))) {
        error_ = folder.socketName(key_) + QStringLiteral(": ") + server->errorString();
        folder.remove(QFile::decodeName(lockName(key_)));
        ::close(lock);
        return false;
    }
    folder_ = std::move(folder);
    lock_ = lock;
    server_ = std::move(server);
    // Starts at the same moment may have found different folders (one made
    // a random one while the other made another): the claim in the first
    // folder of the list stands, and later ones give way to it.
    for (const OpenSocketFolder& earlier : OpenExistingSocketFolders()) {
        if (earlier.path() == folder_.path())
            break;
        if (lockHeld(earlier, key_)) {
            release();
            return false;
        }
    }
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
    if (server_) {
        server_.reset();
        folder_.remove(key_);
    }
    if (lock_ >= 0) {
        folder_.remove(QFile::decodeName(lockName(key_)));
        ::close(lock_);
    }
    lock_ = -1;
    folder_ = OpenSocketFolder();
}

bool SingleInstance::isClaimed() const { return server_ && server_->isListening(); }

}  // namespace platform
