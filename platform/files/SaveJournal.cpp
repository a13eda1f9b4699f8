#include "platform/files/SaveJournal.h"

#include "platform/files/FileName.h"
#include "platform/files/RecoveryReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char JournalMagic[8] = {'T', 'V', 'X', 'J', 'R', 'N', 'L', '\n'};
// Journals of the first version hold the old content (or length) alone:
// nothing proves what state they left the file in, so they never roll back.
constexpr quint32 FirstVersion = 1;
// The second version has a checksum of each block of the new content, the
// third one of each sector (a power loss tears a block at its sectors).
constexpr quint32 BlockVersion = 2;
constexpr quint32 JournalVersion = 3;
constexpr quint32 KindContent = 1;
constexpr quint32 KindLength = 2;
constexpr quint32 BirthKnown = 1;
constexpr quint32 MaxPathLength = 64 * 1024;
constexpr std::size_t CopyChunk = std::size_t(1) << 20;
static_assert(CopyChunk % JournalBlockSize == 0 && JournalBlockSize % JournalSectorSize == 0);

struct FirstHeader {
    char magic[8];
    quint32 version;
    quint32 kind;
    quint64 device;
    quint64 inode;
    qint64 oldSize;
    quint32 pathLength;
    quint32 reserved;
    quint64 checksum;  // of the path, the content and the header (with this 0)
};
static_assert(sizeof(FirstHeader) == 56);

// Followed by the path, the checksums of the new blocks (or sectors), then
// (for a save) the old content. The same in the second and third version.
struct JournalHeader {
    char magic[8];
    quint32 version;
    quint32 kind;
    quint64 device;
    quint64 inode;
    qint64 birthSeconds;
    quint32 birthNanoseconds;
    quint32 flags;
    qint64 oldSize;
    qint64 newSize;  // of the new content; for an append, the appended length
    quint32 pathLength;
    quint32 reserved;
    quint64 checksum;  // of the path, the checksums, the content and the header (with this 0)
};
static_assert(sizeof(JournalHeader) == 80);

// A fast checksum of a stream of bytes, the same however it is cut into
// pieces: a journal torn by a crash does not pass it.
class Checksum {
public:
    void add(const char* data, std::size_t size)
    {
        length_ += size;
        while (size > 0 && filled_ != 0) {
            pending_ |= quint64(static_cast<unsigned char>(*data++)) << (8 * filled_);
            --size;
            if (++filled_ == 8)
                flush();
        }
        for (; size >= 8; data += 8, size -= 8) {
            quint64 word = 0;
            std::memcpy(&word, data, 8);
            mix(word);
        }
        while (size > 0) {
            pending_ |= quint64(static_cast<unsigned char>(*data++)) << (8 * filled_);
            --size;
            ++filled_;
        }
    }
    quint64 value() const
    {
        quint64 h = state_;
        h ^= pending_ + 0x9E3779B97F4A7C15ull * (filled_ + 1);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= length_;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

private:
    void mix(quint64 word)
    {
        state_ ^= word;
        state_ *= 0x9E3779B97F4A7C15ull;
        state_ ^= state_ >> 29;
    }
    void flush()
    {
        mix(pending_);
        pending_ = 0;
        filled_ = 0;
    }
    quint64 state_ = 0x243F6A8885A308D3ull;
    quint64 pending_ = 0;
    quint64 length_ = 0;
    int filled_ = 0;
};

quint64 checksumOf(const char* data, std::size_t size)
{
    Checksum sum;
    sum.add(data, size);
    return sum.value();
}

// The units (blocks or sectors) a write of `size` bytes from `start`
// touches, cut at multiples of the unit; start + size must not overflow.
qint64 unitCount(qint64 start, qint64 size, qint64 unit)
{
    return size == 0 ? 0 : (start + size - 1) / unit - start / unit + 1;
}

// The checksum of each such unit of the bytes the pieces make.
std::vector<quint64> unitSums(std::span<const QByteArrayView> pieces, qint64 start, qint64 unit)
{
    std::vector<quint64> sums;
    Checksum sum;
    bool open = false;
    qint64 at = start;
    for (const QByteArrayView piece : pieces) {
        const char* data = piece.data();
        for (qint64 left = piece.size(); left > 0;) {
            const qint64 step = std::min(left, unit - at % unit);
            sum.add(data, std::size_t(step));
            open = true;
            data += step;
            left -= step;
            at += step;
            if (at % unit == 0) {
                sums.push_back(sum.value());
                sum = Checksum();
                open = false;
            }
        }
    }
    if (open)
        sums.push_back(sum.value());
    return sums;
}

QString words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A file system that cannot flush a folder says EINVAL: nothing more can be done there.
bool flushFolder(int folderFd, int* error)
{
    if (::fsync(folderFd) == 0 || errno == EINVAL)
        return true;
    *error = errno;
    return false;
}

bool flushFolder(const QByteArray& folder, int* error)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool flushed = flushFolder(fd, error);
    ::close(fd);
    return flushed;
}

QByteArray homeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? QByteArray(user->pw_dir) : QByteArray("/tmp");
    }
    return home;
}

QByteArray journalFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/'))
        cache = homeFolder() + "/.cache";
    return cache + "/Talvex/journal";
}

QByteArray keptFolder()
{
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = homeFolder() + "/.local/share";
    return data + "/Talvex/kept";
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray leafOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Makes the folder and those above it that are missing, for the user alone;
// each one made is flushed into its parent.
bool makeFolder(const QByteArray& folder, int* error)
{
    struct stat status {};
    if (::stat(folder.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) || ((*error = ENOTDIR), false);
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0 && !makeFolder(folder.left(slash), error))
        return false;
    if (::mkdir(folder.constData(), 0700) != 0) {
        if (errno == EEXIST)
            return true;
        *error = errno;
        return false;
    }
    return flushFolder(slash > 0 ? folder.left(slash) : QByteArray("/"), error);
}

// What is wrong with a folder or journal that another user could have put
// there or may read; null when it is the user's alone.
const char* notPrivate(const struct stat& status)
{
    if (status.st_uid != ::geteuid())
        return "is owned by another user";
    if ((status.st_mode & 077) != 0)
        return "is open to other users";
    return nullptr;
}

// The folder, open, when it is a folder of the user's alone (not reached
// through a link at its own name); -1 otherwise, *wrong saying why when it
// is there but may not be used.
int openPrivateFolder(const QByteArray& folder, const char** wrong)
{
    *wrong = nullptr;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link at its name fails as no folder (ENOTDIR) or as a link (ELOOP).
        const int error = errno;
        struct stat status {};
        if ((error == ELOOP || error == ENOTDIR) && ::lstat(folder.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            *wrong = "is a symbolic link";
        errno = error;
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (*wrong = notPrivate(status)) != nullptr) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

QByteArray journalLeaf(quint64 device, quint64 inode)
{
    return QByteArray::number(device, 16) + '-' + QByteArray::number(inode, 16) + ".journal";
}

bool readAt(int fd, char* data, std::size_t size, qint64 offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // shorter than it was
            return false;
        }
        data += got;
        size -= std::size_t(got);
        offset += got;
    }
    return true;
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

// Takes the lock of the journal open as fd, and checks that the name still
// leads to it (another program may have removed it meanwhile).
enum class Lock { Held, Busy, Gone };
Lock lockJournal(int fd, int folderFd, const QByteArray& leaf)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Lock::Busy;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::fstatat(folderFd, leaf.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
        return Lock::Gone;
    return Lock::Held;
}

bool birthOf(int fd, qint64* seconds, quint32* nanoseconds)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return false;
    *seconds = info.stx_btime.tv_sec;
    *nanoseconds = info.stx_btime.tv_nsec;
    return true;
}

// A journal as read back.
struct Journal {
    bool append = false;
    bool knowsNew = false;  // it has the new length and checksums
    qint64 unit = JournalBlockSize;  // what each checksum covers
    quint64 device = 0;
    quint64 inode = 0;
    bool birthKnown = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
    qint64 oldSize = 0;
    qint64 newSize = 0;
    QByteArray path;
    std::vector<quint64> sums;
    qint64 contentOffset = 0;  // where the old content lies in it
};

// Reads a journal whose every part is whole and within bounds; false for
// one damaged or of no known form. Every size is checked against what is
// left of the journal's real size before it is used.
bool readWholeJournal(int fd, qint64 size, Journal* journal)
{
    char start[sizeof(FirstHeader)];
    if (size < qint64(sizeof start) || !readAt(fd, start, sizeof start, 0)
        || std::memcmp(start, JournalMagic, sizeof JournalMagic) != 0)
        return false;
    quint32 version = 0;
    std::memcpy(&version, start + sizeof JournalMagic, sizeof version);
    quint32 kind = 0;
    qint64 left = 0;  // bytes after the header not yet accounted for
    std::size_t headerSize = 0;
    JournalHeader header {};
    FirstHeader first {};
    if (version == FirstVersion) {
        std::memcpy(&first, start, sizeof first);
        kind = first.kind;
        headerSize = sizeof first;
        journal->device = first.device;
        journal->inode = first.inode;
        journal->oldSize = first.oldSize;
        header.pathLength = first.pathLength;
    } else if (version == BlockVersion || version == JournalVersion) {
        if (size < qint64(sizeof header) || !readAt(fd, reinterpret_cast<char*>(&header), sizeof header, 0))
            return false;
        kind = header.kind;
        headerSize = sizeof header;
        journal->knowsNew = true;
        journal->unit = version == BlockVersion ? JournalBlockSize : JournalSectorSize;
        journal->device = header.device;
        journal->inode = header.inode;
        journal->birthKnown = (header.flags & BirthKnown) != 0;
        journal->birthSeconds = header.birthSeconds;
        journal->birthNanoseconds = header.birthNanoseconds;
        journal->oldSize = header.oldSize;
        journal->newSize = header.newSize;
    } else {
        return false;
    }
    const quint32 pathLength = header.pathLength;
    journal->append = kind == KindLength;
    left = size - qint64(headerSize);
    if ((kind != KindContent && kind != KindLength) || pathLength == 0 || pathLength > MaxPathLength
        || qint64(pathLength) > left || journal->oldSize < 0 || journal->newSize < 0)
        return false;
    left -= pathLength;
    qint64 units = 0;
    if (journal->knowsNew) {
        if (journal->append && journal->newSize > std::numeric_limits<qint64>::max() - journal->oldSize)
            return false;
        units = unitCount(journal->append ? journal->oldSize : 0, journal->newSize, journal->unit);
        if (units > left / qint64(sizeof(quint64)))
            return false;
        left -= units * qint64(sizeof(quint64));
    }
    const qint64 content = journal->append ? 0 : journal->oldSize;
    if (content != left)
        return false;
    journal->path.resize(pathLength);
    if (!readAt(fd, journal->path.data(), pathLength, qint64(headerSize)) || journal->path.contains('\0'))
        return false;
    Checksum sum;
    sum.add(journal->path.constData(), pathLength);
    journal->sums.resize(std::size_t(units));
    if (units > 0) {
        const std::size_t bytes = std::size_t(units) * sizeof(quint64);
        if (!readAt(fd, reinterpret_cast<char*>(journal->sums.data()), bytes, qint64(headerSize) + pathLength))
            return false;
        sum.add(reinterpret_cast<const char*>(journal->sums.data()), bytes);
    }
    journal->contentOffset = qint64(headerSize) + pathLength + units * qint64(sizeof(quint64));
    std::vector<char> buffer(std::size_t(std::min<qint64>(content, qint64(CopyChunk))));
    for (qint64 offset = 0; offset < content;) {
        const std::size_t step = std::size_t(std::min<qint64>(content - offset, qint64(buffer.size())));
        if (!readAt(fd, buffer.data(), step, journal->contentOffset + offset))
            return false;
        sum.add(buffer.data(), step);
        offset += qint64(step);
    }
    quint64 recorded = 0;
    if (version == FirstVersion) {
        recorded = first.checksum;
        first.checksum = 0;
        sum.add(reinterpret_cast<const char*>(&first), sizeof first);
    } else {
        recorded = header.checksum;
        header.checksum = 0;
        sum.add(reinterpret_cast<const char*>(&header), sizeof header);
    }
    return sum.value() == recorded;
}

// What a journal is, as read.
enum class Found {
    Whole,      // it passed its check
    Unwritten,  // its header was never written: made by a save cut short before it touched the file
    Damaged,    // it fails its check
    Newer,      // of a version this one does not know
};

Found readJournal(int fd, qint64 size, Journal* journal)
{
    // The header goes last, after all behind it is flushed: one still blank
    // is all a save cut short while it made the journal leaves.
    char start[sizeof(FirstHeader)] {};
    const std::size_t head = std::size_t(std::min<qint64>(size, qint64(sizeof start)));
    if (!readAt(fd, start, head, 0))
        return Found::Damaged;
    if (std::all_of(start, start + head, [](char c) { return c == 0; }))
        return Found::Unwritten;
    quint32 version = 0;
    if (head == sizeof start)
        std::memcpy(&version, start + sizeof JournalMagic, sizeof version);
    if (head == sizeof start && std::memcmp(start, JournalMagic, sizeof JournalMagic) == 0 && version > JournalVersion
        && version < 1000)
        return Found::Newer;
    return readWholeJournal(fd, size, journal) ? Found::Whole : Found::Damaged;
}

// The recorded path of a journal, read without its check: enough to tell
// whose name it bears. Empty when there is none to read.
QByteArray peekRecordedPath(int fd, qint64 size)
{
    JournalHeader header {};
    if (size < qint64(sizeof(FirstHeader)) || !readAt(fd, reinterpret_cast<char*>(&header), sizeof(FirstHeader), 0)
        || std::memcmp(header.magic, JournalMagic, sizeof JournalMagic) != 0)
        return QByteArray();
    qint64 at = 0;
    quint32 length = 0;
    if (header.version == FirstVersion) {
        FirstHeader first {};
        std::memcpy(&first, &header, sizeof first);
        at = sizeof first;
        length = first.pathLength;
    } else if ((header.version == BlockVersion || header.version == JournalVersion) && size >= qint64(sizeof header)
               && readAt(fd, reinterpret_cast<char*>(&header), sizeof header, 0)) {
        at = sizeof header;
        length = header.pathLength;
    }
    QByteArray path;
    if (at == 0 || length == 0 || length > MaxPathLength || at + length > size)
        return path;
    path.resize(length);
    return readAt(fd, path.data(), length, at) ? path : QByteArray();
}

// What an interrupted save left the file as.
enum class State {
    Old,       // as it was before that save: nothing to put back
    Finished,  // the whole new content: the save is done
    Torn,      // as that save can have left it: to be put back
    Changed,   // in a state that save cannot have left: changed since
    Unread,    // it could not be read
};

// Reads the file and the old content side by side, a chunk at a time: each
// unit (block or sector) must be old or new. The file grows write by write
// but is cut shorter at once.
State examineSave(int fd, qint64 length, int journalFd, const Journal& journal, int* error)
{
    const qint64 oldSize = journal.oldSize;
    const qint64 newSize = journal.newSize;
    const qint64 unit = journal.unit;
    if (length < std::min(oldSize, newSize) || length > std::max(oldSize, newSize)
        || (oldSize > newSize && length != oldSize && length != newSize))
        return State::Changed;
    bool allOld = length == oldSize;
    bool allNew = journal.knowsNew && length == newSize;
    std::vector<char> file(std::size_t(std::min<qint64>(std::max<qint64>(length, 1), qint64(CopyChunk))));
    std::vector<char> old(file.size());
    for (qint64 chunk = 0; chunk < length; chunk += qint64(file.size())) {
        const qint64 fileEnd = std::min(length, chunk + qint64(file.size()));
        const qint64 oldEnd = std::clamp(oldSize, chunk, fileEnd);
        if (!readAt(fd, file.data(), std::size_t(fileEnd - chunk), chunk)
            || !readAt(journalFd, old.data(), std::size_t(oldEnd - chunk), journal.contentOffset + chunk)) {
            *error = errno != 0 ? errno : EIO;
            return State::Unread;
        }
        for (qint64 start = chunk; start < fileEnd; start += unit) {
            const qint64 end = std::min(fileEnd, start + unit);
            const char* bytes = file.data() + (start - chunk);
            const auto sameAsOld = [&](qint64 from, qint64 to) {
                return to <= oldSize
                    && std::memcmp(bytes + (from - start), old.data() + (from - chunk), std::size_t(to - from)) == 0;
            };
            const bool isOld = sameAsOld(start, end);
            // The new unit whole, and past the new end (before the file was
            // cut to it) the old bytes.
            const qint64 newEnd = std::min(newSize, start + unit);
            const bool isNew = journal.knowsNew && start < newSize && newEnd <= end
                            && checksumOf(bytes, std::size_t(newEnd - start)) == journal.sums[std::size_t(start / unit)]
                            && (newEnd == end || sameAsOld(newEnd, end));
            if (!isOld && !isNew)
                return State::Changed;
            allOld = allOld && isOld;
            allNew = allNew && isNew;
        }
    }
    return allNew ? State::Finished : allOld ? State::Old : State::Torn;
}

// After an append: the old length, then whole units of the appended bytes.
State examineAppend(int fd, qint64 length, const Journal& journal, int* error)
{
    const qint64 oldSize = journal.oldSize;
    const qint64 end = oldSize + journal.newSize;
    const qint64 unit = journal.unit;
    if (length < oldSize || length > end)
        return State::Changed;
    if (length == oldSize)
        return State::Old;
    if (length != end && length % unit != 0)
        return State::Changed;
    std::vector<char> bytes(static_cast<std::size_t>(unit));
    std::size_t index = 0;
    for (qint64 start = oldSize; start < length; ++index) {
        const qint64 stop = std::min(length, (start / unit + 1) * unit);
        if (!readAt(fd, bytes.data(), std::size_t(stop - start), start)) {
            *error = errno != 0 ? errno : EIO;
            return State::Unread;
        }
        if (checksumOf(bytes.data(), std::size_t(stop - start)) != journal.sums[index])
            return State::Changed;
        start = stop;
    }
    return length == end ? State::Finished : State::Torn;
}

State examine(int fd, qint64 length, int journalFd, const Journal& journal, int* error)
{
    if (!journal.knowsNew) {
        if (length != journal.oldSize)
            return State::Changed;
        if (journal.append)
            return State::Old;
        Journal asOld = journal;
        asOld.newSize = journal.oldSize;  // no unit passes as new
        return examineSave(fd, length, journalFd, asOld, error);
    }
    return journal.append ? examineAppend(fd, length, journal, error)
                          : examineSave(fd, length, journalFd, journal, error);
}

// The journal's file is this one: the same device and inode, born at the
// same time where both births are known (an inode number is given again
// to a new file once the old one is gone).
bool isFileOf(const Journal& journal, quint64 device, quint64 inode, bool born, qint64 seconds, quint32 nanoseconds)
{
    return journal.device == device && journal.inode == inode
        && (!journal.birthKnown || !born || (seconds == journal.birthSeconds && nanoseconds == journal.birthNanoseconds));
}

bool isFileOf(const Journal& journal, int folderFd, const char* name, int flags)
{
    struct statx info {};
    if (::statx(folderFd, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0 || !S_ISREG(info.stx_mode))
        return false;
    const bool born = (info.stx_mask & STATX_BTIME) != 0;
    return isFileOf(journal, quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), info.stx_ino, born,
                    info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
}

// Whether the journal's file is still there: at its recorded name, or under
// another name in that folder (a hard link). One elsewhere is not seen.
bool fileLivesOn(const Journal& journal)
{
    if (isFileOf(journal, AT_FDCWD, journal.path.constData(), 0))
        return true;
    DIR* listing = ::opendir(folderOf(journal.path).constData());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = found ? nullptr : ::readdir(listing))
        found = entry->d_ino == journal.inode && isFileOf(journal, ::dirfd(listing), entry->d_name, AT_SYMLINK_NOFOLLOW);
    ::closedir(listing);
    return found;
}

// Copies the kept content from the journal into the file and cuts the file
// to its old length; flushed.
bool putBack(int journal, qint64 contentOffset, bool lengthOnly, qint64 oldSize, int fd, int* error)
{
    if (lengthOnly) {
        struct stat now {};
        if (::fstat(fd, &now) != 0) {
            *error = errno;
            return false;
        }
        // Only what an append added goes; a file cut shorter meanwhile is not lengthened.
        if (now.st_size > oldSize && ::ftruncate(fd, oldSize) != 0) {
            *error = errno;
            return false;
        }
    } else {
        std::vector<char> buffer(std::size_t(std::min<qint64>(std::max<qint64>(oldSize, 1), qint64(CopyChunk))));
        for (qint64 offset = 0; offset < oldSize;) {
            const std::size_t step = std::size_t(std::min<qint64>(oldSize - offset, qint64(buffer.size())));
            if (!readAt(journal, buffer.data(), step, contentOffset + offset)) {
                *error = errno != 0 ? errno : EIO;
                return false;
            }
            if (!writeAt(fd, buffer.data(), step, offset, error))
                return false;
            offset += qint64(step);
        }
        if (::ftruncate(fd, oldSize) != 0) {
            *error = errno;
            return false;
        }
    }
    if (::fsync(fd) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

void removeJournal(int folderFd, const QByteArray& leaf)
{
    ::unlinkat(folderFd, leaf.constData(), 0);
    ::fsync(folderFd);
}

// A kept copy's name: the file's name, then `tail` (the time of the save,
// a counter, what it is), within the longest name the folder takes.
QByteArray keptName(QByteArray name, const QByteArray& tail, long longest)
{
    if (name.isEmpty() || name == "." || name == "..")
        name = "file";
    return FitFileName(name, tail, longest);
}

// Copies `length` bytes of `source` from `offset` to a new file of the
// user's alone in the kept folder, which must be a folder of the user's
// alone as well. The copy is written through the descriptor that made it,
// so that nothing put at its name meanwhile is written through. Its path;
// empty with *why saying what failed.
QString keepCopy(int source, qint64 offset, qint64 length, const QByteArray& name, qint64 when, const char* kind,
                 QString* why)
{
    const QByteArray folder = keptFolder();
    int error = 0;
    if (!makeFolder(folder, &error)) {
        *why = words(error);
        return QString();
    }
    const char* wrong = nullptr;
    const int folderFd = openPrivateFolder(folder, &wrong);
    if (folderFd < 0) {
        *why = wrong != nullptr ? QStringLiteral("the folder %1").arg(QLatin1String(wrong)) : words(errno);
        return QString();
    }
    const long longest = LongestFileName(folderFd);
    const QByteArray stamp =
        QDateTime::fromSecsSinceEpoch(when).toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    QByteArray leaf;
    int fd = -1;
    for (int counter = 1; fd < 0 && counter <= 1000; ++counter) {
        leaf = keptName(name, '.' + stamp + (counter > 1 ? '-' + QByteArray::number(counter) : QByteArray()) + kind,
                        longest);
        fd = ::openat(folderFd, leaf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *why = words(errno);
        ::close(folderFd);
        return QString();
    }
    bool ok = true;
    std::vector<char> buffer(std::size_t(std::min<qint64>(std::max<qint64>(length, 1), qint64(CopyChunk))));
    for (qint64 done = 0; ok && done < length;) {
        const std::size_t step = std::size_t(std::min<qint64>(length - done, qint64(buffer.size())));
        if (!readAt(source, buffer.data(), step, offset + done))
            ok = ((error = errno), false);
        else
            ok = writeAt(fd, buffer.data(), step, done, &error);
        done += qint64(step);
    }
    if (ok && ::fsync(fd) != 0)
        ok = ((error = errno), false);
    if (::close(fd) != 0 && ok)
        ok = ((error = errno), false);
    ok = ok && flushFolder(folderFd, &error);
    if (!ok) {
        ::unlinkat(folderFd, leaf.constData(), 0);
        *why = words(error != 0 ? error : EIO);
    }
    ::close(folderFd);
    return ok ? QFile::decodeName(folder + '/' + leaf) : QString();
}

QString absoluteName(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// The name with every link resolved, also for a file not there (its folder
// resolved); empty when the folder is not there either.
QString resolvedName(const QString& path)
{
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

// Both name the same place.
bool sameName(const QString& one, const QString& other)
{
    if (absoluteName(one) == absoluteName(other))
        return true;
    const QString resolved = resolvedName(one);
    return !resolved.isEmpty() && resolved == resolvedName(other);
}

// The file opened, and the name it was saved under where that is another.
QString shownAs(const QString& opened, const QByteArray& recorded)
{
    const QString saved = QFile::decodeName(recorded);
    return absoluteName(opened) == absoluteName(saved) ? opened : QStringLiteral("%1 (saved as %2)").arg(opened, saved);
}

// A journal of the file that may not be used: it stays, and the user hears
// that the file may be torn.
RecoveryOutcome refused(const QString& opened, const QByteArray& journal, const QString& why)
{
    RecoveryOutcome outcome;
    outcome.kind = RecoveryOutcome::Kind::Refused;
    outcome.message = QStringLiteral("The file %1 was left as it is, but it may be part new, part old: a save of it was "
                                     "cut short, and its journal %2 was not used, as %3.")
                          .arg(opened, QFile::decodeName(journal), why);
    return outcome;
}

qint64 timeOf(const struct stat& journalStatus) { return qint64(journalStatus.st_mtim.tv_sec); }

// A journal that fails its check: not acted on, but kept apart, since it
// may hold the only copy of the file's old content.
RecoveryOutcome keepDamaged(const QString& opened, int journal, const struct stat& journalStatus, int folderFd,
                            const QByteArray& folder, const QByteArray& leaf)
{
    RecoveryOutcome outcome;
    outcome.kind = RecoveryOutcome::Kind::Damaged;
    const QString said = QStringLiteral("A save of %1 was cut short, and its journal, which holds what the file was "
                                        "before that save, is damaged. The file was left as it is, and may be part new, "
                                        "part old; ")
                             .arg(opened);
    QString why;
    outcome.kept = keepCopy(journal, 0, journalStatus.st_size, leafOf(QFile::encodeName(opened)), timeOf(journalStatus),
                            ".journal", &why);
    if (outcome.kept.isEmpty()) {
        outcome.message = said + QStringLiteral("the journal stays in %1, as it could not be kept in %2: %3.")
                                     .arg(QFile::decodeName(folder + '/' + leaf), QFile::decodeName(keptFolder()), why);
        return outcome;
    }
    outcome.message = said + QStringLiteral("the journal is kept in %1.").arg(outcome.kept);
    removeJournal(folderFd, leaf);
    return outcome;
}

// A whole journal whose file is not the one opened: it says nothing about
// that one. Once its own file is gone it ends, its old content kept apart.
RecoveryOutcome endIfGone(const Journal& journal, int journalFd, const struct stat& journalStatus, int folderFd,
                          const QByteArray& folder, const QByteArray& leaf)
{
    RecoveryOutcome outcome;
    if (fileLivesOn(journal))
        return outcome;
    if (journal.append) {
        // Only a length, of a file no longer there.
        removeJournal(folderFd, leaf);
        return outcome;
    }
    const QString said =
        QStringLiteral("A save of %1 was cut short, and the file it saved is no longer there; its content from before "
                       "that save ")
            .arg(QFile::decodeName(journal.path));
    QString why;
    outcome.kept = keepCopy(journalFd, journal.contentOffset, journal.oldSize, leafOf(journal.path),
                            timeOf(journalStatus), "", &why);
    if (outcome.kept.isEmpty()) {
        outcome.kind = RecoveryOutcome::Kind::Failed;
        outcome.message = said + QStringLiteral("could not be kept in %1: %2. It stays in %3.")
                                     .arg(QFile::decodeName(keptFolder()), why, QFile::decodeName(folder + '/' + leaf));
        return outcome;
    }
    outcome.kind = RecoveryOutcome::Kind::Kept;
    outcome.message = said + QStringLiteral("is kept in %1.").arg(outcome.kept);
    removeJournal(folderFd, leaf);
    return outcome;
}

// Adds what was done with another journal to the outcome.
void merge(RecoveryOutcome* outcome, const RecoveryOutcome& part)
{
    if (part.kind == RecoveryOutcome::Kind::Nothing)
        return;
    if (outcome->kind == RecoveryOutcome::Kind::Nothing) {
        *outcome = part;
        return;
    }
    outcome->message += u'\n' + part.message;
    if (part.kind == RecoveryOutcome::Kind::Failed)
        outcome->kind = RecoveryOutcome::Kind::Failed;
}

// The journal of the file opened (the name `leaf`, after its device and
// inode), acted on as the state of the file allows.
RecoveryOutcome recoverJournalOf(const QString& opened, const struct stat& status, int folderFd,
                                 const QByteArray& folder, const QByteArray& leaf)
{
    RecoveryOutcome outcome;
    const QByteArray journalPath = folder + '/' + leaf;
    // A FIFO or anything else at the journal's name is no journal and must not block.
    const int journal = ::openat(folderFd, leaf.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (journal < 0) {
        if (errno == ENOENT)
            return outcome;
        return refused(opened, journalPath,
                       errno == ELOOP   ? QStringLiteral("it is a symbolic link")
                       : errno == ENXIO ? QStringLiteral("it is not a regular file")
                                        : QStringLiteral("it could not be read (%1)").arg(words(errno)));
    }
    struct stat journalStatus {};
    const char* wrong = nullptr;
    if (::fstat(journal, &journalStatus) != 0 || !S_ISREG(journalStatus.st_mode)
        || (wrong = notPrivate(journalStatus)) != nullptr) {
        ::close(journal);
        return refused(opened, journalPath,
                       wrong != nullptr ? QStringLiteral("it %1").arg(QLatin1String(wrong))
                                        : QStringLiteral("it is not a regular file"));
    }
    const auto done = [&](RecoveryOutcome result) {
        ::close(journal);
        return result;
    };
    // A save going on (or one that finished meanwhile).
    if (lockJournal(journal, folderFd, leaf) != Lock::Held)
        return done(outcome);
    Journal found;
    switch (readJournal(journal, journalStatus.st_size, &found)) {
    case Found::Unwritten:
        removeJournal(folderFd, leaf);
        return done(outcome);
    case Found::Newer:
        return done(refused(opened, journalPath, QStringLiteral("it is of a form this version of the suite does not read")));
    case Found::Damaged:
        return done(keepDamaged(opened, journal, journalStatus, folderFd, folder, leaf));
    case Found::Whole:
        break;
    }
    const QString shown = shownAs(opened, found.path);
    const QString about = found.append ? QStringLiteral("length") : QStringLiteral("content");
    const QByteArray file = QFile::encodeName(opened);
    int error = 0;
    bool writable = true;
    int fd = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        writable = false;
        fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat now {};
    if (fd < 0 && errno == ENOENT)
        return done(outcome);  // gone meanwhile
    if (fd < 0) {
        error = errno;
    } else if (::fstat(fd, &now) != 0 || now.st_dev != status.st_dev || now.st_ino != status.st_ino) {
        // Replaced meanwhile: the next open looks again.
        ::close(fd);
        return done(outcome);
    }
    if (fd >= 0) {
        qint64 seconds = 0;
        quint32 nanoseconds = 0;
        const bool born = birthOf(fd, &seconds, &nanoseconds);
        if (!isFileOf(found, quint64(now.st_dev), quint64(now.st_ino), born, seconds, nanoseconds)) {
            ::close(fd);
            return done(endIfGone(found, journal, journalStatus, folderFd, folder, leaf));
        }
    }
    const State state = fd >= 0 ? examine(fd, now.st_size, journal, found, &error) : State::Unread;
    if (state == State::Old || state == State::Finished) {
        ::close(fd);
        removeJournal(folderFd, leaf);
        return done(outcome);
    }
    if (state == State::Changed) {
        ::close(fd);
        const QString changed =
            QStringLiteral("A save of %1 was cut short, and the file has been changed since. It was left as it is")
                .arg(shown);
        if (!found.append) {
            QString why;
            outcome.kept = keepCopy(journal, found.contentOffset, found.oldSize, leafOf(found.path),
                                    timeOf(journalStatus), "", &why);
            if (outcome.kept.isEmpty()) {
                outcome.kind = RecoveryOutcome::Kind::Failed;
                outcome.message = changed
                                + QStringLiteral(", but its content from before that save could not be kept in %1: "
                                                 "%2. It stays in %3.")
                                      .arg(QFile::decodeName(keptFolder()), why, QFile::decodeName(journalPath));
                return done(outcome);
            }
        }
        outcome.kind = RecoveryOutcome::Kind::Kept;
        outcome.message = found.append ? changed + u'.'
                                       : changed + QStringLiteral("; its content from before that save is kept in %1.")
                                                       .arg(outcome.kept);
        removeJournal(folderFd, leaf);
        return done(outcome);
    }
    if (state == State::Torn && !writable)
        error = EACCES;
    else if (state == State::Torn && putBack(journal, found.contentOffset, found.append, found.oldSize, fd, &error)) {
        outcome.kind = RecoveryOutcome::Kind::Restored;
        outcome.stamp = StampOfFile(fd);
        outcome.message =
            QStringLiteral("A save of %1 was cut short. The file was put back as it was before that save.").arg(shown);
        ::close(fd);
        removeJournal(folderFd, leaf);
        return done(outcome);
    }
    if (fd >= 0)
        ::close(fd);
    outcome.kind = RecoveryOutcome::Kind::Failed;
    outcome.message = QStringLiteral("A save of %1 was cut short, and the file could not be put back as it was "
                                     "before that save: %2. Its old %3 is kept in %4.")
                          .arg(shown, words(error != 0 ? error : EIO), about, QFile::decodeName(journalPath));
    return done(outcome);
}

// Journals of files that had this name and are gone (a new file was put at
// the name, by another user's save, say): each ends, its old content kept
// apart. The file that is there now is not theirs. Quick in a folder
// without journals.
RecoveryOutcome endJournalsOfFilesGone(const QString& opened, int folderFd, const QByteArray& folder,
                                       const QByteArray& ownLeaf)
{
    RecoveryOutcome outcome;
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0)
            ::close(listFd);
        return outcome;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray leaf(entry->d_name);
        if (!leaf.endsWith(".journal") || leaf == ownLeaf)
            continue;
        const int journal = ::openat(folderFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (journal < 0)
            continue;
        struct stat journalStatus {};
        Journal found;
        if (::fstat(journal, &journalStatus) == 0 && S_ISREG(journalStatus.st_mode)
            && notPrivate(journalStatus) == nullptr
            && sameName(opened, QFile::decodeName(peekRecordedPath(journal, journalStatus.st_size)))
            && lockJournal(journal, folderFd, leaf) == Lock::Held
            && readJournal(journal, journalStatus.st_size, &found) == Found::Whole)
            merge(&outcome, endIfGone(found, journal, journalStatus, folderFd, folder, leaf));
        ::close(journal);
    }
    ::closedir(listing);
    return outcome;
}

RecoveryOutcome recoverInterruptedSave(const QString& path)
{
    RecoveryOutcome outcome;
    if (path.isEmpty())
        return outcome;
    struct stat status {};
    const bool regular = ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
    const QByteArray leaf = regular ? journalLeaf(quint64(status.st_dev), quint64(status.st_ino)) : QByteArray();
    const QByteArray folder = journalFolder();
    const char* wrong = nullptr;
    const int folderFd = openPrivateFolder(folder, &wrong);
    if (folderFd < 0) {
        // Only a folder of the user's alone is used; a journal of the file in
        // another is left, and the user hears of it.
        struct stat there {};
        if (wrong != nullptr && regular && ::lstat((folder + '/' + leaf).constData(), &there) == 0)
            return refused(path, folder + '/' + leaf,
                           QStringLiteral("the folder it lies in %1").arg(QLatin1String(wrong)));
        return outcome;
    }
    if (regular)
        outcome = recoverJournalOf(path, status, folderFd, folder, leaf);
    merge(&outcome, endJournalsOfFilesGone(path, folderFd, folder, leaf));
    ::close(folderFd);
    return outcome;
}

}  // namespace

QString SaveJournalFolder() { return QFile::decodeName(journalFolder()); }

RecoveryOutcome RecoverInterruptedSaveUnreported(const QString& path) { return recoverInterruptedSave(path); }

RecoveryOutcome RecoverInterruptedSave(const QString& path)
{
    RecoveryOutcome outcome = recoverInterruptedSave(path);
    ReportRecovery(outcome);
    return outcome;
}

SaveJournal::~SaveJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

QString SaveJournal::path() const { return QFile::decodeName(name_); }

bool SaveJournal::begin(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
                        int* error, QString* cause)
{
    folder_ = journalFolder();
    const QString folder = QFile::decodeName(folder_);
    // An append keeps only the old length.
    const QString kept = append ? QStringLiteral("old length") : QStringLiteral("old content");
    const auto drop = [&] {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (folderFd_ >= 0) {
            ::close(folderFd_);
            folderFd_ = -1;
        }
        return false;
    };
    const auto refuse = [&](int number, const QString& why) {
        *error = number;
        *cause = why;
        return drop();
    };
    // Only the journal this save made (and holds) is removed.
    const auto fail = [&](int number, bool inFolder) {
        *error = number != 0 ? number : EIO;
        *cause = inFolder && (number == EACCES || number == EPERM || number == EROFS)
                     ? QStringLiteral("the folder %1, which keeps the %2 until the save is done, may not be written")
                           .arg(folder, kept)
                     : QStringLiteral("the %2 could not be kept in %1 until the save is done").arg(folder, kept);
        if (fd_ >= 0)
            ::unlinkat(folderFd_, leafOf(name_).constData(), 0);
        return drop();
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(errno, false);
    if (!makeFolder(folder_, error))
        return fail(*error, true);
    const char* wrong = nullptr;
    folderFd_ = openPrivateFolder(folder_, &wrong);
    if (folderFd_ < 0 && wrong != nullptr)
        return refuse(EACCES, QStringLiteral("the folder %1, which keeps the %2 until the save is done, %3")
                                  .arg(folder, kept, QLatin1String(wrong)));
    if (folderFd_ < 0)
        return fail(errno, true);
    const QByteArray leaf = journalLeaf(quint64(status.st_dev), quint64(status.st_ino));
    name_ = folder_ + '/' + leaf;
    // A journal only this save has seen: one there already is a save's going
    // on, or the only copy of what a save cut short changed.
    bool recovered = false;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 4)
            return refuse(EBUSY, QStringLiteral("another program is saving the file"));
        fd_ = ::openat(folderFd_, leaf.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                       0600);
        if (fd_ >= 0) {
            if (lockJournal(fd_, folderFd_, leaf) == Lock::Held)
                break;
            // A recovery looked at it before the lock: it goes as never written.
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        if (errno != EEXIST)
            return fail(errno, true);
        const int other = ::openat(folderFd_, leaf.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (other < 0 && errno == ENOENT)
            continue;
        struct stat journal {};
        const bool regular = other >= 0 && ::fstat(other, &journal) == 0 && S_ISREG(journal.st_mode);
        if (other < 0 && errno != ELOOP && errno != ENXIO)
            return fail(errno, true);
        if (!regular || notPrivate(journal) != nullptr) {
            if (other >= 0)
                ::close(other);
            return regular ? refuse(EACCES, QStringLiteral("%1, where the %2 is to be kept until the save is done, %3")
                                                .arg(path(), kept, QLatin1String(notPrivate(journal))))
                           : refuse(EEXIST, QStringLiteral("%1, where the %2 is to be kept until the save is done, is "
                                                           "not a regular file")
                                                .arg(path(), kept));
        }
        const bool busy = ::flock(other, LOCK_EX | LOCK_NB) != 0;
        ::close(other);
        if (busy)
            return refuse(EBUSY, QStringLiteral("another program is saving the file"));
        if (recovered)
            return refuse(EEXIST, QStringLiteral("a save of the file that was cut short left %1, which could not be "
                                                 "used")
                                      .arg(path()));
        // Left by a save cut short after this one looked: rolled back first.
        RecoverInterruptedSave(QFile::decodeName(target));
        recovered = true;
    }
    lengthOnly_ = append;
    // Where the file is, from wherever it is opened next: it names the file
    // in messages.
    QByteArray recorded = target;
    if (!recorded.startsWith('/')) {
        char* here = ::getcwd(nullptr, 0);
        if (here != nullptr) {
            recorded = QByteArray(here) + '/' + recorded;
            std::free(here);
        }
    }
    JournalHeader header {};
    std::memcpy(header.magic, JournalMagic, sizeof JournalMagic);
    header.version = JournalVersion;
    header.kind = append ? KindLength : KindContent;
    header.device = quint64(status.st_dev);
    header.inode = quint64(status.st_ino);
    if (birthOf(fd, &header.birthSeconds, &header.birthNanoseconds))
        header.flags |= BirthKnown;
    // The length now: a rollback before may have changed it.
    if (append && ::fstat(fd, &status) != 0)
        return fail(errno, false);
    header.oldSize = append ? qint64(status.st_size) : 0;
    for (const QByteArrayView piece : pieces)
        header.newSize += piece.size();
    header.pathLength = quint32(std::min<qsizetype>(recorded.size(), MaxPathLength));
    const std::vector<quint64> sums = unitSums(pieces, header.oldSize, JournalSectorSize);
    const std::size_t sumBytes = sums.size() * sizeof(quint64);
    contentOffset_ = qint64(sizeof header) + header.pathLength + qint64(sumBytes);
    int number = 0;
    if (!writeAt(fd_, recorded.constData(), header.pathLength, sizeof header, &number)
        || !writeAt(fd_, reinterpret_cast<const char*>(sums.data()), sumBytes, qint64(sizeof header) + header.pathLength,
                    &number))
        return fail(number, true);
    Checksum sum;
    sum.add(recorded.constData(), header.pathLength);
    sum.add(reinterpret_cast<const char*>(sums.data()), sumBytes);
    // The content as it is read now, whatever the size said before.
    if (!append) {
        std::vector<char> buffer(CopyChunk);
        qint64 size = 0;
        for (;;) {
            const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(errno, false);
            if (got == 0)
                break;
            sum.add(buffer.data(), std::size_t(got));
            if (!writeAt(fd_, buffer.data(), std::size_t(got), contentOffset_ + size, &number))
                return fail(number, true);
            size += got;
        }
        header.oldSize = size;
    }
    oldSize_ = header.oldSize;
    // All behind the header is on disk before it: a header read back vouches
    // for the whole journal.
    if (::fsync(fd_) != 0)
        return fail(errno, true);
    sum.add(reinterpret_cast<const char*>(&header), sizeof header);
    header.checksum = sum.value();
    if (!writeAt(fd_, reinterpret_cast<const char*>(&header), sizeof header, 0, &number))
        return fail(number, true);
    if (::fsync(fd_) != 0)
        return fail(errno, true);
    if (!flushFolder(folderFd_, &number))
        return fail(number, true);
    return true;
}

bool SaveJournal::restore(int fd)
{
    int error = 0;
    return fd_ >= 0 && putBack(fd_, contentOffset_, lengthOnly_, oldSize_, fd, &error);
}

void SaveJournal::finish()
{
    if (fd_ < 0)
        return;
    removeJournal(folderFd_, leafOf(name_));
    ::close(fd_);
    fd_ = -1;
    ::close(folderFd_);
    folderFd_ = -1;
}

}  // namespace platform
