#pragma once
// A save cut short, made for real through the journal's public interface:
// the journal of an in-place save of the whole file is written, the first
// block of the new content goes over the old one, and the journal is never
// finished, as when the program is killed there. The next open of the file
// puts it back (or, when it was rewritten meanwhile, leaves it and keeps
// its old content apart). The journals and the kept copies go into folders
// of the test's own.

#include "platform/files/SaveJournal.h"
#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace cut_short {

// Points $XDG_CACHE_HOME (the journals) and $XDG_DATA_HOME (the kept
// copies) into a temporary folder while it lives.
class JournalFolders {
public:
    JournalFolders()
    {
        environment_.Set("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
        environment_.Set("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    }
    JournalFolders(const JournalFolders&) = delete;
    JournalFolders& operator=(const JournalFolders&) = delete;

    // The copies of old contents kept so far.
    QStringList Kept() const
    {
        const QDir kept(dir_.filePath(QStringLiteral("data/Talvex/kept")));
        QStringList paths;
        for (const QString& name : kept.entryList(QDir::Files | QDir::Hidden))
            paths.append(kept.filePath(name));
        return paths;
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
    for (int line = 1; text.size() < 3 * platform::JournalBlockSize + 100; ++line)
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

// Writes `old` to path, then leaves it as a save of `next` (of the same
// length) killed after its first block: torn, with its journal behind.
inline bool LeaveTornSave(const QString& path, const QByteArray& old, const QByteArray& next)
{
    QFile file(path);
    if (old.size() != next.size() || old.size() < 3 * platform::JournalBlockSize || !file.open(QIODevice::WriteOnly)
        || file.write(old) != old.size() || !file.flush())
        return false;
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    {
        platform::SaveJournal journal;
        int error = 0;
        QString cause;
        const QByteArrayView pieces[] = {QByteArrayView(next)};
        ok = journal.begin(QFile::encodeName(path), fd, pieces, false, &error, &cause)
             && ::pwrite(fd, next.constData(), std::size_t(platform::JournalBlockSize), 0)
                    == ssize_t(platform::JournalBlockSize);
        // Not finished: the journal stays, as a killed save leaves it.
    }
    ::close(fd);
    return ok;
}

// Empty when the kept copies are as recovery should leave them after a torn
// save: when the file was rewritten since (`rewritten`), one copy holding
// `old`, named in `message`; otherwise none. Else what is wrong.
inline QString KeptCopyFault(const JournalFolders& folders, const QString& message, bool rewritten,
                             const QByteArray& old)
{
    const QStringList kept = folders.Kept();
    if (kept.size() != (rewritten ? 1 : 0))
        return QStringLiteral("%1 kept copies: %2").arg(kept.size()).arg(kept.join(QStringLiteral(", ")));
    if (rewritten && !message.contains(kept[0]))
        return QStringLiteral("the message does not name %1: %2").arg(kept[0], message);
    if (rewritten && Bytes(kept[0]) != old)
        return QStringLiteral("%1 does not hold the old content").arg(kept[0]);
    return QString();
}

// The same, and then another program wrote `theirs` over the torn file.
inline bool LeaveRewrittenAfterTornSave(const QString& path, const QByteArray& old, const QByteArray& next,
                                        const QByteArray& theirs)
{
    if (!LeaveTornSave(path, old, next))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, theirs.constData(), std::size_t(theirs.size())) == ssize_t(theirs.size());
    ::close(fd);
    return ok;
}

}  // namespace cut_short
