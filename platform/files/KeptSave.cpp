#include "platform/files/KeptSave.h"

#include "platform/files/KeptFolder.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"
#include "platform/files/OldJournal.h"
#include "platform/files/RecoveryReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t ReadChunk = std::size_t(1) << 20;

QString words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString absoluteName(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

QString shown(const QDateTime& when) { return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// A record of the kept folder as read, open and locked (shared).
struct FoundRecord {
    QByteArray stem;
    int fd = -1;
    std::optional<KeptRecord> record;  // none: damaged, or cut short while it was written
};

// Reads the whole of a small file; false when it is longer than `most`.
bool readSmall(int fd, qsizetype most, QByteArray* bytes)
{
    bytes->clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes->append(buffer, got);
        if (bytes->size() > most)
            return false;
    }
}

// The SHA-256 sum and length of what fd holds.
bool sumOfFile(int fd, qint64* length, QByteArray* sum)
{
    Sha256 hash;
    std::vector<char> buffer(ReadChunk);
    qint64 at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        hash.add(QByteArrayView(buffer.data(), got));
        at += got;
    }
    *length = at;
    *sum = hash.result();
    return true;
}

QString pathIn(const QByteArray& folder, const QByteArray& name) { return QFile::decodeName(folder + '/' + name); }

bool exists(int folderFd, const QByteArray& name)
{
    struct stat status {};
    return ::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// What the outcome names of the copies: the ones there.
void nameCopies(int folderFd, const QByteArray& folder, const QByteArray& stem, const KeptRecord* record,
                RecoveryOutcome* outcome)
{
    outcome->record = pathIn(folder, stem + RecordSuffix);
    if ((record == nullptr || record->newKnown) && exists(folderFd, stem + NewSuffix))
        outcome->newCopy = pathIn(folder, stem + NewSuffix);
    if (exists(folderFd, stem + OldSuffix))
        outcome->oldCopy = pathIn(folder, stem + OldSuffix);
}

QString copiesSaid(const RecoveryOutcome& outcome, const KeptRecord* record)
{
    QStringList said;
    if (!outcome.newCopy.isEmpty())
        said << QStringLiteral("the text being saved is kept in %1").arg(outcome.newCopy);
    else if (record == nullptr || record->newKnown)
        said << QStringLiteral("the copy of the text being saved is gone");
    else
        said << QStringLiteral("the text being saved was not kept");
    if (!outcome.oldCopy.isEmpty())
        said << (record != nullptr && record->origin == KeptRecord::Origin::DamagedJournal
                     ? QStringLiteral("the damaged journal of that save is kept in %1").arg(outcome.oldCopy)
                     : QStringLiteral("the text before that save is kept in %1").arg(outcome.oldCopy));
    else
        said << QStringLiteral("the copy of the text before that save is gone");
    return said.join(QStringLiteral("; "));
}

// The file and the name it was saved under, where that is another.
QString fileSaid(const QString& opened, const QString& saved)
{
    return saved.isEmpty() || absoluteName(opened) == saved ? opened
                                                           : QStringLiteral("%1 (saved as %2)").arg(opened, saved);
}

void removeSave(int folderFd, const QByteArray& stem)
{
    for (const char* suffix : {NewSuffix, OldSuffix, RecordSuffix})
        ::unlinkat(folderFd, (stem + suffix).constData(), 0);
    FlushFolder(folderFd);
}

// The temporary of a record that no save holds: its save was killed while
// it kept the texts, before the file was touched, and its copies may be
// cut short. They go with it. (One held is a save going on.)
void removeLeftover(int folderFd, const QByteArray& stem)
{
    const QByteArray name = stem + PartialSuffix;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    struct stat named {};
    // Still that temporary once the lock is had: not renamed into a record meanwhile.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
        for (const char* suffix : {NewSuffix, OldSuffix})
            ::unlinkat(folderFd, (stem + suffix).constData(), 0);
        ::unlinkat(folderFd, name.constData(), 0);
        FlushFolder(folderFd);
    }
    ::close(fd);
}

// Writes the record anew (under another name, flushed, then renamed over it).
bool rewriteRecord(int folderFd, const QByteArray& stem, const KeptRecord& record, QString* error)
{
    const QByteArray next = stem + RecordSuffix + "-next";
    ::unlinkat(folderFd, next.constData(), 0);
    const int fd = ::openat(folderFd, next.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = words(errno);
        return false;
    }
    const QByteArray text = record.Format();
    bool ok = ::write(fd, text.constData(), std::size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
    const int written = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::renameat(folderFd, next.constData(), folderFd, (stem + RecordSuffix).constData()) != 0)
        ok = false;
    if (!ok) {
        *error = words(errno != 0 ? errno : written);
        ::unlinkat(folderFd, next.constData(), 0);
        return false;
    }
    FlushFolder(folderFd);
    return true;
}

// Opens a record of the kept folder that may be relied on: a regular file
// of the user's, closed to others. -1 (and *wrong) otherwise.
int openRecord(int folderFd, const QByteArray& name, QString* wrong)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *wrong = errno == ELOOP ? QStringLiteral("is a symbolic link") : words(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        *wrong = QStringLiteral("is no regular file");
    else if (status.st_uid != ::geteuid())
        *wrong = QStringLiteral("belongs to another user");
    else if ((status.st_mode & 077) != 0)
        *wrong = QStringLiteral("is open to other users");
    else
        return fd;
    ::close(fd);
    return -1;
}

RecoveryOutcome refusedOutcome(const QString& opened, const QString& why)
{
    RecoveryOutcome outcome;
    outcome.kind = RecoveryOutcome::Kind::Refused;
    outcome.path = opened;
    outcome.message = QStringLiteral("Kept texts of saves cut short were not looked for when %1 was opened: %2.")
                          .arg(opened, why);
    return outcome;
}

// The record the outcome names, open, locked and read again: the calls
// that act on the user's choice check that it is still that one.
struct HeldRecord {
    int folderFd = -1;
    int fd = -1;
    QByteArray stem;
    std::optional<KeptRecord> record;
    ~HeldRecord()
    {
        if (fd >= 0)
            ::close(fd);
        if (folderFd >= 0)
            ::close(folderFd);
    }
};

bool holdRecord(const RecoveryOutcome& found, HeldRecord* held, QString* error)
{
    const QByteArray record = QFile::encodeName(found.record);
    const QByteArray folder = KeptFolderPath();
    if (found.record.isEmpty() || !record.startsWith(folder + '/') || !record.endsWith(RecordSuffix)
        || record.mid(folder.size() + 1).contains('/')) {
        *error = QStringLiteral("there is no record of that save");
        return false;
    }
    const OpenedFolder opened = OpenKeptFolder(false);
    if (opened.fd < 0) {
        *error = opened.refusal;
        return false;
    }
    held->folderFd = opened.fd;
    const QByteArray name = record.mid(folder.size() + 1);
    held->stem = name.chopped(qsizetype(sizeof RecordSuffix) - 1);
    QString wrong;
    held->fd = openRecord(held->folderFd, name, &wrong);
    if (held->fd < 0) {
        *error = QStringLiteral("the record %1 %2").arg(found.record, wrong);
        return false;
    }
    if (::flock(held->fd, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("a save of the file is going on");
        return false;
    }
    QByteArray bytes;
    if (readSmall(held->fd, MaxRecordSize, &bytes))
        held->record = KeptRecord::Parse(bytes);
    return true;
}

}  // namespace

QString KeptFolder() { return QFile::decodeName(KeptFolderPath()); }

RecoveryOutcome LookForKeptSave(const QString& path)
{
    const RecoveryOutcome outcome = LookForKeptSaveUnreported(path);
    ReportRecovery(outcome);
    return outcome;
}

RecoveryOutcome LookForKeptSaveUnreported(const QString& path)
{
    RecoveryOutcome outcome;
    outcome.path = path;
    if (path.isEmpty())
        return outcome;
    ConvertOldJournals();
    // The file as the kernel finds it: links followed by open(), whatever
    // path it is opened by; O_NONBLOCK keeps a FIFO from holding the open.
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return outcome;
    struct stat status {};
    FileIdentity identity;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && IdentityOf(fd, &identity);
    if (!regular) {
        ::close(fd);
        return outcome;
    }
    const OpenedFolder folder = OpenKeptFolder(false);
    if (folder.fd < 0) {
        ::close(fd);
        // Where no kept folder is, none of its records can be missed: a
        // folder on the way that is not to be trusted is said by a save in
        // place, not by every open.
        struct stat kept {};
        const bool none = ::lstat(KeptFolderPath().constData(), &kept) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return folder.missing || none ? outcome : refusedOutcome(path, folder.refusal);
    }
    // The paths a record of another file once here may name.
    const QString absolute = absoluteName(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const auto samePath = [&](const QByteArray& recorded) {
        const QString saved = QFile::decodeName(recorded);
        return saved == absolute || saved == canonical;
    };
    std::vector<QByteArray> paths{QFile::encodeName(absolute)};
    if (!canonical.isEmpty() && canonical != absolute)
        paths.push_back(QFile::encodeName(canonical));
    const KeptNameFilter filter(identity, paths);

    // One read of the folder's names: the records named for this file or
    // its path, and the temporaries of records (saves going on, or killed
    // before they touched their file).
    std::vector<QByteArray> stems;
    std::vector<KeptNameFilter::Kind> kinds;
    std::vector<QByteArray> partials;
    if (DIR* listing = ::fdopendir(::dup(folder.fd))) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::size_t length = std::strlen(entry->d_name);
            const KeptNameFilter::Kind kind = filter.KindOf(entry->d_name, length);
            if (kind == KeptNameFilter::Kind::Other)
                continue;
            if (kind == KeptNameFilter::Kind::Partial) {
                partials.emplace_back(entry->d_name, qsizetype(length - (sizeof PartialSuffix - 1)));
                continue;
            }
            stems.emplace_back(entry->d_name, qsizetype(length - (sizeof RecordSuffix - 1)));
            kinds.push_back(kind);
        }
        ::closedir(listing);
    }
    for (const QByteArray& stem : partials)
        removeLeftover(folder.fd, stem);
    // The newest first.
    std::vector<std::size_t> order(stems.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return stems[a].mid(stems[a].lastIndexOf('~')) > stems[b].mid(stems[b].lastIndexOf('~'));
    });

    // A record of this very file goes before one of another file once at
    // its path, and that before one that cannot be read; of this file's,
    // one alike in every count before one only in its inode and birth.
    RecoveryOutcome damaged;
    damaged.path = path;
    std::optional<KeptRecord> orphan;
    QByteArray orphanStem;
    int orphanFd = -1;
    std::optional<KeptRecord> likely;
    QByteArray likelyStem;
    int likelyFd = -1;
    // Of a record of this file: its save finished (its files go quietly),
    // or what the open says.
    const auto settle = [&](const KeptRecord& record, const QByteArray& stem, int recordFd) {
        qint64 length = -1;
        QByteArray sum;
        if (record.newKnown && status.st_size == record.newLength && sumOfFile(fd, &length, &sum)
            && length == record.newLength && sum == record.newSum) {
            if (::flock(recordFd, LOCK_EX | LOCK_NB) == 0)
                removeSave(folder.fd, stem);
            return false;
        }
        outcome.kind = RecoveryOutcome::Kind::CutShort;
        outcome.savedAs = QFile::decodeName(record.path);
        outcome.when = record.time;
        nameCopies(folder.fd, folder.path, stem, &record, &outcome);
        const bool older =
            record.origin == KeptRecord::Origin::Journal || record.origin == KeptRecord::Origin::DamagedJournal;
        outcome.message = QStringLiteral("A save of %1 on %2%3 was cut short, or the file was changed since. The "
                                         "file was left as it is, and may be part old, part new: %4.")
                              .arg(fileSaid(path, outcome.savedAs), shown(record.time),
                                   older ? QStringLiteral(" (by an earlier version)") : QString(),
                                   copiesSaid(outcome, &record));
        return true;
    };
    for (const std::size_t i : order) {
        const QByteArray& stem = stems[i];
        const bool ofFile = kinds[i] == KeptNameFilter::Kind::OfFile;
        QString wrong;
        const int recordFd = openRecord(folder.fd, stem + RecordSuffix, &wrong);
        if (recordFd < 0) {
            if (wrong == words(ENOENT))
                continue;  // gone meanwhile
            outcome = refusedOutcome(path, QStringLiteral("the record %1 %2")
                                               .arg(pathIn(folder.path, stem + RecordSuffix), wrong));
            break;
        }
        // A save going on holds it.
        if (::flock(recordFd, LOCK_SH | LOCK_NB) != 0) {
            ::close(recordFd);
            continue;
        }
        QByteArray bytes;
        const bool read = readSmall(recordFd, MaxRecordSize, &bytes);
        StemParts named;
        if (read && bytes.isEmpty() && ofFile && ParseKeptStem(stem, &named) && named.pathTag.isEmpty()) {
            // An earlier version made the record first and wrote it last:
            // empty and unheld, its save was killed before it touched the
            // file, and its copies may be cut short.
            if (::flock(recordFd, LOCK_EX | LOCK_NB) == 0)
                removeSave(folder.fd, stem);
            ::close(recordFd);
            continue;
        }
        const std::optional<KeptRecord> record = read ? KeptRecord::Parse(bytes) : std::nullopt;
        if (!record) {
            ::close(recordFd);
            // Damaged: nothing is known of whose it is but its name, which
            // names this file.
            if (ofFile && damaged.kind == RecoveryOutcome::Kind::Nothing) {
                damaged.kind = RecoveryOutcome::Kind::CutShort;
                nameCopies(folder.fd, folder.path, stem, nullptr, &damaged);
                damaged.message =
                    QStringLiteral("The record %1 of a save of %2 could not be read: it is damaged. %3 was left as "
                                   "it is, and may be part old, part new. Of that save, %4.")
                        .arg(damaged.record, path, path, copiesSaid(damaged, nullptr));
            }
            continue;
        }
        // An identity of an old journal's (an inode number alone) is
        // trusted only together with the path or the device it named.
        const bool sure = record->identity.fileSystemKnown || record->identity.birthKnown
                       || !record->identity.uuid.isEmpty() || samePath(record->path)
                       || (record->identity.deviceKnown && record->identity.device == quint64(status.st_dev));
        const FileIdentity::Match match = record->identity.MatchOf(identity);
        if (match != FileIdentity::Match::None && sure) {
            if (record->left) {
                ::close(recordFd);
                continue;
            }
            if (match == FileIdentity::Match::Likely) {
                if (likelyFd < 0) {
                    likelyFd = recordFd;
                    likelyStem = stem;
                    likely = record;
                } else {
                    ::close(recordFd);
                }
                continue;
            }
            const bool said = settle(*record, stem, recordFd);
            ::close(recordFd);
            if (said)
                break;
            continue;
        }
        if (samePath(record->path) && !record->said && !record->left && orphanFd < 0) {
            orphanFd = recordFd;
            orphanStem = stem;
            orphan = record;
            continue;
        }
        ::close(recordFd);
    }
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && likely)
        settle(*likely, likelyStem, likelyFd);
    if (likelyFd >= 0)
        ::close(likelyFd);
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && orphan) {
        // Another file at the recorded path: said once.
        outcome.kind = RecoveryOutcome::Kind::Orphaned;
        outcome.savedAs = QFile::decodeName(orphan->path);
        outcome.when = orphan->time;
        nameCopies(folder.fd, folder.path, orphanStem, &*orphan, &outcome);
        outcome.message = QStringLiteral("A save of a file once at %1, on %2, was cut short, and that file is gone or "
                                         "another file is there now; %3 is not that file and was left as it is. Of "
                                         "that save, %4.")
                              .arg(outcome.savedAs, shown(orphan->time), path, copiesSaid(outcome, &*orphan));
        KeptRecord said = *orphan;
        said.said = true;
        QString error;
        if (::flock(orphanFd, LOCK_EX | LOCK_NB) == 0)
            rewriteRecord(folder.fd, orphanStem, said, &error);
    }
    if (orphanFd >= 0)
        ::close(orphanFd);
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && damaged.kind != RecoveryOutcome::Kind::Nothing)
        outcome = damaged;
    ::close(folder.fd);
    ::close(fd);
    return outcome;
}

std::optional<QByteArray> ReadKeptText(const RecoveryOutcome& found, KeptText which, QString* error)
{
    HeldRecord held;
    if (!holdRecord(found, &held, error))
        return std::nullopt;
    if (!held.record) {
        *error = QStringLiteral("the record %1 could not be read").arg(found.record);
        return std::nullopt;
    }
    const bool beingSaved = which == KeptText::BeingSaved;
    if (beingSaved && !held.record->newKnown) {
        *error = QStringLiteral("the text being saved was not kept");
        return std::nullopt;
    }
    if (!beingSaved && held.record->origin == KeptRecord::Origin::DamagedJournal) {
        *error = QStringLiteral("the text before that save is in a damaged journal");
        return std::nullopt;
    }
    const QByteArray name = held.stem + (beingSaved ? NewSuffix : OldSuffix);
    const QString copy = pathIn(KeptFolderPath(), name);
    const int fd = ::openat(held.folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(copy, words(errno));
        return std::nullopt;
    }
    const qint64 length = beingSaved ? held.record->newLength : held.record->oldLength;
    const QByteArray& sum = beingSaved ? held.record->newSum : held.record->oldSum;
    struct stat status {};
    QByteArray text;
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == length;
    if (whole) {
        text.resize(length);
        for (qint64 at = 0; whole && at < length;) {
            const ssize_t got = ::pread(fd, text.data() + at, std::size_t(length - at), at);
            if (got < 0 && errno == EINTR)
                continue;
            whole = got > 0;
            at += got;
        }
    }
    ::close(fd);
    if (!whole || Sha256::Of(text) != sum) {
        *error = QStringLiteral("the kept copy %1 is not whole").arg(copy);
        return std::nullopt;
    }
    return text;
}

WriteOutcome WriteKeptText(const RecoveryOutcome& found, KeptText which)
{
    QString error;
    const std::optional<QByteArray> text = ReadKeptText(found, which, &error);
    if (!text) {
        WriteOutcome outcome;
        outcome.errorNumber = EIO;
        outcome.error = error;
        return outcome;
    }
    const WriteOutcome outcome = WriteFileAtomically(found.path, *text);
    if (outcome) {
        HeldRecord held;
        if (holdRecord(found, &held, &error))
            removeSave(held.folderFd, held.stem);
    }
    return outcome;
}

bool LeaveKeptSave(const RecoveryOutcome& found, QString* error)
{
    HeldRecord held;
    if (!holdRecord(found, &held, error))
        return false;
    if (!held.record) {
        // A record that cannot be read cannot hold the mark: it is set
        // aside under a name no look reads, its copies beside it.
        const QByteArray name = held.stem + RecordSuffix;
        if (::renameat(held.folderFd, name.constData(), held.folderFd, (name + "-unread").constData()) != 0) {
            *error = words(errno);
            return false;
        }
        FlushFolder(held.folderFd);
        return true;
    }
    KeptRecord left = *held.record;
    left.left = true;
    return rewriteRecord(held.folderFd, held.stem, left, error);
}

}  // namespace platform
