#pragma once
// A save in place cut short, made for real through the save path: the file
// has a second name (a hard link), so it is written in place; both texts
// are kept, and the save is killed as it is about to write the file,
// leaving the record and both copies in the kept folder. The next open of the file only says so; the kept folder
// is one of the test's own.

#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptSave.h"
#include "support/KillAtCall.h"
#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <span>
#include <fcntl.h>
#include <unistd.h>

namespace cut_short {

// Points $XDG_DATA_HOME (the kept folder) and $XDG_CACHE_HOME (where earlier
// versions left their journals) into a temporary folder while it lives.
class KeptFolders {
public:
    KeptFolders()
    {
        environment_.Set("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
        environment_.Set("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        QDir(dir_.path()).mkpath(QStringLiteral("links"));
        current() = this;
    }
    ~KeptFolders()
    {
        if (current() == this)
            current() = nullptr;
    }
    KeptFolders(const KeptFolders&) = delete;
    KeptFolders& operator=(const KeptFolders&) = delete;

    // The files in the kept folder and the folders of its files (copies
    // and records; not the notes of their paths), sorted.
    QStringList Kept() const
    {
        const QString kept = dir_.filePath(QStringLiteral("data/Talvex/kept"));
        const QString notes = kept + QStringLiteral("/files/paths/");
        QStringList paths;
        QDirIterator files(kept, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (!file.startsWith(notes))
                paths.append(file);
        }
        paths.sort();
        return paths;
    }

    // A folder of the fixture's own, for the second names of files.
    QString Links() const { return dir_.filePath(QStringLiteral("links")); }

    // The one alive (a test has one at a time).
    static KeptFolders*& current()
    {
        static KeptFolders* folders = nullptr;
        return folders;
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};

// An NC program of three blocks and a bit whose every axis value is `value`:
// programs of values of the same length have the same length.
inline QByteArray Program(const char* value)
{
    QByteArray text;
    for (int line = 1; text.size() < 3 * 4096 + 100; ++line)
        text += "N" + QByteArray::number(line).rightJustified(4, '0') + " G01 X" + value + " Y" + value + " Z-" + value
                + " F250.\r\n";
    return text;
}

// What the file holds now.
inline QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes into the file as it is (its other names keep it).
inline bool Overwrite(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

// Gives the file a second name, so that a save writes it in place: in the
// fixture's folder when the KeptFolders lives and it is on the same file
// system, beside the file otherwise.
inline bool GiveSecondName(const QString& path)
{
    static int counter = 0;
    const QByteArray file = QFile::encodeName(path);
    if (KeptFolders* folders = KeptFolders::current()) {
        const QByteArray link = QFile::encodeName(folders->Links()) + "/" + QByteArray::number(++counter);
        if (::link(file.constData(), link.constData()) == 0)
            return true;
    }
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray beside = file.left(slash + 1) + ".second-name-" + QByteArray::number(++counter);
    return ::link(file.constData(), beside.constData()) == 0;
}

// The save (or with `append`, the append) of `next` into the file at path.
inline platform::WriteOutcome SaveOrAppend(const QString& path, const QByteArray& next, bool append)
{
    const QByteArrayView piece(next);
    return append ? platform::AppendToFile(path, std::span<const QByteArrayView>(&piece, 1))
                  : platform::WriteFileAtomically(path, next);
}

// Leaves a save of `next` into the file at path (which must have a second
// name) killed after `blocks` writes into the file (blocks of a megabyte;
// 0: as it was about to touch it, before it reserved room for the new
// text), both texts kept and recorded: the record and both copies stay in
// the kept folder. A kill from outside (KillAtCall.h), the save as users
// run it.
inline bool LeaveSaveKilled(const QString& path, const QByteArray& next, bool append = false, int blocks = 0)
{
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const auto intoFile = [file](pid_t child, const __ptrace_syscall_info& info) {
        return kill_at::OnFile(child, info.entry.args[0], file);
    };
    const kill_at::Run run = kill_at::KillAt([&] { return SaveOrAppend(path, next, append).ok ? 0 : 1; },
                                             {SYS_write, SYS_fallocate}, blocks + 1, intoFile);
    return run.killed;
}

// Writes `old` to path, then leaves a save of `next` through the save path
// killed before its first write into the file: the record and both copies
// in the kept folder, the file not the text being saved.
inline bool LeaveTornSave(const QString& path, const QByteArray& old, const QByteArray& next)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size() || !file.flush())
        return false;
    file.close();
    return GiveSecondName(path) && LeaveSaveKilled(path, next);
}

// The same, and then another program wrote `theirs` over the torn file (in place).
inline bool LeaveRewrittenAfterTornSave(const QString& path, const QByteArray& old, const QByteArray& next,
                                        const QByteArray& theirs)
{
    return LeaveTornSave(path, old, next) && Overwrite(path, theirs);
}

// Empty when the kept folder holds what a torn save leaves: its record and
// both copies, the one of the text before it holding `old`, both named in
// the `message` of the open that found them. Else what is wrong. (Whether
// the file was rewritten since changes nothing there.)
inline QString KeptCopyFault(const KeptFolders& folders, const QString& message, bool rewritten, const QByteArray& old)
{
    Q_UNUSED(rewritten);
    const QStringList kept = folders.Kept();
    if (kept.size() != 3)
        return QStringLiteral("%1 files kept: %2").arg(kept.size()).arg(kept.join(QStringLiteral(", ")));
    for (const QString& copy : kept) {
        if (copy.endsWith(QLatin1String(".record")))
            continue;
        if (!message.contains(copy))
            return QStringLiteral("the message does not name %1: %2").arg(copy, message);
        if (copy.endsWith(QLatin1String(".old")) && Bytes(copy) != old)
            return QStringLiteral("%1 does not hold the old content").arg(copy);
    }
    return QString();
}

}  // namespace cut_short
