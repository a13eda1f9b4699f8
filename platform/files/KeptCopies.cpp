#include "platform/files/KeptCopies.h"

#include "platform/files/FileName.h"
#include "platform/files/HeldFile.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Pieces.h"
#include "platform/files/SaveTarget.h"
#include "platform/files/SaveTurn.h"
#include "platform/files/Sha256.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t CopyChunk = std::size_t(1) << 20;

bool failWith(int* error, int value)
{
    *error = value;
    return false;
}

bool writeAt(int fd, const char* data, std::size_t size, qint64 offset, int* error)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            *error = done < 0 ? errno : EIO;
            return false;
        }
        data += done;
        size -= std::size_t(done);
        offset += done;
    }
    return true;
}

// Starts writing what was just written to disk, without waiting: the flush
// that must come before the file is touched then finds most of it done, and
// a large save's three writes overlap with the disk's.
void startWriteback(int fd, qint64 offset, qint64 length)
{
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

// Reads up to `size` bytes at offset; the count read (less at the end), -1 on error.
ssize_t readAt(int fd, char* data, std::size_t size, qint64 offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, offset + qint64(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// Copies `from` (from its start: `length` bytes, or all when negative)
// into `to` at the same offsets: in the kernel where it can
// (copy_file_range: no pass through this process), else through a buffer.
// The count copied; -1 (and *error) on failure.
qint64 copyBytes(int from, int to, qint64 length, int* error)
{
    bool inKernel = true;
    std::vector<char> buffer;
    qint64 at = 0;
    while (length < 0 || at < length) {
        const std::size_t step = std::size_t(length < 0 ? qint64(CopyChunk) : std::min(qint64(CopyChunk), length - at));
        ssize_t done = 0;
        if (inKernel) {
            loff_t in = at;
            loff_t out = at;
            done = ::copy_file_range(from, &in, to, &out, step, 0);
            if (done < 0 && errno != EINTR && errno != EIO && errno != ENOSPC && errno != EDQUOT) {
                inKernel = false;  // not between these two (file systems, kinds of file)
                continue;
            }
        } else {
            buffer.resize(CopyChunk);
            done = readAt(from, buffer.data(), step, at);
            if (done > 0 && !writeAt(to, buffer.data(), std::size_t(done), at, error))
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

// Removes the copies of finished saves after the saves returned, one at a
// time, on a thread of its own; their records are gone already, and the
// files' turns let go. The process's end waits for what is queued.
class Removals {
public:
    struct Job {
        int filesFd = -1;
        int folderFd = -1;
        QByteArray folderName;
        int recordFd = -1;
        QByteArray stem;
    };
    static Removals& instance()
    {
        static Removals removals;
        return removals;
    }
    void add(Job job)
    {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!worker_.joinable())
                worker_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }
    ~Removals()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return done_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            RemoveKeptFiles(job.filesFd, job.folderFd, job.folderName, job.stem);
            for (const int fd : {job.recordFd, job.folderFd, job.filesFd})
                if (fd >= 0)
                    ::close(fd);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool done_ = false;
    std::thread worker_;
};

// Copies this large or more go after the save returned: removing them
// takes the file system a while.
constexpr qint64 RemoveSoonFrom = qint64(4) << 20;

}  // namespace

KeptCopies::~KeptCopies()
{
    for (const int fd : {recordFd_, folderFd_, filesFd_})
        if (fd >= 0)
            ::close(fd);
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

QString KeptCopies::OldCopy() const { return QFile::decodeName(folder_ + '/' + stem_ + OldSuffix); }

QString KeptCopies::NewCopy() const { return QFile::decodeName(folder_ + '/' + stem_ + NewSuffix); }

// Why the texts could not be kept: the system's error and what failed.
struct KeptCopies::Failure {
    int error = 0;
    WriteOutcome::Kept what = WriteOutcome::Kept::Folder;
    Distrust distrust;
    bool Set(int number, WriteOutcome::Kept failed, const Distrust& wrong = {})
    {
        error = number;
        what = failed;
        distrust = wrong;
        return false;
    }
};

namespace {

// A copy made whole: flushed and closed, *error set where either failed.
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
    Failure failure;
    bool kept = OpenFolders(fd, &record, &failure) && MakeRecord(record, &failure);
    if (kept) {
        // What the file is as its old text is kept: checked again before
        // the file is written.
        const FileStamp before = StampOfFile(fd);
        kept = KeepTexts(fd, pieces, append, &record, &failure) && PlaceRecord(record, &failure);
        // Just before the file is written: it still holds the text kept as
        // old (a program that does not take turns may have written it meanwhile).
        if (kept && (StampOfFile(fd) != before || before.size != oldLength_))
            kept = failure.Set(EBUSY, WriteOutcome::Kept::ChangedWhileKept);
    }
    if (!kept)
        return Refuse(target, failure, refusal);
    NoteChange(fd);
    return true;
}

bool KeptCopies::Refuse(const QByteArray& target, const Failure& failure, WriteOutcome* refusal)
{
    refusal->ok = false;
    refusal->errorNumber = failure.error;
    refusal->path = QFile::decodeName(target);
    refusal->stop = WriteOutcome::Stop::NotKept;
    refusal->notKept = failure.what;
    refusal->keptDistrust = failure.distrust;
    refusal->keptIn = QFile::decodeName(folder_);
    if (folderFd_ >= 0 && !stem_.isEmpty()) {
        RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_);
        stem_.clear();
    }
    return false;
}

// The kept folder, and in it the folder of the file's own (by its inode),
// which an open reaches without listing any other file's; made where missing.
bool KeptCopies::OpenFolders(int fd, KeptRecord* record, Failure* failure)
{
    const OpenedFolder folder = OpenKeptFolder(true);
    if (folder.fd < 0)
        return failure->Set(EACCES, WriteOutcome::Kept::Folder, folder.distrust);
    if (!IdentityOf(fd, &record->identity)) {
        const int error = errno;
        ::close(folder.fd);
        return failure->Set(error, WriteOutcome::Kept::Identity);
    }
    Distrust wrong;
    int error = 0;
    filesFd_ = OpenKeptSubfolder(folder.fd, FilesFolder, true, &error, &wrong);
    ::close(folder.fd);
    folderName_ = InodeFolderName(record->identity.inode);
    const QByteArray files = folder.path + '/' + FilesFolder;
    folder_ = files + '/' + folderName_;
    if (filesFd_ < 0 || !OpenFileFolder(&error, &wrong)) {
        wrong.where = filesFd_ < 0 ? files : folder_;
        return failure->Set(error, WriteOutcome::Kept::Folder, wrong);
    }
    return true;
}

bool KeptCopies::OpenFileFolder(int* error, Distrust* wrong)
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = OpenKeptSubfolder(filesFd_, folderName_, true, error, wrong);
    return folderFd_ >= 0;
}

// The record's temporary first, empty and locked: an open meanwhile leaves
// alone what this save keeps, and one after a kill finds it unheld, a
// leftover of a save that never touched the file. The record is renamed
// into place only once it and both copies are whole.
bool KeptCopies::MakeRecord(const KeptRecord& record, Failure* failure)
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
        if (recordFd_ < 0 && made == ENOENT && !OpenFileFolder(&error, &wrong))
            break;
        if (recordFd_ < 0 && made != EEXIST && made != ENOENT)
            break;
    }
    if (recordFd_ >= 0)
        return true;
    stem_.clear();
    return failure->Set(made, WriteOutcome::Kept::NewRecord);
}

bool KeptCopies::NotKept(WriteOutcome::Kept what, int error, Failure* failure)
{
    return failure->Set(error, what);
}

// Each copy through the descriptor that made it: nothing put at its name
// meanwhile is written through.
int KeptCopies::MakeCopy(const char* suffix)
{
    return ::openat(folderFd_, (stem_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool KeptCopies::KeepTexts(int fd, std::span<const QByteArrayView> pieces, bool append, KeptRecord* record,
                           Failure* failure)
{
    // The sum of a whole new text is taken beside the copying, which it
    // would otherwise add to: the text is in memory and does not change.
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
    // An append's new text is the old one and what is added.
    Sha256 appendSum;
    Sha256* newSum = append ? &appendSum : nullptr;
    if (!KeepOld(fd, newSum, record, failure) || !KeepNew(pieces, newSum, failure))
        return false;
    record->newLength = newLength_;
    if (summing.joinable())
        summing.join();
    record->newSum = append ? appendSum.result() : wholeNewSum;
    return true;
}

// The text before the save, copied in the kernel and read once beside the
// copying for its sum (and an append's).
bool KeptCopies::KeepOld(int fd, Sha256* appendSum, KeptRecord* record, Failure* failure)
{
    const int copy = MakeCopy(OldSuffix);
    if (copy < 0)
        return NotKept(WriteOutcome::Kept::OldText, errno, failure);
    int error = 0;
    Sha256 oldSum;
    qint64 summed = -1;
    std::thread sumOld([&] { summed = oldSum.addFile(fd, appendSum); });
    const qint64 oldLength = copyBytes(fd, copy, -1, &error);
    sumOld.join();
    if (!finishCopy(copy, oldLength >= 0, &error))
        return NotKept(WriteOutcome::Kept::OldText, error, failure);
    if (summed != oldLength)
        return failure->Set(EBUSY, WriteOutcome::Kept::ChangedWhileKept);
    oldLength_ = oldLength;
    record->oldLength = oldLength;
    record->oldSum = oldSum.result();
    return true;
}

// The text being saved (after an append, the old text and what is added).
bool KeptCopies::KeepNew(std::span<const QByteArrayView> pieces, Sha256* appendSum, Failure* failure)
{
    const int copy = MakeCopy(NewSuffix);
    if (copy < 0)
        return NotKept(WriteOutcome::Kept::NewText, errno, failure);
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
        return NotKept(WriteOutcome::Kept::NewText, error, failure);
    newLength_ = at;
    return true;
}

// The record makes the save's texts whole: written, flushed, its path
// noted, then put in place and the folder flushed.
bool KeptCopies::PlaceRecord(const KeptRecord& record, Failure* failure)
{
    int error = 0;
    const QByteArray text = record.Format();
    if (!writeAt(recordFd_, text.constData(), std::size_t(text.size()), 0, &error))
        return NotKept(WriteOutcome::Kept::Record, error, failure);
    if (::fsync(recordFd_) != 0)
        return NotKept(WriteOutcome::Kept::Record, errno, failure);
    // The note of its path before the record: an open of whatever file is
    // at that path later finds it.
    if (!NotePathOfSave(filesFd_, stem_, &error))
        return NotKept(WriteOutcome::Kept::Record, error, failure);
    if (::renameat(folderFd_, (stem_ + PartialSuffix).constData(), folderFd_, (stem_ + RecordSuffix).constData()) != 0)
        return NotKept(WriteOutcome::Kept::Record, errno, failure);
    if (!FlushFolder(folderFd_))
        return NotKept(WriteOutcome::Kept::Record, errno, failure);
    return true;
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

void KeptCopies::Remove()
{
    // The copies before the record: a record without copies is still
    // understood (a finished save); copies without a record would not be.
    RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_);
}

void KeptCopies::Finish(SaveTurn& turn)
{
    // The record first: once it is marked done the save is over, and the
    // next one need not wait for the copies to go. Copies of a record
    // marked done (a kill now) are swept by the next open of the file.
    ::renameat(folderFd_, (stem_ + RecordSuffix).constData(), folderFd_, (stem_ + DoneSuffix).constData());
    turn.Release();
    if (oldLength_ + newLength_ < RemoveSoonFrom) {
        RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_);
        return;
    }
    Removals::Job job;
    job.filesFd = std::exchange(filesFd_, -1);
    job.folderFd = std::exchange(folderFd_, -1);
    job.folderName = folderName_;
    job.recordFd = std::exchange(recordFd_, -1);
    job.stem = stem_;
    Removals::instance().add(std::move(job));
}

}  // namespace platform
