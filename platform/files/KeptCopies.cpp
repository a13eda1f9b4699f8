#include "platform/files/KeptCopies.h"

#include "platform/files/FileName.h"
#include "platform/files/HeldFile.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/FileIo.h"
#include "platform/files/SaveTarget.h"
#include "platform/files/SaveTurn.h"
#include "platform/files/Sha256.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <future>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t CopyChunk = std::size_t(1) << 20;

// Not waited for: the flush before the file is touched then finds most of
// it done, and a large save's three writes overlap with the disk's.
void startWriteback(int fd, qint64 offset, qint64 length)
{
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

// `length` bytes (all when negative) of `from` at `start` to `to` at 0, in
// the kernel where it can (copy_file_range), else through a buffer; the
// count copied, -1 and *error on failure.
qint64 copyBytes(int from, int to, qint64 length, int* error, qint64 start = 0)
{
    bool inKernel = true;
    std::vector<char> buffer;
    qint64 at = 0;
    while (length < 0 || at < length) {
        const std::size_t step = std::size_t(length < 0 ? qint64(CopyChunk) : std::min(qint64(CopyChunk), length - at));
        ssize_t done = 0;
        if (inKernel) {
            loff_t in = start + at;
            loff_t out = at;
            done = ::copy_file_range(from, &in, to, &out, step, 0);
            if (done < 0 && errno != EINTR && errno != EIO && errno != ENOSPC && errno != EDQUOT) {
                inKernel = false;  // not between these two (file systems, kinds of file)
                continue;
            }
        } else {
            buffer.resize(CopyChunk);
            done = ReadAt(from, buffer.data(), qint64(step), start + at);
            if (done > 0 && !WriteAt(to, QByteArrayView(buffer.data(), done), at, error))
                return -1;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return failWith(error, errno), -1;
        if (done == 0)
            break;
        startWriteback(to, at, done);
        at += done;
    }
    return at;
}

// Reads the whole of a small file; false when it is longer than `most`.
bool readSmall(int fd, qsizetype most, QByteArray* bytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size > most)
        return false;
    // One more byte than it has: one that grows meanwhile is not read as whole.
    bytes->resize(qsizetype(status.st_size) + 1);
    const qint64 got = ReadAt(fd, bytes->data(), bytes->size(), 0);
    bytes->resize(std::max<qint64>(got, 0));
    return got >= 0 && got <= status.st_size;
}

// `fd` is the temporary at `from`, renamed over the record of `stem` once flushed.
bool placeRecord(int folderFd, int fd, const QByteArray& from, const QByteArray& stem, const KeptRecord& record,
                 int* error)
{
    const QByteArray text = record.Format();
    if (!WriteAt(fd, text, 0, error))
        return false;
    if (::fsync(fd) != 0 || ::renameat(folderFd, from.constData(), folderFd, (stem + RecordSuffix).constData()) != 0
        || !FlushFolder(folderFd))
        return failWith(error, errno);
    return true;
}

// Removes a finished save's copies (its record marked done, its turn let
// go) on a thread of their own; the process's end waits for them.
void removeLater(KeptCopies save)
{
    static std::mutex mutex;
    static std::deque<std::future<void>> going;
    const std::lock_guard lock(mutex);
    std::erase_if(going, [](const std::future<void>& removal) {
        return removal.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    going.push_back(std::async(std::launch::async, [save = std::move(save)]() mutable { save.Remove(); }));
}

// From this size, copies go after the save returned: removing them takes a while.
constexpr qint64 RemoveSoonFrom = qint64(4) << 20;

}  // namespace

KeptCopies::~KeptCopies() { Close(); }

void KeptCopies::Close()
{
    for (int* fd : {&recordFd_, &folderFd_, &filesFd_})
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
}

KeptCopies::KeptCopies(KeptCopies&& other) noexcept { *this = std::move(other); }

KeptCopies& KeptCopies::operator=(KeptCopies&& other) noexcept
{
    if (this != &other) {
        Close();
        filesFd_ = std::exchange(other.filesFd_, -1);
        folderFd_ = std::exchange(other.folderFd_, -1);
        recordFd_ = std::exchange(other.recordFd_, -1);
        folderName_ = std::move(other.folderName_);
        folder_ = std::move(other.folder_);
        stem_ = std::move(other.stem_);
        record_ = std::move(other.record_);
        oldLength_ = other.oldLength_;
        newLength_ = other.newLength_;
        left_ = other.left_;
    }
    return *this;
}

void KeptCopies::NoteChange(int fd) { left_ = StampOfFile(fd); }

bool KeptCopies::NoteWrite(int fd, qint64 end, bool cut)
{
    const qint64 size = cut ? end : std::max(left_.size, end);
    left_ = StampOfFile(fd);
    return left_.size == size;
}

bool KeptCopies::StillAsLeft(int fd, int* error) const
{
    const FileStamp now = StampOfFile(fd);
    *error = now.size < 0 ? errno : 0;
    return left_.size >= 0 && now == left_;
}

QString KeptCopies::CopyPath(const char* suffix) const { return QFile::decodeName(folder_ + '/' + stem_ + suffix); }

namespace {

// What could not be kept, and why: said in the save's outcome.
bool notKept(WriteOutcome* outcome, int error, WriteOutcome::Kept what, const Distrust& wrong = {})
{
    outcome->ok = false;
    outcome->errorNumber = error;
    outcome->stop = WriteOutcome::Stop::NotKept;
    outcome->notKept = what;
    outcome->keptDistrust = wrong;
    return false;
}

bool finishCopy(int copy, bool ok, int* error)
{
    if (ok && ::fsync(copy) != 0)
        ok = failWith(error, errno);
    if (::close(copy) != 0 && ok)
        ok = failWith(error, errno);
    return ok;
}

}  // namespace

bool KeptCopies::Keep(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
                      WriteOutcome* refusal)
{
    KeptRecord record;
    record.origin = append ? KeptRecord::Origin::Append : KeptRecord::Origin::Save;
    record.path = target;
    record.time = QDateTime::currentDateTimeUtc();
    WriteOutcome failure;
    bool done = IdentityOf(fd, &record.identity) || notKept(&failure, errno, WriteOutcome::Kept::Identity);
    if (done && Begin(record, &failure)) {
        const FileStamp before = StampOfFile(fd);
        done = KeepTexts(fd, pieces, append, &record, &failure) && PlaceRecord(record, &failure);
        // Just before the file is written: it still holds the text kept as
        // old (a program that does not take turns may have written it meanwhile).
        if (done && (StampOfFile(fd) != before || before.size != oldLength_))
            done = notKept(&failure, EBUSY, WriteOutcome::Kept::ChangedWhileKept);
    } else {
        done = false;
    }
    if (!done)
        return Refuse(target, failure, refusal);
    NoteChange(fd);
    return true;
}

// The kept folder and the folder of the file's own in it (by its inode),
// which an open reaches without listing any other file's, made where
// missing; then the record's temporary.
bool KeptCopies::Begin(const KeptRecord& record, WriteOutcome* failure)
{
    const OpenedFolder kept = OpenKeptFolder(true);
    int error = EACCES;
    Distrust wrong = kept.distrust;
    const bool open = kept.fd >= 0 && OpenFolders(kept, InodeFolderName(record.identity.inode), true, &error, &wrong);
    if (kept.fd >= 0)
        ::close(kept.fd);
    return open ? MakeRecord(record, failure) : notKept(failure, error, WriteOutcome::Kept::Folder, wrong);
}

bool KeptCopies::Refuse(const QByteArray& target, WriteOutcome failure, WriteOutcome* refusal)
{
    *refusal = failure;
    refusal->path = QFile::decodeName(target);
    refusal->keptIn = QFile::decodeName(folder_);
    if (folderFd_ >= 0 && !stem_.isEmpty()) {
        Remove();
        stem_.clear();
    }
    return false;
}
// kept/files and the folder `name` in it, made where missing when `make`.
bool KeptCopies::OpenFolders(const OpenedFolder& kept, const QByteArray& name, bool make, int* error, Distrust* wrong)
{
    folderName_ = name;
    folder_ = kept.path + '/' + FilesFolder + '/' + name;
    filesFd_ = OpenKeptSubfolder(kept.fd, FilesFolder, make, error, wrong);
    if (filesFd_ < 0)
        wrong->where = kept.path + '/' + FilesFolder;
    return filesFd_ >= 0 && OpenOwnFolder(make, error, wrong);
}

bool KeptCopies::OpenOwnFolder(bool make, int* error, Distrust* wrong)
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = OpenKeptSubfolder(filesFd_, folderName_, make, error, wrong);
    if (folderFd_ < 0)
        wrong->where = folder_;
    return folderFd_ >= 0;
}

// The record's temporary, made held (see KeptCopies.h).
bool KeptCopies::MakeRecord(const KeptRecord& record, WriteOutcome* failure)
{
    const long longest = LongestFileName(folderFd_);
    int made = 0;
    int error = 0;
    Distrust wrong;
    for (int attempt = 0; recordFd_ < 0 && attempt < 100; ++attempt) {
        stem_ = KeptStem(record.path, record.identity, record.time, longest);
        recordFd_ = CreateHeld(folderFd_, stem_ + PartialSuffix, 0600);
        made = errno;
        // The folder, found empty, was removed meanwhile by an open: made again.
        if (recordFd_ < 0 && made == ENOENT && !OpenOwnFolder(true, &error, &wrong))
            break;
        if (recordFd_ < 0 && made != EEXIST && made != ENOENT)
            break;
    }
    if (recordFd_ >= 0)
        return true;
    stem_.clear();
    return notKept(failure, made, WriteOutcome::Kept::NewRecord);
}

// Each copy through the descriptor that made it: nothing swapped in at its name is written.
int KeptCopies::MakeCopy(const char* suffix)
{
    return ::openat(folderFd_, (stem_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool KeptCopies::KeepTexts(int fd, std::span<const QByteArrayView> pieces, bool append, KeptRecord* record,
                           WriteOutcome* failure)
{
    // A whole new text, in memory and unchanging, is summed beside the copying.
    QByteArray wholeNewSum;
    std::thread summing;
    if (!append)
        summing = std::thread([&] {
            Sha256 sum;
            for (const QByteArrayView piece : pieces)
                sum.add(piece);
            wholeNewSum = sum.result();
        });
    const auto joinSumming = qScopeGuard([&] {
        if (summing.joinable())
            summing.join();
    });
    Sha256 appendSum;
    Sha256* newSum = append ? &appendSum : nullptr;
    if (!KeepOld(fd, 0, -1, newSum, record, failure) || !KeepNew(pieces, newSum, failure))
        return false;
    record->newLength = newLength_;
    if (summing.joinable())
        summing.join();
    record->newSum = append ? appendSum.result() : wholeNewSum;
    return true;
}

// Copied in the kernel while a thread reads it once for its sums.
bool KeptCopies::KeepOld(int fd, qint64 start, qint64 length, Sha256* appendSum, KeptRecord* record, WriteOutcome* failure)
{
    const int copy = MakeCopy(OldSuffix);
    if (copy < 0)
        return notKept(failure, errno, WriteOutcome::Kept::OldText);
    int error = 0;
    Sha256 oldSum;
    qint64 summed = -1;
    std::thread sumOld([&] { summed = oldSum.addFile(fd, appendSum, start, length); });
    const qint64 oldLength = copyBytes(fd, copy, length, &error, start);
    sumOld.join();
    if (!finishCopy(copy, oldLength >= 0, &error))
        return notKept(failure, error, WriteOutcome::Kept::OldText);
    if (summed != oldLength)
        return notKept(failure, EBUSY, WriteOutcome::Kept::ChangedWhileKept);
    oldLength_ = oldLength;
    record->oldLength = oldLength;
    record->oldSum = oldSum.result();
    return true;
}

// The text being saved (after an append, the old text and what is added).
bool KeptCopies::KeepNew(std::span<const QByteArrayView> pieces, Sha256* appendSum, WriteOutcome* failure)
{
    const int copy = MakeCopy(NewSuffix);
    if (copy < 0)
        return notKept(failure, errno, WriteOutcome::Kept::NewText);
    int error = 0;
    bool kept = true;
    qint64 at = 0;
    if (appendSum != nullptr) {
        // The old text again, from the copy just flushed: the file may grow meanwhile.
        const int oldCopy = ::openat(folderFd_, (stem_ + OldSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        error = errno;
        const qint64 copied = oldCopy >= 0 ? copyBytes(oldCopy, copy, oldLength_, &error) : -1;
        kept = copied == oldLength_ || (copied >= 0 && failWith(&error, EIO));
        at = oldLength_;
        if (oldCopy >= 0)
            ::close(oldCopy);
    }
    if (appendSum != nullptr)
        for (const QByteArrayView piece : pieces)
            appendSum->add(piece);
    for (Pieces text(pieces); kept && !text.AtEnd();) {
        const qint64 from = at + text.Done();
        kept = text.Write(copy, qint64(CopyChunk), &error, at);
        startWriteback(copy, from, at + text.Done() - from);
    }
    at += Pieces(pieces).Total();
    if (!finishCopy(copy, kept, &error))
        return notKept(failure, error, WriteOutcome::Kept::NewText);
    newLength_ = at;
    return true;
}

// The path is noted before the record is in place, so that an open of
// whatever file is at that path later finds the save.
bool KeptCopies::PlaceRecord(const KeptRecord& record, WriteOutcome* failure)
{
    int error = 0;
    if (!NotePathOfSave(filesFd_, stem_, &error) || !placeRecord(folderFd_, recordFd_, stem_ + PartialSuffix, stem_, record, &error))
        return notKept(failure, error, WriteOutcome::Kept::Record);
    return true;
}

bool KeptCopies::KeepJournal(KeptRecord record, int source, qint64 offset, qint64 length)
{
    WriteOutcome failure;
    const bool done = Begin(record, &failure) && KeepOld(source, offset, length, nullptr, &record, &failure)
                   && PlaceRecord(record, &failure);
    if (!done && folderFd_ >= 0 && !stem_.isEmpty())
        Remove();
    return done;
}

bool KeptCopies::PutBack(int fd, int* error)
{
    const int copy = ::openat(folderFd_, (stem_ + OldSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copy < 0) {
        *error = errno;
        return false;
    }
    // An append's descriptor would write at the end whatever the offset.
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_APPEND) == 0;
    if (!ok)
        *error = errno;
    if (ok) {
        const qint64 copied = copyBytes(copy, fd, oldLength_, error);
        ok = copied == oldLength_ || (copied >= 0 && failWith(error, EIO));
    }
    ::close(copy);
    if (ok && ::ftruncate(fd, oldLength_) != 0)
        ok = failWith(error, errno);
    if (ok && ::fsync(fd) != 0)
        ok = failWith(error, errno);
    return ok;
}

void KeptCopies::Remove() { RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_); }

void KeptCopies::Finish(SaveTurn& turn)
{
    // The record first: once it is marked done the save is over, and the
    // next one need not wait for the copies to go. Copies of a record
    // marked done (a kill now) are swept by the next open of the file.
    ::renameat(folderFd_, (stem_ + RecordSuffix).constData(), folderFd_, (stem_ + DoneSuffix).constData());
    turn.Release();
    if (oldLength_ + newLength_ < RemoveSoonFrom)
        Remove();
    else
        removeLater(std::move(*this));
}

KeptCopies::Found KeptCopies::Find(int filesFd, int folderFd, const QByteArray& path, const QByteArray& name,
                                   const QByteArray& stem, Distrust* wrong)
{
    Close();
    filesFd_ = ::fcntl(filesFd, F_DUPFD_CLOEXEC, 0);
    folderFd_ = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    folder_ = path;
    folderName_ = name;
    stem_ = stem;
    return OpenRecord(false, wrong);
}

// The record, one to be relied on, locked (for a change: alone) and read.
KeptCopies::Found KeptCopies::OpenRecord(bool change, Distrust* wrong)
{
    const QByteArray name = stem_ + RecordSuffix;
    recordFd_ = ::openat(folderFd_, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    *wrong = {Distrust::Why::System, false, folder_ + '/' + name, errno};
    if (recordFd_ < 0 && errno == ELOOP)
        wrong->why = Distrust::Why::Link;
    if (recordFd_ < 0)
        return errno == ENOENT ? Found::Gone : Found::Untrusted;
    wrong->why = WhyNotOwnPrivate(recordFd_, S_IFREG);
    if (*wrong)
        return Found::Untrusted;
    if (::flock(recordFd_, (change ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return Found::Busy;
    QByteArray bytes;
    if (readSmall(recordFd_, MaxRecordSize, &bytes))
        record_ = KeptRecord::Parse(bytes);
    return Found::Held;
}

bool KeptCopies::Hold(const RecoveryOutcome& found, KeptTrouble* trouble)
{
    // A record in a file's folder in kept/files.
    const QByteArray record = QFile::encodeName(found.record);
    const QByteArray kept = KeptFolderPath();
    const QList<QByteArray> parts = (record.startsWith(kept + '/') ? record.mid(kept.size() + 1) : QByteArray()).split('/');
    if (!record.endsWith(RecordSuffix) || parts.size() != 3 || parts[0] != FilesFolder || !parts[1].startsWith('i')) {
        trouble->what = KeptTrouble::What::NoRecord;
        return false;
    }
    const OpenedFolder opened = OpenKeptFolder(false);
    int error = 0;
    Distrust wrong = opened.distrust;
    const bool open = opened.fd >= 0 && OpenFolders(opened, parts[1], false, &error, &wrong);
    if (opened.fd >= 0)
        ::close(opened.fd);
    stem_ = parts[2].chopped(qsizetype(sizeof RecordSuffix) - 1);
    const Found held = open ? OpenRecord(true, &wrong) : Found::Untrusted;
    if (held == Found::Busy)
        trouble->what = KeptTrouble::What::SaveGoingOn;
    else if (held != Found::Held)
        *trouble = {KeptTrouble::What::Distrust, {}, 0, wrong};
    return held == Found::Held;
}

bool KeptCopies::Lock() { return ::flock(recordFd_, LOCK_EX | LOCK_NB) == 0; }

void KeptCopies::Describe(RecoveryOutcome* outcome) const
{
    const auto there = [&](const char* suffix) { return InFolder(folderFd_, stem_ + suffix) ? CopyPath(suffix) : QString(); };
    outcome->record = CopyPath(RecordSuffix);
    if (record_) {
        outcome->savedAs = QFile::decodeName(record_->path);
        outcome->when = record_->time;
        outcome->newKept = record_->newKnown;
        outcome->oldIsDamagedJournal = record_->origin == KeptRecord::Origin::DamagedJournal;
        outcome->byEarlierVersion = outcome->oldIsDamagedJournal || record_->origin == KeptRecord::Origin::Journal;
    }
    if (!record_ || record_->newKnown)
        outcome->newCopy = there(NewSuffix);
    outcome->oldCopy = there(OldSuffix);
}

std::optional<QByteArray> KeptCopies::ReadText(KeptText which, KeptTrouble* trouble) const
{
    const bool beingSaved = which == KeptText::BeingSaved;
    KeptTrouble::What cannot = KeptTrouble::What::None;
    if (!record_)
        cannot = KeptTrouble::What::RecordUnread;
    else if (beingSaved && !record_->newKnown)
        cannot = KeptTrouble::What::NewNotKept;
    else if (!beingSaved && record_->origin == KeptRecord::Origin::DamagedJournal)
        cannot = KeptTrouble::What::OldDamaged;
    if (cannot != KeptTrouble::What::None) {
        *trouble = {cannot, CopyPath(RecordSuffix)};
        return std::nullopt;
    }
    const char* suffix = beingSaved ? NewSuffix : OldSuffix;
    const int fd = ::openat(folderFd_, (stem_ + suffix).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *trouble = {KeptTrouble::What::CopyUnread, CopyPath(suffix), errno};
        return std::nullopt;
    }
    const qint64 length = beingSaved ? record_->newLength : record_->oldLength;
    struct stat status {};
    QByteArray text;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == length;
    if (regular)
        text.resize(length);
    const bool whole = regular && ReadAt(fd, text.data(), length, 0) == length;
    ::close(fd);
    if (!whole || Sha256::Of(text) != (beingSaved ? record_->newSum : record_->oldSum)) {
        *trouble = {KeptTrouble::What::CopyNotWhole, CopyPath(suffix)};
        return std::nullopt;
    }
    return text;
}

bool KeptCopies::Rewrite(const KeptRecord& record, int* error)
{
    const QByteArray next = stem_ + RecordSuffix + "-next";
    ::unlinkat(folderFd_, next.constData(), 0);
    const int fd = ::openat(folderFd_, next.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool done = fd >= 0 ? placeRecord(folderFd_, fd, next, stem_, record, error) : failWith(error, errno);
    if (fd >= 0)
        ::close(fd);
    if (!done)
        ::unlinkat(folderFd_, next.constData(), 0);
    return done;
}

bool KeptCopies::SetAside(int* error)
{
    const QByteArray name = stem_ + RecordSuffix;
    if (::renameat(folderFd_, name.constData(), folderFd_, (name + "-unread").constData()) != 0)
        return failWith(error, errno);
    FlushFolder(folderFd_);
    return true;
}

}  // namespace platform
