#include "platform/files/OldJournal.h"

#include "platform/files/FileIo.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The layout the earlier versions wrote, enough to find the old content:
// a header, the saved file's path, (from the second version on) a sum of
// each block or sector of the new content, then the old content (none
// after an append, whose journal kept only the old length).
constexpr char Magic[8] = {'T', 'V', 'X', 'J', 'R', 'N', 'L', '\n'};
constexpr quint32 KindContent = 1;
constexpr quint32 KindLength = 2;
constexpr quint32 MaxPathLength = 64 * 1024;

struct FirstHeader {
    char magic[8];
    quint32 version;
    quint32 kind;
    quint64 device;
    quint64 inode;
    qint64 oldSize;
    quint32 pathLength;
    quint32 reserved;
    quint64 checksum;
};
static_assert(sizeof(FirstHeader) == 56);

struct LaterHeader {
    char magic[8];
    quint32 version;
    quint32 kind;
    quint64 device;
    quint64 inode;
    qint64 birthSeconds;
    quint32 birthNanoseconds;
    quint32 flags;
    qint64 oldSize;
    qint64 newSize;
    quint32 pathLength;
    quint32 reserved;
    quint64 checksum;
};
static_assert(sizeof(LaterHeader) == 80);

struct OldJournal {
    bool append = false;
    FileIdentity identity;  // with the device number it named
    qint64 oldSize = 0;
    QByteArray path;
    qint64 contentOffset = 0;
};

bool readAt(int fd, void* data, std::size_t size, qint64 offset)
{
    return ReadAt(fd, static_cast<char*>(data), qint64(size), offset) == qint64(size);
}

// Reads what a journal says, every size checked against its real size. Its
// own checksum is not needed: nothing is written from it into any file.
bool readJournal(int fd, qint64 size, OldJournal* journal)
{
    LaterHeader header {};
    if (size < qint64(sizeof(FirstHeader)) || !readAt(fd, &header, sizeof(FirstHeader), 0)
        || std::memcmp(header.magic, Magic, sizeof Magic) != 0)
        return false;
    qint64 headerSize = 0;
    quint32 kind = 0;
    quint32 pathLength = 0;
    qint64 units = 0;
    if (header.version == 1) {
        FirstHeader first {};
        std::memcpy(&first, &header, sizeof first);
        headerSize = sizeof first;
        kind = first.kind;
        journal->identity.device = first.device;
        journal->identity.inode = first.inode;
        journal->oldSize = first.oldSize;
        pathLength = first.pathLength;
    } else if (header.version == 2 || header.version == 3) {
        if (size < qint64(sizeof header) || !readAt(fd, &header, sizeof header, 0))
            return false;
        headerSize = sizeof header;
        kind = header.kind;
        journal->identity.device = header.device;
        journal->identity.inode = header.inode;
        journal->identity.birthKnown = (header.flags & 1) != 0;
        journal->identity.birthSeconds = header.birthSeconds;
        journal->identity.birthNanoseconds = header.birthNanoseconds;
        journal->oldSize = header.oldSize;
        pathLength = header.pathLength;
        const qint64 unit = header.version == 2 ? 4096 : 512;
        const qint64 start = kind == KindLength ? header.oldSize : 0;
        if (header.newSize < 0 || header.oldSize < 0 || header.newSize > size * 4096 || start > size * 4096)
            return false;
        units = header.newSize == 0 ? 0 : (start + header.newSize - 1) / unit - start / unit + 1;
    } else {
        return false;
    }
    journal->append = kind == KindLength;
    // The path first, which a journal that fails the other checks may
    // still tell: its kept copy is then named at the next open of that file.
    if (pathLength > 0 && pathLength <= MaxPathLength && headerSize + qint64(pathLength) <= size) {
        QByteArray path(pathLength, Qt::Uninitialized);
        if (readAt(fd, path.data(), pathLength, headerSize) && !path.contains('\0') && path.startsWith('/'))
            journal->path = path;
    }
    if ((kind != KindContent && kind != KindLength) || pathLength == 0 || pathLength > MaxPathLength
        || journal->oldSize < 0 || (!journal->append && journal->oldSize > size) || units > size / 8)
        return false;
    journal->contentOffset = headerSize + pathLength + units * 8;
    if (journal->contentOffset + (journal->append ? 0 : journal->oldSize) != size)
        return false;
    return !journal->path.isEmpty();
}

// The appended file, open, when it is still that file and holds the old length.
int openAppended(const OldJournal& journal)
{
    const int fd = ::open(journal.path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    FileIdentity identity;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= journal.oldSize
        && IdentityOf(fd, &identity) && journal.identity.Matches(identity))
        return fd;
    ::close(fd);
    return -1;
}

// One journal to a kept copy and a record, as a save keeps its texts; true
// when the journal may go. One killed part way leaves an unheld temporary,
// which the next look removes with its copy, and the journal, converted again.
bool convert(int journalFd, const QByteArray& journalName, qint64 size, const struct stat& status)
{
    OldJournal journal;
    KeptRecord record;
    record.newKnown = false;
    record.time = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, Qt::UTC);
    int source = journalFd;
    qint64 offset = 0;
    qint64 length = size;
    int appended = -1;
    if (readJournal(journalFd, size, &journal)
        && (!journal.append || (appended = openAppended(journal)) >= 0)) {
        record.origin = KeptRecord::Origin::Journal;
        record.path = journal.path;
        record.identity = journal.identity;
        record.identity.deviceKnown = true;
        source = journal.append ? appended : journalFd;
        offset = journal.append ? 0 : journal.contentOffset;
        length = journal.oldSize;
    } else {
        // Not to be understood: the journal itself is kept. Its name says
        // which file it was of: "DEVICE-INODE.journal", in hexadecimal digits.
        record.origin = KeptRecord::Origin::DamagedJournal;
        record.path = journal.path.startsWith('/') && !journal.path.contains('\0') ? journal.path
                                                                                  : QByteArray("/") + journalName;
        const qsizetype dash = journalName.indexOf('-');
        const qsizetype dot = journalName.indexOf('.');
        bool inode = false;
        bool device = false;
        if (dash > 0 && dot > dash) {
            record.identity.inode = journalName.mid(dash + 1, dot - dash - 1).toULongLong(&inode, 16);
            record.identity.device = journalName.left(dash).toULongLong(&device, 16);
        }
        record.identity.deviceKnown = inode && device;
    }
    const bool kept = KeptCopies().KeepJournal(record, source, offset, length);
    if (appended >= 0)
        ::close(appended);
    return kept;
}

}  // namespace

void ConvertOldJournals()
{
    const OpenedFolder journals = OpenOldJournalFolder();
    if (journals.fd < 0)
        return;
    bool left = false;
    const int copy = ::dup(journals.fd);
    if (DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr) {
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const int fd = ::openat(journals.fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat status {};
            // Another user's, or one an earlier version's save still holds, stays.
            if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
                || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !convert(fd, name, status.st_size, status)
                || ::unlinkat(journals.fd, entry->d_name, 0) != 0)
                left = true;
            if (fd >= 0)
                ::close(fd);
        }
        ::closedir(listing);
    } else if (copy >= 0) {
        ::close(copy);
    }
    FlushFolder(journals.fd);
    ::close(journals.fd);
    if (!left)
        ::rmdir(journals.path.constData());
}

}  // namespace platform
