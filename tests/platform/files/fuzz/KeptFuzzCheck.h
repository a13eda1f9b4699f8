#pragma once
// What an open may do with the kept texts of a save in place, whatever
// happened to the file, the record or the copies after the save was cut
// short: never change the file; never lose a whole text that existed (the
// text before the save, the one being saved once the file was touched,
// another program's); hand back a kept text only when it is that text.
// The input gives the old text, the new one (or the appended bytes), the
// system call at which the save was killed, and what happened afterwards; or raw
// bytes to stand as a record (as they are, or with a right check line
// added, so that the fields are read), under either form of name, with or
// without a stray record temporary (.partial) nobody holds beside it. Shared by the fuzz target and the
// replay of its seeds in the tests. Each input works in a scratch folder
// of its own, removed before it returns.

#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/KeptSave.h"
#include "support/FuzzScratchFolder.h"
#include "support/KillAtCall.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace keptfuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "kept save: %s\n", what);
        std::abort();
    }
}

// The input a field at a time; past its end every field is 0.
class Input {
public:
    Input(const char* data, size_t size) : data_(data), size_(size) {}
    unsigned byte() { return at_ < size_ ? static_cast<unsigned char>(data_[at_++]) : 0u; }
    unsigned word()
    {
        const unsigned low = byte();
        return low | byte() << 8;
    }
    QByteArray rest() const { return at_ < size_ ? QByteArray(data_ + at_, qsizetype(size_ - at_)) : QByteArray(); }

private:
    const char* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr unsigned MaxLength = 3 * 4096 + 300;

// Program-like bytes from a small generator.
inline QByteArray Content(qsizetype length, unsigned seed)
{
    static constexpr char Alphabet[] = "NGXYZM0123456789 .-\r\n";
    QByteArray bytes(length, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = Alphabet[(state >> 16) % (sizeof Alphabet - 1)];
    }
    return bytes;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes, int flags = O_TRUNC)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The files in the folder and its folders (the kept folder's files lie in folders of their files).
inline QStringList FilesIn(const QString& folder)
{
    QStringList paths;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    return paths;
}

inline QString Ending(const QString& folder, const char* suffix)
{
    for (const QString& path : FilesIn(folder))
        if (path.endsWith(QLatin1String(suffix)))
            return path;
    return QString();
}

inline bool HeldBy(const QByteArray& wanted, const QStringList& files)
{
    for (const QString& file : files)
        if (ReadBytes(file) == wanted)
            return true;
    return false;
}

// Damages a kept file as the input says: a byte changed, cut short, or removed.
inline void Damage(const QString& path, unsigned how, unsigned where)
{
    if (path.isEmpty())
        return;
    QByteArray bytes = ReadBytes(path);
    if (how % 3 == 2 || bytes.isEmpty()) {
        QFile::remove(path);
        return;
    }
    const qsizetype at = qsizetype(where) % bytes.size();
    if (how % 3 == 0)
        bytes[at] = char(bytes[at] ^ (1 + where % 255));
    else
        bytes.truncate(at);
    WriteBytes(path, bytes);
}

// The open, the calls a program makes on what it found, and the rule.
inline void LookAndCheck(const QString& path, const QByteArray& old, const QByteArray& whole)
{
    const QByteArray before = ReadBytes(path);
    const platform::RecoveryOutcome found = platform::LookForKeptSaveUnreported(path);
    Require(ReadBytes(path) == before, "the open changed the file");
    platform::KeptTrouble error;
    if (const auto kept = platform::ReadKeptText(found, platform::KeptText::Before, &error))
        Require(*kept == old, "a kept text handed back that is not the text before the save");
    if (const auto kept = platform::ReadKeptText(found, platform::KeptText::BeingSaved, &error))
        Require(*kept == whole, "a kept text handed back that is not the text being saved");
    if (found.kind != platform::RecoveryOutcome::Kind::Nothing) {
        platform::LeaveKeptSave(found, &error);
        platform::LookForKeptSaveUnreported(path);
        Require(ReadBytes(path) == before, "an open after the choice changed the file");
    }
}

inline void CheckCutShort(Input& input, bool append, const QString& folder)
{
    const QString path = folder + QStringLiteral("/files/O1000.NC");
    const QString link = folder + QStringLiteral("/links/O1000.NC");
    const QString kept = folder + QStringLiteral("/data/Talvex/kept");
    const QByteArray old = Content(input.word() % MaxLength, input.byte());
    const QByteArray next = Content(input.word() % MaxLength, input.byte() + 256);
    const QByteArray whole = append ? old + next : next;
    const int step = int(input.byte());
    const unsigned event = input.byte();
    const unsigned how = input.byte();
    const unsigned where = input.word();
    const QByteArray theirs = Content(input.word() % MaxLength, input.byte() + 512);
    Require(WriteBytes(path, old) && ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0,
            "setting up the file");
    // Killed from outside on entering one of its calls (past the last: not killed).
    struct stat file {};
    Require(::stat(QFile::encodeName(path).constData(), &file) == 0, "the file");
    const kill_at::Run run = kill_at::KillAt(
        [&] {
            const QByteArrayView piece(next);
            return (append ? platform::AppendToFile(path, std::span<const QByteArrayView>(&piece, 1))
                           : platform::WriteFileAtomically(path, next))
                           .ok
                       ? 0
                       : 1;
        },
        kill_at::SaveCalls(), step + 1, {}, {}, &file);
    Require(run.killed || run.status == 0, "a save failed without a kill");
    const bool touched = run.writes > 0;
    // A save whose write was whole: what happens to the file next is
    // another program's doing, as after any save.
    const bool savedWhole = ReadBytes(path) == whole;

    bool overwritten = true;
    bool oldHarmed = false;
    bool newHarmed = false;
    switch (event % 12) {
    case 0:
        overwritten = false;
        break;
    case 1:
        WriteBytes(path, whole);
        break;
    case 2:
        WriteBytes(path, old);
        break;
    case 3:
        WriteBytes(path, theirs);
        break;
    case 4:
        Require(::truncate(QFile::encodeName(path).constData(), qint64(where) % (ReadBytes(path).size() + 1)) == 0, "truncate");
        break;
    case 5:
        WriteBytes(path, theirs, O_APPEND);
        break;
    case 6:
        // Another file at its name; the saved one lives on under its link.
        WriteBytes(path + QStringLiteral(".new"), theirs);
        Require(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()) == 0, "rename");
        break;
    case 7:
    case 8:
        Damage(Ending(kept, ".record"), how, where);
        overwritten = event % 12 == 8;
        if (overwritten)
            WriteBytes(path, theirs);
        break;
    case 9:
        Damage(Ending(kept, ".old"), how, where);
        oldHarmed = true;
        overwritten = false;
        break;
    case 10:
        Damage(Ending(kept, ".new"), how, where);
        newHarmed = true;
        overwritten = false;
        break;
    default:
        // The file opened through its other name.
        overwritten = false;
        LookAndCheck(link, old, whole);
        break;
    }
    const bool theirsThere = event % 12 == 3 || event % 12 == 6 || event % 12 == 8;
    LookAndCheck(path, old, whole);
    const QStringList holders = QStringList{path, link} + FilesIn(kept);
    const bool finished = ReadBytes(link) == whole;
    if (theirsThere && event % 12 != 5)
        Require(HeldBy(theirs, holders), "another program's text is lost");
    if (touched && !newHarmed && !savedWhole)
        Require(HeldBy(whole, holders), "the text being saved is lost");
    if ((touched || !overwritten) && !oldHarmed && !finished && !savedWhole)
        Require(HeldBy(old, holders), "the text before the save is lost");
}

// Where a raw record is put: named as the earlier versions named them, in
// the kept folder itself (the first form, the second), or as saves name
// them now, in the folder of the file's own.
enum class RecordPlace { FirstForm, SecondForm, FileFolder };

inline void CheckRawRecord(const QByteArray& raw, bool addCheck, RecordPlace place, bool strayPartial, const QString& folder)
{
    const QString path = folder + QStringLiteral("/files/O1000.NC");
    const QByteArray old = Content(700, 1);
    Require(WriteBytes(path, old), "setting up the file");
    QByteArray bytes = raw;
    if (addCheck)
        bytes += "check " + QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex() + '\n';
    if (const auto record = platform::KeptRecord::Parse(bytes)) {
        const QByteArray again = record->Format();
        const auto reread = platform::KeptRecord::Parse(again);
        Require(reread && reread->Format() == again, "a record does not read back as written");
    }
    // Where an open of the file looks: named for its inode (the first form
    // of name), or for its inode and birth time (the second).
    struct statx status {};
    Require(::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &status) == 0, "statx");
    const QString kept = folder + QStringLiteral("/data/Talvex/kept");
    Require(QDir().mkpath(kept) && ::chmod(QFile::encodeName(kept).constData(), 0700) == 0, "the kept folder");
    QString identity = QStringLiteral("%1").arg(quint64(status.stx_ino), 0, 16);
    QString where = kept;
    if (place == RecordPlace::FileFolder) {
        where = kept + QStringLiteral("/files/i") + identity;
        Require(QDir().mkpath(where) && ::chmod(QFile::encodeName(kept + QStringLiteral("/files")).constData(), 0700) == 0
                    && ::chmod(QFile::encodeName(where).constData(), 0700) == 0,
                "the file's folder");
    }
    if (place != RecordPlace::FirstForm) {
        identity = QStringLiteral("i") + identity;
        if ((status.stx_mask & STATX_BTIME) != 0)
            identity += QStringLiteral(".%1.%2").arg(quint64(status.stx_btime.tv_sec), 0, 16).arg(status.stx_btime.tv_nsec, 0, 16);
        identity += QStringLiteral("~p0123456789ab");
    }
    const QString stem = where + QStringLiteral("/O1000.NC~%1~20260101-000000-fuzz").arg(identity);
    Require(WriteBytes(stem + QStringLiteral(".record"), bytes) && WriteBytes(stem + QStringLiteral(".old"), Content(300, 2))
                && WriteBytes(stem + QStringLiteral(".new"), Content(300, 3))
                && (!strayPartial || WriteBytes(stem + QStringLiteral(".partial"), QByteArray())),
            "writing the record");
    const platform::RecoveryOutcome found = platform::LookForKeptSaveUnreported(path);
    Require(ReadBytes(path) == old, "the open changed the file");
    platform::KeptTrouble error;
    // Neither copy matches any sum a record can hold but by chance: none is handed back.
    Require(!platform::ReadKeptText(found, platform::KeptText::Before, &error)
                && !platform::ReadKeptText(found, platform::KeptText::BeingSaved, &error),
            "a kept text handed back that is not the recorded one");
    platform::LeaveKeptSave(found, &error);
    Require(ReadBytes(path) == old, "leaving the file as it is changed it");
    Require(HeldBy(Content(300, 2), FilesIn(kept)) && HeldBy(Content(300, 3), FilesIn(kept)), "a kept copy was lost");
}

inline void CheckInput(const char* data, size_t size)
{
    // In memory where the system has it: every kept text is flushed.
    // Each input's folder inside the run's, which the next run removes if this one is killed.
    static const FuzzScratchFolder scratch(QStringLiteral("talvex-kept-fuzz"));
    QTemporaryDir dir(scratch.path() + QStringLiteral("/input-XXXXXX"));
    Require(dir.isValid(), "a scratch folder");
    Require(QDir(dir.path()).mkpath(QStringLiteral("files")) && QDir(dir.path()).mkpath(QStringLiteral("links")),
            "the scratch folders");
    const QByteArray data0 = qgetenv("XDG_DATA_HOME");
    const QByteArray cache0 = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    Input input(data, size);
    const unsigned first = input.byte();
    const unsigned mode = first % 8;
    if (mode < 2)
        CheckCutShort(input, mode == 1, dir.path());
    else
        CheckRawRecord(input.rest(), mode % 2 == 1,
                       mode >= 6 ? RecordPlace::FileFolder : mode >= 4 ? RecordPlace::SecondForm : RecordPlace::FirstForm,
                       first >= 128, dir.path());
    qputenv("XDG_DATA_HOME", data0);
    qputenv("XDG_CACHE_HOME", cache0);
}

}  // namespace keptfuzz
