#include "platform/files/KeptCopies.h"

#include "platform/files/FileName.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

WriteOutcome StoppedForTests()
{
    WriteOutcome outcome;
    outcome.errorNumber = ECANCELED;
    outcome.error = QStringLiteral("stopped for a test");
    return outcome;
}

KeptCopies::~KeptCopies()
{
    if (recordFd_ >= 0)
        ::close(recordFd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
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
            for (const char* suffix : {NewSuffix, OldSuffix, RecordSuffix})
                ::unlinkat(folderFd_, (stem_ + suffix).constData(), 0);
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
    folderFd_ = folder.fd;
    folder_ = folder.path;
    KeptRecord record;
    record.origin = append ? KeptRecord::Origin::Append : KeptRecord::Origin::Save;
    record.path = target;
    record.time = QDateTime::currentDateTimeUtc();
    if (!IdentityOf(fd, &record.identity))
        return refuse(errno, words(errno));
    // The record first, empty and locked: an open meanwhile leaves alone
    // what this save keeps, and one after a kill before the record was
    // whole finds it empty (the file then untouched).
    const long longest = LongestFileName(folderFd_);
    for (int attempt = 0; recordFd_ < 0 && attempt < 100; ++attempt) {
        stem_ = KeptStem(target, record.identity.inode, record.time, longest);
        recordFd_ = ::openat(folderFd_, (stem_ + RecordSuffix).constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (recordFd_ < 0 && errno != EEXIST)
            break;
    }
    if (recordFd_ < 0) {
        const int error = errno;
        stem_.clear();
        return refuse(error, QStringLiteral("the record could not be made in %1: %2")
                                 .arg(QFile::decodeName(folder_), words(error)));
    }
    ::flock(recordFd_, LOCK_EX);
    if (StopHereForTests())
        return stop();
    // Each copy through the descriptor that made it: nothing put at its
    // name meanwhile is written through.
    const auto makeCopy = [&](const char* suffix) {
        return ::openat(folderFd_, (stem_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    };
    std::vector<char> buffer(CopyChunk);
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
    int error = 0;
    const auto copyFile = [&](int copy, Sha256* first, Sha256* second, qint64* length) {
        for (qint64 at = 0;;) {
            const ssize_t got = readAt(fd, buffer.data(), buffer.size(), at);
            if (got < 0)
                return (error = errno), false;
            if (got == 0) {
                *length = at;
                return true;
            }
            first->add(QByteArrayView(buffer.data(), got));
            if (second != nullptr)
                second->add(QByteArrayView(buffer.data(), got));
            if (!writeAt(copy, buffer.data(), std::size_t(got), at, &error))
                return false;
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
    if (summing.joinable())
        summing.join();
    record.newSum = append ? newSum.result() : wholeNewSum;
    // The record makes it whole.
    const QByteArray text = record.Format();
    if (!writeAt(recordFd_, text.constData(), std::size_t(text.size()), 0, &error))
        return failed("the record");
    if (StopHereForTests())
        return stop();
    if (::fsync(recordFd_) != 0)
        return (error = errno), failed("the record");
    if (StopHereForTests())
        return stop();
    if (!FlushFolder(folderFd_))
        return (error = errno), failed("the record");
    if (StopHereForTests())
        return stop();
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
    std::vector<char> buffer(CopyChunk);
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
    return true;
}

}  // namespace platform
