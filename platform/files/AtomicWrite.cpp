#include "platform/files/AtomicWrite.h"

#include "platform/files/FileName.h"
#include "platform/files/HeldFile.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/KeptNames.h"
#include "platform/files/FileIo.h"
#include "platform/files/SaveTarget.h"
#include "platform/files/SaveTurn.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

WriteOutcome failure(int error)
{
    WriteOutcome outcome;
    outcome.errorNumber = error != 0 ? error : EIO;
    return outcome;
}

// The held folder (O_PATH) opened for reading, to be flushed or listed; -1 when it cannot be.
int readableFolder(const SaveTarget& target)
{
    return ::openat(target.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The suite's own pattern: a temporary an interrupted save left is known for one.
constexpr char TemporaryMark[] = ".talvex-";
constexpr int TemporaryRandom = 6;

// The temporary's name up to its random letters, cut short where the target's
// is near the longest the folder takes, so that any file may be saved.
QByteArray temporaryPrefix(const SaveTarget& target)
{
    const long longest = LongestFileName(target.folder()) - TemporaryRandom;
    return FitFileName('.' + target.name(), TemporaryMark, longest);
}

// The mode goes to open(2) as it is: the kernel applies umask or default ACL.
int createTemporaryBeside(const SaveTarget& target, mode_t mode, QByteArray* temporary)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray stem = temporaryPrefix(target);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        *temporary = stem;
        for (int i = 0; i < TemporaryRandom; ++i)
            *temporary += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        // Held from the start: a sweep by another save leaves it alone.
        const int fd = CreateHeld(target.folder(), *temporary, mode);
        if (fd >= 0 || (errno != EEXIST && errno != ENOENT))
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Temporaries interrupted saves of the target left: the user's own that no save holds.
void removeLeftTemporaries(const SaveTarget& target)
{
    const QByteArray prefix = temporaryPrefix(target);
    const int folder = readableFolder(target);
    DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (listing == nullptr) {
        if (folder >= 0)
            ::close(folder);
        return;
    }
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name.size() == prefix.size() + TemporaryRandom && name.startsWith(prefix))
            RemoveIfUnheld(folderFd, entry->d_name);
    }
    ::closedir(listing);
}

// Its extended attributes' names (the ACL among them); a file system without them has none.
bool attributeNames(const QByteArray& path, int fd, std::vector<QByteArray>* names)
{
    names->clear();
    QByteArray list;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.constData(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(qsizetype(size));
        const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), std::size_t(size))
                                    : ::listxattr(path.constData(), list.data(), std::size_t(size));
        if (got < 0 && errno == ERANGE)
            continue;  // it grew meanwhile
        if (got < 0)
            return false;
        list.truncate(got);
        for (const QByteArray& name : list.split('\0'))
            if (!name.isEmpty())
                names->push_back(name);
        return true;
    }
    return false;
}

// False when the user may not give the file away or set an attribute: no replacing then.
bool carryIdentity(int fd, const SaveTarget& target, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // Read from the very file checked, which the user may not be able to
    // open: through its O_PATH descriptor in /proc, else by its path.
    const int held = ::openat(target.folder(), target.name().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const auto release = qScopeGuard([held] {
        if (held >= 0)
            ::close(held);
    });
    struct stat checked {};
    if (held < 0 || ::fstat(held, &checked) != 0 || checked.st_dev != old.st_dev || checked.st_ino != old.st_ino)
        return false;
    static const bool procMounted = ::access("/proc/self/fd", F_OK) == 0;
    const QByteArray oldFile = procMounted ? "/proc/self/fd/" + QByteArray::number(held) : target.path();
    std::vector<QByteArray> wanted;
    std::vector<QByteArray> inherited;
    if (!attributeNames(oldFile, -1, &wanted) || !attributeNames(QByteArray(), fd, &inherited))
        return false;
    // What the folder's default ACL gave the new file and the old one has not
    // goes: it might grant more than the old file did.
    for (const QByteArray& name : inherited)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    QByteArray value;
    for (const QByteArray& name : wanted) {
        ssize_t size = ::getxattr(oldFile.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(qsizetype(size));
        size = ::getxattr(oldFile.constData(), name.constData(), value.data(), std::size_t(value.size()));
        if (size < 0 || ::fsetxattr(fd, name.constData(), value.constData(), std::size_t(size), 0) != 0)
            return false;
    }
    return true;
}

WriteOutcome success(const FileStamp& stamp)
{
    WriteOutcome outcome;
    outcome.ok = true;
    outcome.written = stamp;
    return outcome;
}

WriteOutcome refusedBy(int error, WriteOutcome::Refuser what, const QByteArray& path)
{
    WriteOutcome outcome = failure(error);
    if (error == EACCES || error == EPERM || error == EROFS) {
        outcome.refuser = what;
        outcome.refuserPath = QFile::decodeName(path);
    }
    return outcome;
}

// *cannotCarry, nothing done, when the new file cannot stand in for the old.
WriteOutcome writeBeside(const SaveTarget& target, const struct stat* old, std::span<const QByteArrayView> pieces,
                         bool* cannotCarry)
{
    // An old file's temporary stays private until the old file's owner,
    // ACL and mode are on it; a new file gets what the folder gives.
    QByteArray temporary;
    const int fd = createTemporaryBeside(target, old != nullptr ? 0600 : 0666, &temporary);
    if (fd < 0)
        return refusedBy(errno, WriteOutcome::Refuser::Folder, target.folderPath());
    // Where the new file cannot carry what the old one has, nothing happens.
    const auto cannot = [&] {
        ::unlinkat(target.folder(), temporary.constData(), 0);
        ::close(fd);
        *cannotCarry = true;
        return failure(EPERM);
    };
    if (old != nullptr && !carryIdentity(fd, target, *old))
        return cannot();
    int error = 0;
    Pieces text(pieces);
    bool whole = text.Write(fd, text.Total(), &error);
    if (whole) {
        struct stat written {};
        if (::fstat(fd, &written) != 0)
            whole = failWith(&error, errno);
        else if (written.st_size != text.Total())
            whole = failWith(&error, EIO);
    }
    // The old file's permission bits after the content, whose writing
    // clears the set-id bits; a new file keeps the mode it was made with.
    if (whole && old != nullptr && ::fchmod(fd, old->st_mode & 07777) != 0)
        return cannot();
    if (whole && ::fsync(fd) != 0)
        whole = failWith(&error, errno);
    if (whole && ::renameat(target.folder(), temporary.constData(), target.folder(), target.name().constData()) != 0)
        whole = failWith(&error, errno);
    // After the rename, which sets the file's status-change time.
    const FileStamp stamp = StampOfFile(fd);
    if (::close(fd) != 0 && whole)
        whole = failWith(&error, errno);
    if (!whole) {
        ::unlinkat(target.folder(), temporary.constData(), 0);
        return failure(error);
    }
    FlushHeldFolder(target.folder());
    return success(stamp);
}

// The file the checks were made on and no other: a link or file swapped in
// since (a folder others may write) is not written through, nor may a FIFO
// put there hold the open (O_NONBLOCK). ESTALE when the file was replaced.
int openCheckedFile(const SaveTarget& target, const struct stat& checked, int flags)
{
    const int fd = ::openat(target.folder(), target.name().constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENXIO)  // a link; a FIFO without reader, a socket
            errno = ESTALE;
        return -1;
    }
    struct stat opened {};
    int error = 0;
    if (::fstat(fd, &opened) != 0)
        error = errno;
    else if (!S_ISREG(opened.st_mode) || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
        error = ESTALE;
    else if (const int status = ::fcntl(fd, F_GETFL); status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

WriteOutcome replacedWhileSaving()
{
    WriteOutcome outcome = failure(ESTALE);
    outcome.stop = WriteOutcome::Stop::Replaced;
    return outcome;
}

// At the descriptor's position (`start`), a megabyte at a time;
// *changedMeanwhile when the file is not as this save left it.
bool writeInBlocks(int fd, std::span<const QByteArrayView> pieces, qint64 start, int* error, KeptCopies& kept,
                   bool* changedMeanwhile)
{
    constexpr qint64 Chunk = qint64(1) << 20;
    Pieces text(pieces);
    while (!text.AtEnd()) {
        const qint64 at = start + text.Done();
        const qint64 end = std::min(start + text.Total(), (at / Chunk + 1) * Chunk);
        // Another writer since the last block (a log with two writers) would be written over.
        if (!kept.StillAsLeft(fd, error)) {
            *changedMeanwhile = *error == 0;
            return false;
        }
        while (start + text.Done() < end) {
            if (!text.Write(fd, end - start - text.Done(), error)) {
                // A write failing on a full disk may still set the file's
                // times: this save's change, so the put-back goes ahead.
                kept.NoteChange(fd);
                return false;
            }
            // Longer than this write makes it: another writer came in.
            if (!kept.NoteWrite(fd, start + text.Done())) {
                *changedMeanwhile = true;
                return false;
            }
        }
        // Started to disk now, the final fsync finds little left to do.
        ::sync_file_range(fd, at, end - at, SYNC_FILE_RANGE_WRITE);
    }
    return true;
}

struct InPlace {
    bool ok = true;
    int error = 0;
    bool changing = false;          // the file was touched
    bool changedMeanwhile = false;  // another program wrote the file during the save
};

// A failed change is undone from the kept old text; the copies go once the
// file is whole, old or new. A file another program wrote meanwhile is left
// as it is, its copies kept.
WriteOutcome endInPlace(int fd, KeptCopies& kept, SaveTurn& turn, InPlace run)
{
    int checkError = 0;
    // Just after the last write (or before a put-back): the file is as this
    // save left it, else another program wrote it meanwhile.
    if (!run.changedMeanwhile && run.changing && !kept.StillAsLeft(fd, &checkError)) {
        run.changedMeanwhile = checkError == 0;
        if (run.ok && checkError != 0)
            run.error = checkError;
        run.ok = false;
    }
    int putBackError = checkError;
    const bool restored = !run.ok && !run.changedMeanwhile && checkError == 0
                       && (!run.changing || kept.PutBack(fd, &putBackError));
    // After the last change: what the caller records as its own write.
    const FileStamp stamp = StampOfFile(fd);
    // Once flushed, the file holds its text whatever close() says.
    ::close(fd);
    if (run.ok)
        return kept.Finish(turn), success(stamp);
    if (restored)
        kept.Remove();
    WriteOutcome outcome = failure(run.changedMeanwhile && run.error == 0 ? EBUSY : run.error);
    if (restored) {
        outcome.rolledBack = run.changing;
        outcome.written = stamp;
        return outcome;
    }
    outcome.oldCopy = kept.CopyPath(OldSuffix);
    outcome.newCopy = kept.CopyPath(NewSuffix);
    outcome.stop = run.changedMeanwhile ? WriteOutcome::Stop::ChangedMeanwhile : WriteOutcome::Stop::NotPutBack;
    outcome.putBackError = putBackError;
    return outcome;
}

// False with *outcome set, or *again when the file was replaced meanwhile.
bool takeTurn(SaveTurn& turn, const SaveTarget& target, int fd, WriteOutcome* outcome, bool* again)
{
    switch (turn.Take(target, fd, outcome)) {
    case SaveTurn::Taken::Held:
        return true;
    case SaveTurn::Taken::Replaced:
        *again = true;
        return false;
    case SaveTurn::Taken::Refused:
        break;
    }
    if (outcome->stop == WriteOutcome::Stop::None)
        outcome->stop = WriteOutcome::Stop::NoTurn;
    return false;
}

// For a file a new one cannot stand in for (see AtomicWrite.h).
WriteOutcome writeInPlace(const SaveTarget& target, const struct stat& old, std::span<const QByteArrayView> pieces,
                          bool* again)
{
    const int fd = openCheckedFile(target, old, O_RDWR);
    if (fd < 0) {
        if (errno == ESTALE)
            return replacedWhileSaving();
        WriteOutcome outcome = failure(errno);
        if (outcome.errorNumber == EACCES) {
            outcome.refuser = WriteOutcome::Refuser::Unreadable;
            outcome.refuserPath = QFile::decodeName(target.path());
        }
        return outcome;
    }
    SaveTurn turn;
    KeptCopies kept;
    WriteOutcome refusal;
    if (!takeTurn(turn, target, fd, &refusal, again) || !kept.Keep(target.path(), fd, pieces, false, &refusal)) {
        ::close(fd);
        return refusal;
    }
    InPlace run;
    const qint64 total = Pieces(pieces).Total();
    // Room first: a full disk stops the save before a byte of the old changes.
    if (total > kept.OldLength() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, total) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        run.ok = failWith(&run.error, errno);
    run.changing = run.ok;
    kept.NoteChange(fd);
    if (run.ok && ::lseek(fd, 0, SEEK_SET) != 0)
        run.ok = failWith(&run.error, errno);
    run.ok = run.ok
          && writeInBlocks(fd, pieces, 0, &run.error, kept, &run.changedMeanwhile);
    if (run.ok && ::ftruncate(fd, total) != 0)
        run.ok = failWith(&run.error, errno);
    if (run.ok && !kept.NoteWrite(fd, total, true)) {
        run.ok = false;
        run.changedMeanwhile = true;
    }
    if (run.ok && ::fsync(fd) != 0)
        run.ok = failWith(&run.error, errno);
    return endInPlace(fd, kept, turn, run);
}

// The walk to the file's folder; false with the outcome to give when it failed.
bool prepare(const SaveTarget& target, WriteOutcome* refusal)
{
    if (target.ok())
        return true;
    *refusal = target.foreignLink().isEmpty() ? failure(target.error())
                                              : refusedBy(EACCES, WriteOutcome::Refuser::ForeignLink, target.foreignLink());
    return false;
}

// Not followed: the walk followed every link up to it.
bool lookAt(const SaveTarget& target, struct stat* status)
{
    return ::fstatat(target.folder(), target.name().constData(), status, AT_SYMLINK_NOFOLLOW) == 0;
}

// A replacing save of an existing file, in its turn.
WriteOutcome replaceInTurn(const SaveTarget& target, const struct stat& old, std::span<const QByteArrayView> pieces,
                           bool* cannotCarry, bool* again)
{
    // The turn is taken on the file as it is, open for reading or, failing
    // that, for writing (a save asked that it may write it).
    int fd = openCheckedFile(target, old, O_RDONLY);
    if (fd < 0 && errno == EACCES)
        fd = openCheckedFile(target, old, O_WRONLY);
    if (fd < 0 && errno == ESTALE) {
        *again = true;
        return failure(ESTALE);
    }
    SaveTurn turn;
    WriteOutcome outcome;
    if (fd >= 0 && !takeTurn(turn, target, fd, &outcome, again)) {
        ::close(fd);
        return outcome;
    }
    outcome = writeBeside(target, &old, pieces, cannotCarry);
    if (fd >= 0)
        ::close(fd);
    return outcome;
}

// *again when another save replaced the file meanwhile: start over on the one there now.
WriteOutcome saveOnce(const SaveTarget& target, std::span<const QByteArrayView> pieces, bool* again)
{
    struct stat old {};
    const bool existed = lookAt(target, &old);
    if (existed && S_ISDIR(old.st_mode))
        return failure(EISDIR);
    if (existed && S_ISLNK(old.st_mode))  // put there after the walk: not followed
        return replacedWhileSaving();
    // A rename needs only the folder's permission: the file's own is asked here.
    if (existed && ::faccessat(target.folder(), target.name().constData(), W_OK, AT_EACCESS) != 0)
        return refusedBy(errno, WriteOutcome::Refuser::File, target.path());
    const bool mayReplace = ::faccessat(target.folder(), ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (mayReplace)
        removeLeftTemporaries(target);
    if (!existed || !S_ISREG(old.st_mode)) {
        bool cannotCarry = false;
        const WriteOutcome outcome = writeBeside(target, existed ? &old : nullptr, pieces, &cannotCarry);
        return cannotCarry ? refusedBy(EPERM, WriteOutcome::Refuser::File, target.path()) : outcome;
    }
    // Renamed over by another save between the lookup and the look.
    if (old.st_nlink == 0) {
        *again = true;
        return {};
    }
    if (mayReplace && old.st_nlink == 1) {
        bool cannotCarry = false;
        WriteOutcome outcome = replaceInTurn(target, old, pieces, &cannotCarry, again);
        if (!cannotCarry)
            return outcome;
    }
    return writeInPlace(target, old, pieces, again);
}

WriteOutcome said(const SaveTarget& target, const QString& path, WriteOutcome outcome)
{
    outcome.path = target.ok() ? QFile::decodeName(target.path()) : path;
    outcome.error = WordsOf(outcome);
    return outcome;
}

WriteOutcome save(const SaveTarget& target, std::span<const QByteArrayView> pieces)
{
    WriteOutcome outcome;
    if (!prepare(target, &outcome))
        return outcome;
    // Saves of one file replacing it one after the other: each one starts
    // over on the file the one before left, for as long as a turn is waited for.
    bool again = true;
    for (const QDeadlineTimer deadline(SaveTurnWaitMs); again && !deadline.hasExpired();) {
        again = false;
        outcome = saveOnce(target, pieces, &again);
    }
    return again ? replacedWhileSaving() : outcome;
}

WriteOutcome append(const SaveTarget& target, std::span<const QByteArrayView> pieces)
{
    WriteOutcome refusal;
    if (!prepare(target, &refusal))
        return refusal;
    struct stat checked {};
    if (!lookAt(target, &checked))
        return refusedBy(errno, WriteOutcome::Refuser::File, target.path());
    if (S_ISLNK(checked.st_mode))
        return replacedWhileSaving();
    if (!S_ISREG(checked.st_mode))
        return failure(S_ISDIR(checked.st_mode) ? EISDIR : EINVAL);
    // Read too: its old text is kept first.
    const int fd = openCheckedFile(target, checked, O_RDWR | O_APPEND);
    if (fd < 0)
        return errno == ESTALE ? replacedWhileSaving() : refusedBy(errno, WriteOutcome::Refuser::File, target.path());
    SaveTurn turn;
    KeptCopies kept;
    // Appended to a file replaced meanwhile, the text would go to the wrong one.
    bool replaced = false;
    if (!takeTurn(turn, target, fd, &refusal, &replaced) || !kept.Keep(target.path(), fd, pieces, true, &refusal)) {
        ::close(fd);
        return replaced ? replacedWhileSaving() : refusal;
    }
    InPlace run;
    run.changing = true;  // what was appended goes again: the file stays exactly as it was
    run.ok = writeInBlocks(fd, pieces, kept.OldLength(), &run.error, kept, &run.changedMeanwhile);
    if (run.ok && ::fsync(fd) != 0)
        run.ok = failWith(&run.error, errno);
    return endInPlace(fd, kept, turn, run);
}

}  // namespace

WriteOutcome WriteFileAtomically(const QString& path, QByteArrayView bytes)
{
    return WriteFileAtomically(path, std::span<const QByteArrayView>(&bytes, 1));
}

WriteOutcome WriteFileAtomically(const QString& path, std::span<const QByteArrayView> pieces)
{
    const SaveTarget target(QFile::encodeName(path));
    return said(target, path, save(target, pieces));
}

WriteOutcome AppendToFile(const QString& path, std::span<const QByteArrayView> pieces)
{
    const SaveTarget target(QFile::encodeName(path));
    return said(target, path, append(target, pieces));
}

}  // namespace platform
