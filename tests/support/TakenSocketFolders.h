#pragma once
// The folders where the suite's programs put their sockets, as another user
// on the machine can leave them: while the object lives, $TMPDIR is a
// temporary folder open to all (as /tmp is), $XDG_RUNTIME_DIR is unset and
// $XDG_CACHE_HOME is a folder of the test's own. TakeTemporaryNames has
// another user make "talvex-UID" and "-1" to "-3" there first: the user
// nobody (through setpriv) where this test runs as root, else folders of
// ours open to others, which count as taken all the same.

#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

class TakenSocketFolders {
public:
    // A short path: a socket's address holds little over 100 bytes.
    TakenSocketFolders()
        : dir_(QDir::tempPath() + QStringLiteral("/talvex-t-XXXXXX"))
    {
        QDir().mkpath(dir_.filePath(QStringLiteral("tmp")));
        ::chmod(QFile::encodeName(TemporaryFolder()).constData(), 01777);
        // Open to the other user, who must reach the temporary folder.
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        environment_.Set("TMPDIR", QFile::encodeName(TemporaryFolder()));
        environment_.Unset("XDG_RUNTIME_DIR");
        environment_.Set("XDG_CACHE_HOME", QFile::encodeName(CacheHome()));
    }
    TakenSocketFolders(const TakenSocketFolders&) = delete;
    TakenSocketFolders& operator=(const TakenSocketFolders&) = delete;

    QString TemporaryFolder() const { return dir_.filePath(QStringLiteral("tmp")); }
    QString CacheHome() const { return dir_.filePath(QStringLiteral("cache")); }

    // The temporary folder's names the programs would take, in their order.
    QStringList TemporaryNames(int count = 4) const
    {
        QStringList names;
        const QString stem = TemporaryFolder() + QStringLiteral("/talvex-") + QString::number(::geteuid());
        for (int index = 0; index < count; ++index)
            names.append(index == 0 ? stem : stem + QLatin1Char('-') + QString::number(index));
        return names;
    }

    // Whether another user can be had (else the names are taken by folders
    // of ours open to others).
    static bool OtherUserCanRun()
    {
        static const bool can = ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
               && QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"),
                                                                QStringLiteral("--regid=65534"),
                                                                QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                                QStringLiteral("true")})
                      == 0;
        return can;
    }

    // Has the first count temporary names taken; false when they could not be.
    bool TakeTemporaryNames(int count = 4) const { return TakeFolders(TemporaryNames(count)); }

    // Has the other user make these folders (for itself alone).
    static bool TakeFolders(const QStringList& names)
    {
        if (names.isEmpty())
            return true;
        if (OtherUserCanRun()) {
            QStringList command{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0700")};
            if (QProcess::execute(QStringLiteral("setpriv"), command + names) != 0)
                return false;
        } else {
            for (const QString& name : names)
                if (::mkdir(QFile::encodeName(name).constData(), 0755) != 0
                    || ::chmod(QFile::encodeName(name).constData(), 0755) != 0)
                    return false;
        }
        return true;
    }

    // Leaves no folder at all to be had past the temporary names: a file
    // stands where the cache folder would be, and the temporary folder is
    // another user's (or open to all without the sticky bit), so that no
    // folder of a random name there counts either.
    void SpoilCacheFolder() const
    {
        QFile file(CacheHome());
        file.open(QIODevice::WriteOnly);
        const QByteArray temporary = QFile::encodeName(TemporaryFolder());
        if (!OtherUserCanRun() || ::chown(temporary.constData(), 65534, 65534) != 0)
            ::chmod(temporary.constData(), 0777);
    }

    // A home folder of exactly length bytes (of ours, or open to all as a
    // shared home is), in use instead of the cache folder above: $HOME set,
    // $XDG_CACHE_HOME unset.
    QString UseHome(int length, bool shared = false)
    {
        QString home = dir_.filePath(QStringLiteral("h"));
        home += QLatin1Char('/') + QString(std::max<qsizetype>(1, length - home.size() - 1), QLatin1Char('x'));
        QDir().mkpath(home);
        ::chmod(QFile::encodeName(QFileInfo(home).path()).constData(), 0755);
        ::chmod(QFile::encodeName(home).constData(), shared ? 01777 : 0755);
        environment_.Set("HOME", QFile::encodeName(home));
        environment_.Unset("XDG_CACHE_HOME");
        return home;
    }

    // The cache folder's socket folder of this machine under a home.
    static QString HomeCacheFolder(const QString& home)
    {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        return home + QStringLiteral("/.cache/Talvex/run-")
               + QString::fromLatin1(QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Sha256).toHex().left(8));
    }

    // Has the other user make a folder and those above it up to an
    // existing one (a shared home's cache folder, say).
    static bool TakeFolderWithParents(const QString& path)
    {
        QStringList missing;
        for (QString folder = path; !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
            missing.prepend(folder);
        return TakeFolders(missing);
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};
