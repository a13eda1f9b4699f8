#include "platform/files/KeptCopies.h"

#include "platform/files/FileName.h"
#include "platform/files/HeldFile.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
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

std::atomic<int> stopAt{-1};
std::atomic<int> stepsSoFar{0};
std::atomic<int> firstFileStep{-1};

constexpr std::size_t CopyChunk = std::size_t(1) << 20;

bool failWith(int* error, int value)
{
    *error = value;
    return false;
}

QString words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

KeptCopies::Stamp stampOf(int fd)
{
    struct stat status {};
    KeptCopies::Stamp stamp;
    if (::fstat(fd, &status) == 0) {
        stamp.size = status.st_size;
        stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        stamp.changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    }
    return stamp;
}

// Sums what is copied on a thread of its own, the copying going on
// meanwhile: the copy and its sum are of the same bytes, read once.
class SumBeside {
public:
    // Chunks of at most `chunk` bytes (no more memory than a small file needs).
    SumBeside(Sha256* first, Sha256* second, std::size_t chunk)
        : first_(first), second_(second), buffers_{std::vector<char>(chunk), std::vector<char>(chunk), std::vector<char>(chunk)},
          worker_([this] { run(); })
    {
    }
    ~SumBeside() { finish(); }
    SumBeside(const SumBeside&) = delete;
    SumBeside& operator=(const SumBeside&) = delete;

    // A buffer to read the next chunk into, once the summing is done with it.
    std::vector<char>& next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return busy_[slot_] == 0; });
        return buffers_[slot_];
    }
    // The chunk just read into it, to be summed.
    void add(qsizetype size)
    {
        {
            const std::lock_guard lock(mutex_);
            busy_[slot_] = size;
            queue_.push_back(slot_);
            slot_ = (slot_ + 1) % Slots;
        }
        changed_.notify_all();
    }
    void finish()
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
    static constexpr int Slots = 3;

    void run()
    {
        for (;;) {
            int slot = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return done_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                slot = queue_.front();
                queue_.pop_front();
            }
            const QByteArrayView chunk(buffers_[slot].data(), busy_[slot]);
            first_->add(chunk);
            if (second_ != nullptr)
                second_->add(chunk);
            {
                const std::lock_guard lock(mutex_);
                busy_[slot] = 0;
            }
            changed_.notify_all();
        }
    }

    Sha256* first_;
    Sha256* second_;
    std::vector<char> buffers_[Slots];
    qsizetype busy_[Slots] = {};
    int slot_ = 0;
    std::deque<int> queue_;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;  // last: it starts once the rest is made
};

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
    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return jobs_.empty() && !working_; });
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
                working_ = false;
                changed_.notify_all();
                changed_.wait(lock, [&] { return done_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                working_ = true;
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
    bool working_ = false;
    bool done_ = false;
    std::thread worker_;
};

// Copies this large or more go after the save returned: removing them
// takes the file system a while.
constexpr qint64 RemoveSoonFrom = qint64(4) << 20;

}  // namespace

void SetStopInPlaceAtForTests(int step)
{
    stepsSoFar.store(0);
    firstFileStep.store(-1);
    stopAt.store(step);
}

int FirstFileStepForTests() { return firstFileStep.load(); }

int StepsPassedForTests() { return stepsSoFar.load(); }

void MarkFileStepForTests()
{
    if (firstFileStep.load() < 0)
        firstFileStep.store(stepsSoFar.load());
}

bool StoppingForTests() { return stopAt.load() >= 0; }

bool StopHereForTests()
{
    const int target = stopAt.load();
    return target >= 0 && stepsSoFar.fetch_add(1) == target;
}

void FinishKeptRemovalsForTests() { Removals::instance().waitIdle(); }

WriteOutcome StoppedForTests()
{
    WriteOutcome outcome;
    outcome.errorNumber = ECANCELED;
    outcome.error = QStringLiteral("stopped for a test");
    return outcome;
}

KeptCopies::~KeptCopies()
{
    for (const int fd : {recordFd_, folderFd_, filesFd_})
        if (fd >= 0)
            ::close(fd);
}

void KeptCopies::NoteChange(int fd) { left_ = stampOf(fd); }

bool KeptCopies::NoteWrite(int fd, qint64 end, bool cut)
{
    const qint64 size = cut ? end : std::max(left_.size, end);
    left_ = stampOf(fd);
    return left_.size == size;
}

bool KeptCopies::StillAsLeft(int fd, int* error) const
{
    const Stamp now = stampOf(fd);
    *error = now.size < 0 ? errno : 0;
    return left_.size >= 0 && now == left_;
}

QString KeptCopies::OldCopy() const { return QFile::decodeName(folder_ + '/' + stem_ + OldSuffix); }

QString KeptCopies::NewCopy() const { return QFile::decodeName(folder_ + '/' + stem_ + NewSuffix); }

bool KeptCopies::Keep(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
                      WriteOutcome* refusal, bool* stopped)
{
    *stopped = false;
    const auto refuse = [&](int error, const QString& why) {
        refusal->ok = false;
        refusal->errorNumber = error;
        refusal->error = QStringLiteral("%1 was not saved, and nothing was written to it: before a file is written in "
                                        "place its texts are kept, and %2")
                             .arg(QFile::decodeName(target), why);
        if (folderFd_ >= 0 && !stem_.isEmpty()) {
            RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_);
            stem_.clear();
        }
        return false;
    };
    const auto stop = [&] {
        *refusal = StoppedForTests();
        *stopped = true;
        return false;
    };
    const OpenedFolder folder = OpenKeptFolder(true);
    if (folder.fd < 0)
        return refuse(EACCES, QStringLiteral("%1.").arg(folder.refusal));
    KeptRecord record;
    record.origin = append ? KeptRecord::Origin::Append : KeptRecord::Origin::Save;
    record.path = target;
    record.time = QDateTime::currentDateTimeUtc();
    if (!IdentityOf(fd, &record.identity)) {
        const int error = errno;
        ::close(folder.fd);
        return refuse(error, words(error));
    }
    // The save's files go in a folder of the file's own (by its inode),
    // which an open reaches without listing any other file's.
    QString wrong;
    int error = 0;
    filesFd_ = OpenKeptSubfolder(folder.fd, FilesFolder, true, &error, &wrong);
    ::close(folder.fd);
    folderName_ = InodeFolderName(record.identity.inode);
    const QByteArray files = folder.path + '/' + FilesFolder;
    folder_ = files + '/' + folderName_;
    if (filesFd_ < 0)
        return refuse(error, QStringLiteral("%1 %2.").arg(QFile::decodeName(files), wrong));
    const auto openFolder = [&] {
        if (folderFd_ >= 0)
            ::close(folderFd_);
        folderFd_ = OpenKeptSubfolder(filesFd_, folderName_, true, &error, &wrong);
        return folderFd_ >= 0;
    };
    if (!openFolder())
        return refuse(error, QStringLiteral("%1 %2.").arg(QFile::decodeName(folder_), wrong));
    // The record's temporary first, empty and locked: an open meanwhile
    // leaves alone what this save keeps, and one after a kill finds it
    // unheld, a leftover of a save that never touched the file. The record
    // is renamed into place only once it and both copies are whole.
    const long longest = LongestFileName(folderFd_);
    int made = 0;
    for (int attempt = 0; recordFd_ < 0 && attempt < 100; ++attempt) {
        stem_ = KeptStem(target, record.identity, record.time, longest);
        recordFd_ = CreateHeld(folderFd_, stem_ + PartialSuffix, 0600);
        made = errno;
        // The folder, found empty, was removed meanwhile by an open: made again.
        if (recordFd_ < 0 && made == ENOENT && !openFolder())
            break;
        if (recordFd_ < 0 && made != EEXIST && made != ENOENT)
            break;
    }
    if (recordFd_ < 0) {
        stem_.clear();
        return refuse(made, QStringLiteral("the record could not be made in %1: %2")
                                .arg(QFile::decodeName(folder_), words(made)));
    }
    if (StopHereForTests())
        return stop();
    // What the file is as its old text is kept: checked again before the
    // file is written.
    const Stamp kept = stampOf(fd);
    // Each copy through the descriptor that made it: nothing put at its
    // name meanwhile is written through.
    const auto makeCopy = [&](const char* suffix) {
        return ::openat(folderFd_, (stem_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    };
    std::vector<char> buffer;
    Sha256 oldSum;
    Sha256 newSum;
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
    const auto copyFile = [&](int copy, Sha256* first, Sha256* second, qint64* length) {
        struct stat status {};
        const qint64 size = ::fstat(fd, &status) == 0 ? status.st_size : qint64(CopyChunk);
        SumBeside summing(first, second, std::size_t(std::clamp<qint64>(size + 1, 4096, qint64(CopyChunk))));
        for (qint64 at = 0;;) {
            std::vector<char>& chunk = summing.next();
            const ssize_t got = readAt(fd, chunk.data(), chunk.size(), at);
            if (got < 0)
                return (error = errno), false;
            if (got == 0) {
                *length = at;
                return true;
            }
            if (!writeAt(copy, chunk.data(), std::size_t(got), at, &error))
                return false;
            summing.add(got);
            startWriteback(copy, at, got);
            at += got;
            if (StopHereForTests())
                return (error = -1), false;
        }
    };
    const auto finishCopy = [&](int copy, bool ok) {
        if (ok && StopHereForTests())
            ok = failWith(&error, -1);
        if (ok && ::fsync(copy) != 0)
            ok = failWith(&error, errno);
        if (::close(copy) != 0 && ok)
            ok = failWith(&error, errno);
        return ok;
    };
    const auto failed = [&](const char* what) {
        if (error == -1)
            return stop();
        return refuse(error, QStringLiteral("%1 could not be kept in %2: %3")
                                 .arg(QLatin1String(what), QFile::decodeName(folder_), words(error)));
    };
    // The text before the save.
    int copy = makeCopy(OldSuffix);
    if (copy < 0)
        return (error = errno), failed("the text before the save");
    if (StopHereForTests())
        return ::close(copy), stop();
    qint64 oldLength = 0;
    const bool oldKept = copyFile(copy, &oldSum, append ? &newSum : nullptr, &oldLength);
    if (!finishCopy(copy, oldKept))
        return failed("the text before the save");
    oldLength_ = oldLength;
    record.oldLength = oldLength;
    record.oldSum = oldSum.result();
    // The text being saved (after an append, the old text and what is added).
    copy = makeCopy(NewSuffix);
    if (copy < 0)
        return (error = errno), failed("the text being saved");
    if (StopHereForTests())
        return ::close(copy), stop();
    bool newKept = true;
    qint64 at = 0;
    if (append) {
        // The old text again, from the copy just flushed: the file may grow meanwhile.
        const int oldCopy = ::openat(folderFd_, (stem_ + OldSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        buffer.resize(std::size_t(std::clamp<qint64>(oldLength, 4096, qint64(CopyChunk))));
        newKept = oldCopy >= 0;
        if (!newKept)
            error = errno;
        while (newKept && at < oldLength) {
            const ssize_t got = readAt(oldCopy, buffer.data(), buffer.size(), at);
            if (got <= 0)
                newKept = failWith(&error, got < 0 ? errno : EIO);
            else
                newKept = writeAt(copy, buffer.data(), std::size_t(got), at, &error);
            if (newKept)
                startWriteback(copy, at, got);
            at += got;
        }
        if (oldCopy >= 0)
            ::close(oldCopy);
    }
    for (const QByteArrayView piece : pieces) {
        if (!newKept)
            break;
        if (append)
            newSum.add(piece);
        for (qsizetype done = 0; newKept && done < piece.size();) {
            const qsizetype step = std::min<qsizetype>(piece.size() - done, qsizetype(CopyChunk));
            newKept = writeAt(copy, piece.data() + done, std::size_t(step), at, &error);
            startWriteback(copy, at, step);
            at += step;
            done += step;
        }
        if (newKept && StopHereForTests())
            newKept = failWith(&error, -1);
    }
    if (!finishCopy(copy, newKept))
        return failed("the text being saved");
    record.newLength = at;
    newLength_ = at;
    if (summing.joinable())
        summing.join();
    record.newSum = append ? newSum.result() : wholeNewSum;
    // The record makes it whole: written, flushed, then put in place.
    const QByteArray text = record.Format();
    if (!writeAt(recordFd_, text.constData(), std::size_t(text.size()), 0, &error))
        return failed("the record");
    if (StopHereForTests())
        return stop();
    if (::fsync(recordFd_) != 0)
        return (error = errno), failed("the record");
    if (StopHereForTests())
        return stop();
    // The note of its path before the record: an open of whatever file is
    // at that path later finds it.
    if (!NotePathOfSave(filesFd_, stem_, &error))
        return failed("the record");
    if (::renameat(folderFd_, (stem_ + PartialSuffix).constData(), folderFd_, (stem_ + RecordSuffix).constData()) != 0)
        return (error = errno), failed("the record");
    if (StopHereForTests())
        return stop();
    if (!FlushFolder(folderFd_))
        return (error = errno), failed("the record");
    if (StopHereForTests())
        return stop();
    // Just before the file is written: it still holds the text kept as old
    // (a program that does not take turns may have written it meanwhile).
    if (stampOf(fd) != kept || kept.size != oldLength)
        return refuse(EBUSY, QStringLiteral("another program changed it while its texts were kept; try again"));
    NoteChange(fd);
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
    std::vector<char> buffer(std::size_t(std::clamp<qint64>(oldLength_, 4096, qint64(CopyChunk))));
    for (qint64 at = 0; ok && at < oldLength_;) {
        const ssize_t got = readAt(copy, buffer.data(), buffer.size(), at);
        if (got <= 0) {
            *error = got < 0 ? errno : EIO;
            ok = false;
            break;
        }
        ok = writeAt(fd, buffer.data(), std::size_t(got), at, error);
        at += got;
    }
    ::close(copy);
    if (ok && ::ftruncate(fd, oldLength_) != 0)
        ok = failWith(error, errno);
    if (ok && ::fsync(fd) != 0)
        ok = failWith(error, errno);
    return ok;
}

bool KeptCopies::Remove()
{
    // The copies before the record: a record without copies is still
    // understood (a finished save); copies without a record would not be.
    for (const char* suffix : {NewSuffix, OldSuffix}) {
        if (StopHereForTests())
            return false;
        ::unlinkat(folderFd_, (stem_ + suffix).constData(), 0);
    }
    if (StopHereForTests())
        return false;
    ::unlinkat(folderFd_, (stem_ + RecordSuffix).constData(), 0);
    if (StopHereForTests())
        return false;
    FlushFolder(folderFd_);
    // The record gone, the note of its path and the emptied folders go.
    DropPathOfSave(filesFd_, stem_);
    DropEmptyFolder(filesFd_, folderName_);
    return true;
}

bool KeptCopies::Finish(SaveTurn& turn)
{
    // The record first: once it is marked done the save is over, and the
    // next one need not wait for the copies to go. Copies of a record
    // marked done (a kill now) are swept by the next open of the file.
    if (StopHereForTests())
        return false;
    ::renameat(folderFd_, (stem_ + RecordSuffix).constData(), folderFd_, (stem_ + DoneSuffix).constData());
    turn.Release();
    if (StopHereForTests())
        return false;
    if (StoppingForTests() || oldLength_ + newLength_ < RemoveSoonFrom) {
        RemoveKeptFiles(filesFd_, folderFd_, folderName_, stem_);
        return true;
    }
    Removals::Job job;
    job.filesFd = std::exchange(filesFd_, -1);
    job.folderFd = std::exchange(folderFd_, -1);
    job.folderName = folderName_;
    job.recordFd = std::exchange(recordFd_, -1);
    job.stem = stem_;
    Removals::instance().add(std::move(job));
    return true;
}

}  // namespace platform
