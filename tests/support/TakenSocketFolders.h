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
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

    // Leaves the cache folder unusable too: a file stands where its folder would be.
    void SpoilCacheFolder() const
    {
        QFile file(CacheHome());
        file.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};
