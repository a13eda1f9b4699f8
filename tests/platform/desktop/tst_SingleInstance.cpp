#include "platform/desktop/CloseRequest.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/SocketFolder.h"
#include "support/TakenSocketFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <array>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// The child process: holds the claim until it is killed or 60 s pass.
int runHolder(const QStringList& args)
{
    SingleInstance instance(args.value(2), args.value(3));
    if (!instance.claim())
        return 3;
    QObject::connect(&instance, &SingleInstance::messageReceived, [](const QByteArray& message) {
        QTextStream(stdout) << "got " << message.toHex() << Qt::endl;
    });
    QTextStream(stdout) << "claimed" << Qt::endl;
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// The child process: listens for close requests, runs a question of the
// given length for each (saying "asked") and refuses, until it is killed or
// 60 s pass.
int runListener(int questionMs)
{
    CloseRequestListener listener([questionMs] {
        QTextStream(stdout) << "asked" << Qt::endl;
        QEventLoop question;
        QTimer::singleShot(questionMs, &question, &QEventLoop::quit);
        question.exec();
        return false;
    });
    if (!listener.isListening())
        return 3;
    QTextStream(stdout) << "listening" << Qt::endl;
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// What another user on the machine can do, run as that user:
//   --can-run              ends at once (whether this user may run it)
//   --send PATH HEX        hands a message to the instance listening at
//                          PATH; prints its answer or "not taken"
//   --request PATH         asks the program listening at PATH to close;
//                          prints its answer or "not taken"
//   --squat abstract|file NAME...   listens at the names first, prints how
//                          many it holds, then everything it is sent
//   --jam NAME...          binds the abstract names, fills their queues and
//                          never accepts; prints how many it jams
int runOtherUser(const QStringList& args)
{
    QTextStream out(stdout);
    const QString mode = args.value(1);
    if (mode == QLatin1String("--can-run"))
        return 0;
    if (mode == QLatin1String("--jam")) {
        int jammed = 0;
        for (const QString& name : args.mid(2)) {
            const QByteArray bytes = name.toUtf8();
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, bytes.constData(), std::size_t(bytes.size()));
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(bytes.size()));
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::bind(server, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(server, 0) != 0) {
                ::close(server);
                continue;
            }
            for (int filled = 0; filled < 16; ++filled) {
                const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (::connect(client, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
                    ::close(client);
                    break;
                }
            }
            ++jammed;  // the descriptors stay open until the process is killed
        }
        out << "jammed " << jammed << Qt::endl;
        QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    if (mode == QLatin1String("--send") || mode == QLatin1String("--request")) {
        QLocalSocket socket;
        socket.connectToServer(args.value(2));
        QByteArray message = mode == QLatin1String("--send") ? QByteArray::fromHex(args.value(3).toLatin1())
                                                             : QByteArray("close\n");
        if (mode == QLatin1String("--send")) {
            char head[4];
            qToBigEndian<quint32>(quint32(message.size()), head);
            message.prepend(head, 4);
        }
        QByteArray answer;
        if (socket.waitForConnected(3000)) {
            socket.write(message);
            socket.waitForBytesWritten(3000);
            while (answer.size() < 2 && socket.waitForReadyRead(3000))
                answer += socket.readAll();
        }
        out << (answer.isEmpty() ? QByteArray("not taken") : answer.trimmed()) << Qt::endl;
        return 0;
    }
    std::vector<std::unique_ptr<QLocalServer>> servers;
    for (const QString& name : args.mid(3)) {
        auto server = std::make_unique<QLocalServer>();
        if (args.value(2) == QLatin1String("abstract"))
            server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        else if (QFileInfo(name).isAbsolute())
            QDir().mkpath(QFileInfo(name).path());
        if (!server->listen(name))
            continue;
        QLocalServer* listening = server.get();
        QObject::connect(listening, &QLocalServer::newConnection, listening, [listening] {
            while (QLocalSocket* socket = listening->nextPendingConnection())
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    QTextStream(stdout) << "got " << socket->readAll().toHex() << Qt::endl;
                    socket->write("OK\n");
                });
        });
        servers.push_back(std::move(server));
    }
    out << "holding " << servers.size() << Qt::endl;
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// Starts this program as another user (nobody), for the modes above.
class OtherUser {
public:
    OtherUser()
    {
        static const QString reason = check();
        reason_ = reason;
    }
    QString reason() const { return reason_; }
    void start(QProcess& process, const QStringList& args) const
    {
        const QStringList all = command(args);
        process.start(all.first(), all.mid(1));
    }
    // Waits for the process to end, letting this one's events run meanwhile.
    static QByteArray finished(QProcess& process)
    {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < 20000)
            QTest::qWait(10);
        return process.readAllStandardOutput().trimmed();
    }

private:
    static QString check()
    {
        QString reason;
        if (::geteuid() != 0)
            reason = QStringLiteral("only root can run a process as another user");
        else if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            reason = QStringLiteral("setpriv is not installed (package util-linux)");
        else if (QProcess::execute(QStringLiteral("setpriv"), command({QStringLiteral("--can-run")}).mid(1)) != 0)
            reason = QStringLiteral("this test cannot run as the user nobody here (setpriv refused, or the build "
                                     "folder is closed to that user)");
        return reason;
    }

    static QStringList command(const QStringList& args)
    {
        return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"), QCoreApplication::applicationFilePath()}
               + args;
    }
    QString reason_;
};

#define REQUIRE_OTHER_USER(other)                    \
    do {                                             \
        if (!(other).reason().isEmpty())             \
            QSKIP(qPrintable((other).reason()));     \
    } while (false)

// The first line a started process prints.
QByteArray firstLine(QProcess& process)
{
    if (!process.waitForStarted(30000))
        return QByteArray();
    while (!process.canReadLine())
        if (!process.waitForReadyRead(30000))
            return QByteArray();
    return process.readLine().trimmed();
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString folder(const char* name) const
    {
        const QString path = dir_.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void secondCheckForTheSameFolderSaysRunning()
    {
        SingleInstance first("Pelmar", folder("a"));
        QVERIFY(!first.anotherIsRunning());
        QVERIFY(first.claim());
        QVERIFY(first.isClaimed());
        QVERIFY(!first.anotherIsRunning());  // it is the running one itself

        SingleInstance second("Pelmar", folder("a") + "/./");
        QVERIFY(second.anotherIsRunning());
        QVERIFY(!second.claim());

        QVERIFY(!SingleInstance("Pelmar", folder("b")).anotherIsRunning());
        QVERIFY(!SingleInstance("Brevlin", folder("a")).anotherIsRunning());

        first.release();
        QVERIFY(!second.anotherIsRunning());
        QVERIFY(second.claim());
    }

    void anotherProcessIsSeenUntilItEnds()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", "Pelmar", folder("c")});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("claimed"));

        SingleInstance here("Pelmar", folder("c"));
        QVERIFY(here.anotherIsRunning());
        QVERIFY(!here.claim());
        QVERIFY(!SingleInstance("Pelmar", folder("d")).anotherIsRunning());

        // A crashed instance leaves nothing behind that blocks the next start.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(!here.anotherIsRunning());
        QVERIFY(here.claim());
    }

    void messagesReachTheRunningInstanceOnce()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", "Pelmar", folder("f")});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("claimed"));

        SingleInstance later("Pelmar", folder("f"));
        const QByteArray message("/f\0/tmp/a b.nc\n\xff", 17);
        QVERIFY(later.sendToRunning(message));
        QVERIFY(later.sendToRunning(QByteArray()));
        // A check in between is no message.
        QVERIFY(later.anotherIsRunning());
        QVERIFY(later.sendToRunning("second"));
        QByteArray lines;
        while (lines.count('\n') < 3 && holder.waitForReadyRead(10000))
            lines += holder.readAll();
        QCOMPARE(lines, "got " + message.toHex() + "\ngot \ngot " + QByteArray("second").toHex() + "\n");

        // None runs: nothing to send to, and no wait.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(!later.sendToRunning("x"));
        // The claim holder does not send to itself.
        QVERIFY(later.claim());
        QVERIFY(!later.sendToRunning("x", 200));
    }

    // Nothing beside the program; and a claim let go leaves nothing in the
    // user's folder, where every program folder ever used would add a file.
    void nothingIsLeftBehind()
    {
        const TakenSocketFolders folders;
        const QString programFolder = folder("e");
        SingleInstance check("Pelmar", programFolder);
        QVERIFY(!check.anotherIsRunning());
        QVERIFY(QDir(programFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        const QDir socketFolder(folders.TemporaryNames(1).first());
        for (int round = 0; round < 2; ++round) {
            SingleInstance running("Pelmar", programFolder);
            QVERIFY(running.claim());
            QVERIFY(check.anotherIsRunning());
            QVERIFY(!socketFolder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        }
        QVERIFY(!check.anotherIsRunning());
        QCOMPARE(socketFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(QDir(programFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // Any local user could reach the running Pelmar under a name computed
    // from the user id and the program folder, and make it open a file,
    // remove its spaces and number its blocks.
    void messageOfAnotherUserIsNotTaken()
    {
        const OtherUser other;
        REQUIRE_OTHER_USER(other);
        const TakenSocketFolders folders;
        SingleInstance running("Pelmar", folder("g"));
        QVERIFY(running.claim());
        const QString socket = folders.TemporaryNames(1).first() + QLatin1Char('/') + running.key();
        QVERIFY(QFileInfo::exists(socket));
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QProcess sender;
        other.start(sender, {"--send", socket, QByteArray("/f\0/tmp/PART.NC\0/rs\0/n").toHex()});
        QCOMPARE(OtherUser::finished(sender), QByteArray("not taken"));
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 0);
    }

    // Another user bound the instance's names first and never accepted:
    // a start waited seconds per name, and every later start failed to hand
    // its file over although the running instance listened on a later name.
    // Now the names lie in a folder of the user's alone, found past folders
    // another user made first; the start and the hand-over work at once.
    void jamOfAnotherUserNeitherDelaysNorStopsTheHandOver_data()
    {
        QTest::addColumn<bool>("jam");           // the names in the shared namespace, bound and jammed
        QTest::addColumn<int>("temporaryTaken");  // of the temporary folder's four names
        QTest::addColumn<QString>("runtime");     // $XDG_RUNTIME_DIR: unset, "ours" or "theirs"
        QTest::addColumn<QString>("where");       // the folder the socket is in: "runtime", "temporary N", "cache"
        QTest::newRow("the names jammed, the usual folder taken") << true << 1 << "" << "temporary 1";
        QTest::newRow("every temporary folder and the runtime folder taken") << true << 4 << "theirs" << "cache";
        QTest::newRow("our runtime folder") << false << 4 << "ours" << "runtime";
    }
    void jamOfAnotherUserNeitherDelaysNorStopsTheHandOver()
    {
        QFETCH(bool, jam);
        QFETCH(int, temporaryTaken);
        QFETCH(QString, runtime);
        QFETCH(QString, where);
        const OtherUser other;
        REQUIRE_OTHER_USER(other);
        const TakenSocketFolders folders;
        QVERIFY(folders.TakeTemporaryNames(temporaryTaken));
        const QString runtimeFolder = folders.TemporaryFolder() + QStringLiteral("/runtime");
        if (runtime == QLatin1String("theirs"))
            QVERIFY(TakenSocketFolders::TakeFolders({runtimeFolder}));
        else if (runtime == QLatin1String("ours"))
            QCOMPARE(::mkdir(QFile::encodeName(runtimeFolder).constData(), 0700), 0);
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));

        const QString programFolder = folder(QTest::currentDataTag());
        const QString key = SingleInstance("Pelmar", programFolder).key();
        QProcess jammer;
        const auto stop = qScopeGuard([&jammer] {
            jammer.kill();
            jammer.waitForFinished(30000);
        });
        if (jam) {
            other.start(jammer, {"--jam", key, key + "-1", key + "-2", key + "-3"});
            QCOMPARE(firstLine(jammer), QByteArray("jammed 4"));
        }

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", "Pelmar", programFolder});
        QCOMPARE(firstLine(holder), QByteArray("claimed"));
        const auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished(30000);
        });
        const QString socketFolder = SocketFolder();
        if (where == QLatin1String("runtime"))
            QCOMPARE(socketFolder, runtimeFolder);
        else if (where == QLatin1String("cache"))
            QVERIFY2(socketFolder.startsWith(folders.CacheHome() + QStringLiteral("/Talvex/run-")), qPrintable(socketFolder));
        else
            QCOMPARE(socketFolder, folders.TemporaryNames().at(where.back().digitValue()));
        QVERIFY(QFileInfo::exists(socketFolder + QLatin1Char('/') + key));

        // A check does not wait; a hand-over has well under the usual time.
        SingleInstance start("Pelmar", programFolder);
        QVERIFY(start.anotherIsRunning());
        QVERIFY(!start.claim());
        QVERIFY(start.sendToRunning("/f PART.NC", 2000));
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), "got " + QByteArray("/f PART.NC").toHex());
    }

    // With no folder of the user's alone to be had, a start runs on its own
    // rather than hand its work to anyone, and does not wait.
    void noPrivateFolderLeavesTheStartUnclaimed()
    {
        const TakenSocketFolders folders;
        QVERIFY(folders.TakeTemporaryNames());
        folders.SpoilCacheFolder();
        QString why;
        QCOMPARE(SocketFolder(&why), QString());
        for (const QString& name : folders.TemporaryNames())
            QVERIFY2(why.contains(name + QLatin1Char(' ')), qPrintable(why));
        QVERIFY2(why.contains(QLatin1String("/cache/Talvex/run-")), qPrintable(why));
        QCOMPARE(ExistingSocketFolders(), QStringList());

        SingleInstance start("Pelmar", folder("n"));
        QVERIFY(!start.claim());
        QVERIFY(!start.anotherIsRunning());
        QVERIFY(!start.sendToRunning("/f PART.NC", 2000));
        // What the program tells its user.
        QVERIFY2(start.errorString().contains(folders.TemporaryNames().first() + QLatin1Char(' ')),
                 qPrintable(start.errorString()));
    }

    // A home of more than 30 bytes made the cache folder too long a path
    // for a socket's address: with the temporary folder's names taken by
    // another user, Pelmar started without a hand-over channel, silently,
    // and every later start opened a second Pelmar. With a shared home
    // where that user made the cache folder first, the same. Now the long
    // folder's sockets are reached through the open folder, and past every
    // name another user can foresee lies one of a random name. Where that
    // user made ~/.cache in a shared home (open to all, or a link to a
    // folder of theirs), the socket folder was made in it, and once they
    // moved ~/.cache/Talvex away every later start opened a second Pelmar:
    // now every folder from the home down is checked, as the kept folder's.
    void longHomeStillHandsOver_data()
    {
        QTest::addColumn<int>("homeLength");
        QTest::addColumn<QString>("cache");  // in a shared home, what the other user made at ~/.cache
        QTest::newRow("31 bytes") << 31 << "";
        QTest::newRow("60 bytes") << 60 << "";
        QTest::newRow("31 bytes, shared, the cache folder taken") << 31 << "the socket folder";
        QTest::newRow("60 bytes, shared, the cache folder taken") << 60 << "the socket folder";
        QTest::newRow("31 bytes, shared, ~/.cache theirs, open to all, then moved") << 31 << "open to all";
        QTest::newRow("86 bytes, shared, ~/.cache theirs, open to all, then moved") << 86 << "open to all";
        QTest::newRow("31 bytes, shared, ~/.cache a link of theirs, then moved") << 31 << "a link";
        QTest::newRow("86 bytes, shared, ~/.cache a link of theirs, then moved") << 86 << "a link";
    }
    void longHomeStillHandsOver()
    {
        QFETCH(int, homeLength);
        QFETCH(QString, cache);
        const OtherUser other;
        REQUIRE_OTHER_USER(other);
        TakenSocketFolders folders;
        QVERIFY(folders.TakeTemporaryNames());
        const bool cacheTaken = !cache.isEmpty();
        const QString home = folders.UseHome(homeLength, cacheTaken);
        QCOMPARE(QFile::encodeName(home).size(), homeLength);
        const QString cacheFolder = TakenSocketFolders::HomeCacheFolder(home);
        const QString dotCache = home + QStringLiteral("/.cache");
        const auto asOther = [](const QStringList& command) {
            return QProcess::execute(QStringLiteral("setpriv"),
                                     QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                 QStringLiteral("--clear-groups"), QStringLiteral("--")}
                                         + command);
        };
        if (cache == QLatin1String("the socket folder")) {
            QVERIFY(TakenSocketFolders::TakeFolderWithParents(cacheFolder));
        } else if (cache == QLatin1String("open to all")) {
            QCOMPARE(asOther({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), dotCache}), 0);
        } else if (cache == QLatin1String("a link")) {
            const QString theirs = home + QStringLiteral("/theirs");
            QCOMPARE(asOther({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"), theirs}), 0);
            QCOMPARE(asOther({QStringLiteral("ln"), QStringLiteral("-s"), theirs, dotCache}), 0);
        }

        const QString programFolder = folder("long home");
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", "Pelmar", programFolder});
        const auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished(30000);
        });
        QCOMPARE(firstLine(holder), QByteArray("claimed"));
        const QString socketFolder = SocketFolder();
        if (cacheTaken)
            QVERIFY2(socketFolder.startsWith(folders.TemporaryNames().first() + QLatin1Char('-'))
                         && !folders.TemporaryNames().contains(socketFolder),
                     qPrintable(socketFolder));
        else
            QCOMPARE(socketFolder, cacheFolder);
        QFileInfo made(socketFolder);
        QCOMPARE(made.ownerId(), ::geteuid());
        QCOMPARE(made.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                        | QFile::WriteUser | QFile::ExeUser),
                 QFile::Permissions());
        // The other user moves what it may move on the way.
        if (cacheTaken && QFileInfo::exists(dotCache + QStringLiteral("/Talvex")))
            asOther({QStringLiteral("mv"), dotCache + QStringLiteral("/Talvex"), dotCache + QStringLiteral("/moved")});

        // The later start finds the first and hands its file over.
        SingleInstance start("Pelmar", programFolder);
        QVERIFY(start.anotherIsRunning());
        QVERIFY(!start.claim());
        QVERIFY(start.sendToRunning("/f B.nc", 2000));
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), "got " + QByteArray("/f B.nc").toHex());

        // Brevlin's close requests take the same way.
        int asked = 0;
        CloseRequestListener listener([&asked] {
            ++asked;
            return false;
        });
        QVERIFY2(listener.isListening(), qPrintable(listener.errorString()));
        QCOMPARE(RequestClose(QCoreApplication::applicationPid(), 2000), CloseAnswer::Refused);
        QCOMPARE(asked, 1);
    }

    // A program that listens for close requests but hangs (stopped here)
    // kept the asker waiting with no end; one that runs its questions for
    // longer than that bound must still be waited for.
    void closeRequestIsBoundedBySilence()
    {
        const TakenSocketFolders folders;
        QProcess stopped;
        stopped.start(QCoreApplication::applicationFilePath(), {"--listen", "0"});
        const auto stop = qScopeGuard([&stopped] {
            ::kill(pid_t(stopped.processId()), SIGCONT);
            stopped.kill();
            stopped.waitForFinished(30000);
        });
        QCOMPARE(firstLine(stopped), QByteArray("listening"));
        QCOMPARE(RequestClose(stopped.processId(), 1000), CloseAnswer::Refused);
        QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RequestClose(stopped.processId(), 1000), CloseAnswer::Silent);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));

        // A question open for well over the bound: the program says it is at it.
        QProcess asking;
        asking.start(QCoreApplication::applicationFilePath(), {"--listen", "3500"});
        const auto stopAsking = qScopeGuard([&asking] {
            asking.kill();
            asking.waitForFinished(30000);
        });
        QCOMPARE(firstLine(asking), QByteArray("listening"));
        QCOMPARE(RequestClose(asking.processId(), 1500), CloseAnswer::Refused);
    }

    // A program stopped when asked to close: its asker gave up on it, and
    // once the program ran again it carried the request out all the same
    // (closed, or asked about its changes), though its user had chosen to
    // keep it. A request that still stands when a slow program comes to it
    // is carried out.
    void closeRequestGivenUpIsNotCarriedOut()
    {
        const TakenSocketFolders folders;
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {"--listen", "0"});
        const auto stop = qScopeGuard([&program] {
            ::kill(pid_t(program.processId()), SIGCONT);
            program.kill();
            program.waitForFinished(30000);
        });
        QCOMPARE(firstLine(program), QByteArray("listening"));
        const auto pid = pid_t(program.processId());

        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QCOMPARE(RequestClose(pid, 500), CloseAnswer::Silent);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        // The next request, which stands, comes to the program after the
        // given-up one: that one was dropped, this one is carried out.
        QCOMPARE(RequestClose(pid, 30000), CloseAnswer::Refused);
        QCOMPARE(firstLine(program), QByteArray("asked"));

        // Stopped again, and running on before the asker's patience ends.
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTimer::singleShot(200, [pid] { ::kill(pid, SIGCONT); });
        QCOMPARE(RequestClose(pid, 30000), CloseAnswer::Refused);
        QCOMPARE(firstLine(program), QByteArray("asked"));

        program.kill();
        program.waitForFinished(30000);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // The handle of a started program reaches that process only: stopped it
    // runs, ended it takes no signal (whatever process has its number now).
    void programHandleReachesItsOwnProcess()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(child.waitForStarted(30000));
        const ProgramHandle handle(child.processId());
        QVERIFY(handle.isOpen());
        QVERIFY(handle.isRunning());
        QVERIFY(handle.signal(SIGSTOP));
        QTRY_COMPARE(child.state(), QProcess::Running);
        QVERIFY(handle.isRunning());
        QVERIFY(handle.signal(SIGTERM));
        QVERIFY(handle.signal(SIGCONT));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(!handle.isRunning());
        QVERIFY(!handle.signal(0));
        QVERIFY(!ProgramHandle(0).isOpen());
    }

    // A link or folder of the user's own at the lock's name: the start ran
    // unclaimed, silently, and every later start opened another window.
    // It takes the name over, or says why it cannot.
    void somethingAtTheLocksNameIsTakenOverOrTold_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("claims");
        QTest::newRow("a link to nowhere") << "dangling link" << true;
        QTest::newRow("a link to a file") << "link" << true;
        QTest::newRow("an empty folder") << "folder" << true;
        QTest::newRow("a pipe") << "fifo" << true;
        QTest::newRow("a folder with a file in it") << "full folder" << false;
    }
    void somethingAtTheLocksNameIsTakenOverOrTold()
    {
        QFETCH(QString, what);
        QFETCH(bool, claims);
        const TakenSocketFolders folders;
        const QString programFolder = folder("lock name");
        const QString key = SingleInstance("Pelmar", programFolder).key();
        const QString socketFolder = SocketFolder();
        QVERIFY(!socketFolder.isEmpty());
        const QString lock = socketFolder + QLatin1Char('/') + key + QStringLiteral(".lock");
        const QString target = dir_.filePath(QStringLiteral("target"));
        QFile(target).open(QIODevice::WriteOnly);
        if (what == QLatin1String("dangling link"))
            QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), lock));
        else if (what == QLatin1String("link"))
            QVERIFY(QFile::link(target, lock));
        else if (what == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(lock));
        if (what == QLatin1String("full folder"))
            QVERIFY(QFile(lock + QStringLiteral("/kept")).open(QIODevice::WriteOnly));

        SingleInstance running("Pelmar", programFolder);
        QCOMPARE(running.claim(), claims);
        QVERIFY(QFileInfo::exists(target));  // what a link points to stays
        if (claims) {
            QCOMPARE(running.errorString(), QString());
            SingleInstance later("Pelmar", programFolder);
            QVERIFY(later.anotherIsRunning());
            QVERIFY(!later.claim());
        } else {
            QVERIFY2(running.errorString().contains(lock + QStringLiteral(" is a folder with files in it")),
                     qPrintable(running.errorString()));
            QVERIFY(QFileInfo::exists(lock + QStringLiteral("/kept")));
        }
    }

    // Starts at the same moment: exactly one holds the claim.
    void startsTogetherClaimOnce()
    {
        const TakenSocketFolders folders;
        std::array<QProcess, 4> starts;
        for (QProcess& start : starts)
            start.start(QCoreApplication::applicationFilePath(), {"--hold", "Pelmar", folder("t")});
        const auto stop = qScopeGuard([&starts] {
            for (QProcess& start : starts) {
                start.kill();
                start.waitForFinished(30000);
            }
        });
        int claimed = 0;
        int refused = 0;
        for (QProcess& start : starts) {
            if (firstLine(start) == "claimed")
                ++claimed;
            else if ((start.waitForFinished(30000) || start.state() == QProcess::NotRunning) && start.exitCode() == 3)
                ++refused;
        }
        QCOMPARE(claimed, 1);
        QCOMPARE(refused, 3);
    }

    // Brevlin listened for close requests at a socket in the shared
    // temporary folder, named by user and process id: another user could
    // take the name first, and Pelmar's request went to that user. Another
    // user making every folder name first left it without requests, silently.
    void closeRequestsStayWithinTheUser_data()
    {
        QTest::addColumn<int>("temporaryTaken");  // -1: the socket's name is squatted
        QTest::addColumn<bool>("cacheSpoilt");
        QTest::newRow("the socket's name") << -1 << false;
        QTest::newRow("the user's folder") << 1 << false;
        QTest::newRow("every temporary folder") << 4 << false;
        QTest::newRow("no folder at all") << 4 << true;
    }
    void closeRequestsStayWithinTheUser()
    {
        QFETCH(int, temporaryTaken);
        QFETCH(bool, cacheSpoilt);
        const OtherUser other;
        REQUIRE_OTHER_USER(other);
        const TakenSocketFolders folders;
        const qint64 self = QCoreApplication::applicationPid();
        const QString socketName = QStringLiteral("/talvex-close-%1").arg(self);
        QProcess squatter;
        const auto stop = qScopeGuard([&squatter] {
            squatter.kill();
            squatter.waitForFinished(30000);
        });
        if (temporaryTaken < 0) {
            // It cannot even get into the user's folder.
            other.start(squatter, {"--squat", "file", CloseRequestName(self)});
            QCOMPARE(firstLine(squatter), QByteArray("holding 0"));
        } else {
            QVERIFY(folders.TakeTemporaryNames(temporaryTaken));
            if (cacheSpoilt)
                folders.SpoilCacheFolder();
            // What it can listen at in the folders it made.
            QStringList names;
            for (const QString& taken : folders.TemporaryNames(temporaryTaken))
                names.append(taken + socketName);
            other.start(squatter, QStringList{"--squat", "file"} + names);
            QCOMPARE(firstLine(squatter), "holding " + QByteArray::number(temporaryTaken));
        }

        // No program of ours listens yet: the request goes nowhere.
        QCOMPARE(RequestClose(self, 1000), CloseAnswer::NotListening);
        // The program listens all the same, and hears only its own user.
        int asked = 0;
        CloseRequestListener listener([&asked] {
            ++asked;
            return false;
        });
        if (cacheSpoilt) {
            // It says why: each folder it tried.
            QVERIFY(!listener.isListening());
            for (const QString& taken : folders.TemporaryNames())
                QVERIFY2(listener.errorString().contains(taken + QStringLiteral(" belongs to another user"))
                             || listener.errorString().contains(taken + QStringLiteral(" is open to other users")),
                         qPrintable(listener.errorString()));
            QCOMPARE(RequestClose(self, 1000), CloseAnswer::NotListening);
        } else {
            QVERIFY(listener.isListening());
            QCOMPARE(listener.errorString(), QString());
            QVERIFY(QFileInfo::exists(SocketFolder() + socketName));
            QProcess requester;
            other.start(requester, {"--request", SocketFolder() + socketName});
            QCOMPARE(OtherUser::finished(requester), QByteArray("not taken"));
            QCOMPARE(asked, 0);
            QCOMPARE(RequestClose(self, 1000), CloseAnswer::Refused);
            QCOMPARE(asked, 1);
        }
        squatter.kill();
        squatter.waitForFinished(30000);
        QCOMPARE(squatter.readAllStandardOutput(), QByteArray());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QStringLiteral("--hold"))
        return runHolder(app.arguments());
    if (app.arguments().value(1) == QStringLiteral("--listen"))
        return runListener(app.arguments().value(2).toInt());
    if (QStringList{"--can-run", "--send", "--request", "--squat", "--jam"}.contains(app.arguments().value(1)))
        return runOtherUser(app.arguments());
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
