#include "platform/files/KeptSave.h"

#include "platform/files/HeldFile.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/SaveTarget.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"
#include "platform/files/OldJournal.h"
#include "platform/files/RecoveryReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

QString words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString absoluteName(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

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
    *length = hash.addFile(fd);
    *sum = hash.result();
    return *length >= 0;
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
    if (record != nullptr) {
        outcome->newKept = record->newKnown;
        outcome->oldIsDamagedJournal = record->origin == KeptRecord::Origin::DamagedJournal;
        outcome->byEarlierVersion = outcome->oldIsDamagedJournal || record->origin == KeptRecord::Origin::Journal;
    }
    if ((record == nullptr || record->newKnown) && exists(folderFd, stem + NewSuffix))
        outcome->newCopy = pathIn(folder, stem + NewSuffix);
    if (exists(folderFd, stem + OldSuffix))
        outcome->oldCopy = pathIn(folder, stem + OldSuffix);
}

std::atomic<qint64> namesRead{0};

// A folder a look reads records in: the kept folder itself (records of
// earlier versions; no name) or a file's folder in kept/files.
struct LookFolder {
    int fd = -1;
    QByteArray path;
    QByteArray name;  // in kept/files; empty for the kept folder
};

void removeSave(int filesFd, const LookFolder& folder, const QByteArray& stem)
{
    RemoveKeptFiles(folder.name.isEmpty() ? -1 : filesFd, folder.fd, folder.name, stem);
}

// The temporary of a record that no save holds: its save was killed while
// it kept the texts, before the file was touched, and its copies may be
// cut short. They go with it (and the note of its path), unless a record
// of the same name is there, which names them. One held is a save going on.
void removeLeftover(int filesFd, const LookFolder& folder, const QByteArray& stem)
{
    if (!RemoveIfUnheld(folder.fd, (stem + PartialSuffix).constData()) || exists(folder.fd, stem + RecordSuffix))
        return;
    for (const char* suffix : {NewSuffix, OldSuffix})
        ::unlinkat(folder.fd, (stem + suffix).constData(), 0);
    FlushFolder(folder.fd);
    if (!folder.name.isEmpty()) {
        DropPathOfSave(filesFd, stem);
        DropEmptyFolder(filesFd, folder.name);
    }
}

// Calls `each` with every name in the folder (but "." and ".."), counted.
template <typename Each>
void listNames(int folderFd, Each each)
{
    DIR* listing = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr)
        return;
    // The copy shares the descriptor's place, which an earlier listing left at the end.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        namesRead.fetch_add(1, std::memory_order_relaxed);
        if (entry->d_type == DT_DIR || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        each(entry->d_name, std::strlen(entry->d_name));
    }
    ::closedir(listing);
}

// A stem earlier versions left in the kept folder itself: its files go into
// the folder of their file, as saves lay them now, its path noted; left
// where it is while a save of an earlier version still holds its record.
void moveEarlierSave(int keptFd, int filesFd, const QByteArray& stem)
{
    StemParts parts;
    if (!ParseKeptStem(stem, &parts))
        return;
    const int record = ::openat(keptFd, (stem + RecordSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool held = record >= 0 && ::flock(record, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (record >= 0)
        ::close(record);
    int error = 0;
    QString wrong;
    const QByteArray name = InodeFolderName(parts.inode);
    const int folder = held ? -1 : OpenKeptSubfolder(filesFd, name, true, &error, &wrong, false);
    if (folder < 0 || (!parts.pathTag.isEmpty() && !NotePathOfSave(filesFd, stem, &error, false))) {
        if (folder >= 0)
            ::close(folder);
        return;
    }
    // The record last: one moved names copies moved before it.
    for (const char* suffix : {OldSuffix, NewSuffix, PartialSuffix, RecordSuffix})
        ::renameat(keptFd, (stem + suffix).constData(), folder, (stem + suffix).constData());
    ::close(folder);
}

// Moves what earlier versions left in the kept folder itself into the
// folders of their files, once: the kept folder's names (a folder that
// held thousands reads slowly even once they went) are read again only
// when it changed since, as a mark on the folder itself tells a new process.
void moveEarlierSaves(int keptFd)
{
    static constexpr char Moved[] = "user.talvex.moved";
    static std::mutex mutex;
    static QByteArray seen;
    const std::lock_guard lock(mutex);
    const auto changed = [keptFd] {
        struct stat now {};
        return ::fstat(keptFd, &now) != 0 ? QByteArray()
                                          : QByteArray::number(quint64(now.st_ino)) + ' ' + QByteArray::number(now.st_mtim.tv_sec)
                                                + '.' + QByteArray::number(now.st_mtim.tv_nsec);
    };
    char marked[64] {};
    const ssize_t length = ::fgetxattr(keptFd, Moved, marked, sizeof marked);
    const QByteArray now = changed();
    if (now.isEmpty() || now == seen || (length > 0 && QByteArrayView(marked, length) == now))
        return;
    std::vector<QByteArray> stems;
    listNames(keptFd, [&](const char* name, std::size_t length) {
        const QByteArrayView whole(name, qsizetype(length));
        for (const char* suffix : {RecordSuffix, PartialSuffix, OldSuffix, NewSuffix})
            if (whole.endsWith(suffix) && whole.contains('~'))
                stems.emplace_back(whole.chopped(qsizetype(std::strlen(suffix))).toByteArray());
    });
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    int error = 0;
    QString wrong;
    const int filesFd = stems.empty() ? -1 : OpenKeptSubfolder(keptFd, FilesFolder, true, &error, &wrong);
    for (const QByteArray& stem : filesFd >= 0 ? stems : std::vector<QByteArray>())
        moveEarlierSave(keptFd, filesFd, stem);
    if (filesFd >= 0) {
        // All of it on disk at once, not folder by folder: thousands of them.
        ::syncfs(keptFd);
        ::close(filesFd);
    }
    seen = changed();
    ::fsetxattr(keptFd, Moved, seen.constData(), std::size_t(seen.size()), 0);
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
    *wrong = WhyNotOwnPrivate(fd, S_IFREG);
    if (wrong->isEmpty())
        return fd;
    ::close(fd);
    return -1;
}

RecoveryOutcome refusedOutcome(const QString& opened, const QString& why)
{
    RecoveryOutcome outcome;
    outcome.kind = RecoveryOutcome::Kind::Refused;
    outcome.path = opened;
    outcome.refusal = why;
    return outcome;
}

// The record the outcome names, open, locked and read again: the calls
// that act on the user's choice check that it is still that one.
struct HeldRecord {
    int filesFd = -1;
    LookFolder folder;
    int fd = -1;
    QByteArray stem;
    std::optional<KeptRecord> record;
    ~HeldRecord()
    {
        for (const int open : {fd, folder.fd, filesFd})
            if (open >= 0)
                ::close(open);
    }
};

bool holdRecord(const RecoveryOutcome& found, HeldRecord* held, QString* error)
{
    const QByteArray record = QFile::encodeName(found.record);
    const QByteArray folder = KeptFolderPath();
    // In a file's folder in kept/files.
    const QByteArray below = record.startsWith(folder + '/') ? record.mid(folder.size() + 1) : QByteArray();
    const QList<QByteArray> parts = below.split('/');
    const bool inFiles = parts.size() == 3 && parts[0] == FilesFolder && parts[1].startsWith('i')
                      && parts[1] != "." && parts[1] != "..";
    if (found.record.isEmpty() || !record.endsWith(RecordSuffix) || !inFiles) {
        *error = QStringLiteral("there is no record of that save");
        return false;
    }
    const OpenedFolder opened = OpenKeptFolder(false);
    if (opened.fd < 0) {
        *error = opened.refusal;
        return false;
    }
    int number = 0;
    QString wrong;
    held->filesFd = OpenKeptSubfolder(opened.fd, FilesFolder, false, &number, &wrong);
    held->folder.fd = held->filesFd >= 0 ? OpenKeptSubfolder(held->filesFd, parts[1], false, &number, &wrong) : -1;
    ::close(opened.fd);
    if (held->folder.fd < 0) {
        *error = QStringLiteral("the folder of the record %1 %2").arg(found.record, wrong);
        return false;
    }
    held->folder.path = opened.path + '/' + FilesFolder + '/' + parts[1];
    held->folder.name = parts[1];
    const QByteArray name = parts.last();
    held->stem = name.chopped(qsizetype(sizeof RecordSuffix) - 1);
    held->fd = openRecord(held->folder.fd, name, &wrong);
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

qint64 KeptNamesReadForTests() { return namesRead.load(); }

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
    // The file as a save reaches it, links followed part by part (a path
    // may be longer than the kernel takes whole); O_NONBLOCK keeps a FIFO
    // from holding the open.
    const SaveTarget target(QFile::encodeName(path));
    const int fd = target.ok() ? ::openat(target.folder(), target.name().constData(),
                                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)
                               : -1;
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
    // What a killed save left goes only while no save of the file holds
    // its turn (one that does may just have made its folder, empty yet);
    // the turn is held for that moment only.
    const auto whileNoSave = [&](const auto& sweep) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            sweep();
            ::flock(fd, LOCK_UN);
        }
    };
    // The paths a record of another file once here may name.
    const QString absolute = absoluteName(path);
    const QString canonical = QFile::decodeName(target.path());
    const auto samePath = [&](const QByteArray& recorded) {
        const QString saved = QFile::decodeName(recorded);
        return saved == absolute || saved == canonical;
    };
    // Their tags, only where records of paths are there to be found.
    std::vector<QByteArray> tags;
    const auto pathTags = [&]() -> const std::vector<QByteArray>& {
        if (tags.empty()) {
            tags.push_back(PathTag(QFile::encodeName(absolute)));
            if (!canonical.isEmpty() && canonical != absolute)
                tags.push_back(PathTag(QFile::encodeName(canonical)));
        }
        return tags;
    };

    // The folders read: the file's own folder and those of saves noted
    // under its path (the first, the kept folder itself, stands for none).
    std::vector<LookFolder> folders{LookFolder{folder.fd, folder.path, QByteArray()}};
    struct Found {
        std::size_t folder = 0;
        QByteArray stem;
        KeptNameFilter::Kind kind = KeptNameFilter::Kind::Other;
    };
    std::vector<Found> found;
    std::vector<Found> partials;
    std::vector<QByteArray> done;  // stems of finished saves in the file's own folder
    std::size_t ownAt = 0;
    const auto take = [&](std::size_t in, const KeptNameFilter& filter, const char* name, std::size_t length) {
        const KeptNameFilter::Kind kind = filter.KindOf(name, length);
        const QByteArrayView whole(name, qsizetype(length));
        for (const Found& earlier : found)
            if (earlier.folder == in && whole.startsWith(earlier.stem) && whole.size() == earlier.stem.size() + qsizetype(sizeof RecordSuffix) - 1)
                return;  // read already, as a record of the file's own
        if (kind == KeptNameFilter::Kind::Partial)
            partials.push_back({in, QByteArray(name, qsizetype(length - (sizeof PartialSuffix - 1))), kind});
        else if (kind != KeptNameFilter::Kind::Other)
            found.push_back({in, QByteArray(name, qsizetype(length - (sizeof RecordSuffix - 1))), kind});
    };
    const auto refusedIn = [&](const QByteArray& where, const QString& wrong) {
        for (std::size_t i = 1; i < folders.size(); ++i)
            ::close(folders[i].fd);
        ::close(folder.fd);
        ::close(fd);
        return refusedOutcome(path, QStringLiteral("the folder %1 %2").arg(QFile::decodeName(where), wrong));
    };
    int filesFd = -1;
    const auto closeFiles = qScopeGuard([&] {
        if (filesFd >= 0)
            ::close(filesFd);
    });
    moveEarlierSaves(folder.fd);
    int error = 0;
    QString folderWrong;
    const QByteArray filesPath = folder.path + '/' + FilesFolder;
    filesFd = OpenKeptSubfolder(folder.fd, FilesFolder, false, &error, &folderWrong);
    if (filesFd < 0 && error != ENOENT)
        return refusedIn(filesPath, folderWrong);
    const QByteArray ownName = InodeFolderName(identity.inode);
    const auto openFileFolder = [&](const QByteArray& name, std::size_t* in) {
        const int inner = OpenKeptSubfolder(filesFd, name, false, &error, &folderWrong);
        if (inner < 0)
            return error == ENOENT;
        folders.push_back(LookFolder{inner, filesPath + '/' + name, name});
        *in = folders.size() - 1;
        return true;
    };
    if (filesFd >= 0) {
        // The file's own folder: one lookup, and nothing there the common case.
        std::size_t own = 0;
        if (!openFileFolder(ownName, &own))
            return refusedIn(filesPath + '/' + ownName, folderWrong);
        if (own != 0) {
            const KeptNameFilter filter(identity, {});
            listNames(folders[own].fd, [&](const char* name, std::size_t length) {
                take(own, filter, name, length);
                if (const std::size_t stem = length - (sizeof DoneSuffix - 1);
                    QByteArrayView(name, qsizetype(length)).endsWith(DoneSuffix) && filter.OfIdentity(name, stem))
                    done.emplace_back(name, qsizetype(stem));
            });
            ownAt = own;
        }
        // Saves noted under its path, of files in folders of their own.
        const int pathsFd = OpenKeptSubfolder(filesFd, PathsFolder, false, &error, &folderWrong);
        if (pathsFd < 0 && error != ENOENT)
            return refusedIn(filesPath + '/' + PathsFolder, folderWrong);
        for (std::size_t t = 0; pathsFd >= 0 && t < pathTags().size(); ++t) {
            const QByteArray& tag = pathTags()[t];
            const int tagFd = OpenKeptSubfolder(pathsFd, tag, false, &error, &folderWrong);
            if (tagFd < 0 && error != ENOENT) {
                ::close(pathsFd);
                return refusedIn(filesPath + '/' + PathsFolder + '/' + tag, folderWrong);
            }
            if (tagFd < 0)
                continue;
            std::vector<QByteArray> noted;
            listNames(tagFd, [&](const char* name, std::size_t length) { noted.emplace_back(name, qsizetype(length)); });
            const KeptNameFilter filter(identity, {tag});
            for (const QByteArray& stem : noted) {
                StemParts parts;
                if (!ParseKeptStem(stem, &parts) || parts.pathTag != tag)
                    continue;
                const QByteArray name = InodeFolderName(parts.inode);
                std::size_t in = 0;
                for (std::size_t i = 1; i < folders.size() && in == 0; ++i)
                    if (folders[i].name == name)
                        in = i;
                if (in == 0 && !openFileFolder(name, &in)) {
                    ::close(tagFd);
                    ::close(pathsFd);
                    return refusedIn(filesPath + '/' + name, folderWrong);
                }
                // A note whose save is gone (killed as its files went).
                if (in == 0 || (!exists(folders[in].fd, stem + RecordSuffix) && !exists(folders[in].fd, stem + PartialSuffix))) {
                    if (::unlinkat(tagFd, stem.constData(), 0) == 0)
                        FlushFolder(tagFd);
                    continue;
                }
                const QByteArray record = stem + RecordSuffix;
                take(in, filter, record.constData(), std::size_t(record.size()));
            }
            ::close(tagFd);
            whileNoSave([&] { DropEmptyFolder(pathsFd, tag); });
        }
        if (pathsFd >= 0) {
            whileNoSave([&] { DropEmptyFolder(filesFd, PathsFolder); });
            ::close(pathsFd);
        }
    }
    const auto closeFolders = qScopeGuard([&] {
        for (std::size_t i = 1; i < folders.size(); ++i) {
            ::close(folders[i].fd);
            // Left empty (a crash as a save's files went): it goes.
            if (folders[i].name == ownName)
                whileNoSave([&] { DropEmptyFolder(filesFd, ownName); });
        }
        ::close(fd);
    });
    whileNoSave([&] {
        for (const Found& partial : partials)
            removeLeftover(filesFd, folders[partial.folder], partial.stem);
        // Copies of a save that finished (its record marked done) and was
        // killed as they went.
        for (const QByteArray& stem : done)
            removeSave(filesFd, folders[ownAt], stem);
    });
    // The newest first.
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const QByteArray& first = found[a].stem;
        const QByteArray& second = found[b].stem;
        return first.mid(first.lastIndexOf('~')) > second.mid(second.lastIndexOf('~'));
    });

    // A record of this very file goes before one of another file once at
    // its path, and that before one that cannot be read; of this file's,
    // one alike in every count before one only in its inode and birth.
    RecoveryOutcome damaged;
    damaged.path = path;
    std::optional<KeptRecord> orphan;
    Found orphanAt;
    int orphanFd = -1;
    std::optional<KeptRecord> likely;
    Found likelyAt;
    int likelyFd = -1;
    // Of a record of this file: its save finished (its files go quietly),
    // or what the open says.
    const auto settle = [&](const KeptRecord& record, const Found& at, int recordFd) {
        const LookFolder& in = folders[at.folder];
        const QByteArray& stem = at.stem;
        qint64 length = -1;
        QByteArray sum;
        if (record.newKnown && status.st_size == record.newLength && sumOfFile(fd, &length, &sum)
            && length == record.newLength && sum == record.newSum) {
            if (::flock(recordFd, LOCK_EX | LOCK_NB) == 0)
                removeSave(filesFd, in, stem);
            return false;
        }
        outcome.kind = RecoveryOutcome::Kind::CutShort;
        outcome.savedAs = QFile::decodeName(record.path);
        outcome.when = record.time;
        nameCopies(in.fd, in.path, stem, &record, &outcome);
        return true;
    };
    for (const std::size_t i : order) {
        const LookFolder& in = folders[found[i].folder];
        const QByteArray& stem = found[i].stem;
        const bool ofFile = found[i].kind == KeptNameFilter::Kind::OfFile;
        QString wrong;
        const int recordFd = openRecord(in.fd, stem + RecordSuffix, &wrong);
        if (recordFd < 0) {
            if (wrong == words(ENOENT))
                continue;  // gone meanwhile
            outcome = refusedOutcome(path, QStringLiteral("the record %1 %2")
                                               .arg(pathIn(in.path, stem + RecordSuffix), wrong));
            break;
        }
        // A save going on holds it.
        if (::flock(recordFd, LOCK_SH | LOCK_NB) != 0) {
            ::close(recordFd);
            continue;
        }
        QByteArray bytes;
        const bool read = readSmall(recordFd, MaxRecordSize, &bytes);
        const std::optional<KeptRecord> record = read ? KeptRecord::Parse(bytes) : std::nullopt;
        if (!record) {
            ::close(recordFd);
            // Damaged: nothing is known of whose it is but its name, which
            // names this file.
            if (ofFile && damaged.kind == RecoveryOutcome::Kind::Nothing) {
                damaged.kind = RecoveryOutcome::Kind::CutShort;
                damaged.recordDamaged = true;
                nameCopies(in.fd, in.path, stem, nullptr, &damaged);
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
                    likelyAt = found[i];
                    likely = record;
                } else {
                    ::close(recordFd);
                }
                continue;
            }
            const bool said = settle(*record, found[i], recordFd);
            ::close(recordFd);
            if (said)
                break;
            continue;
        }
        if (samePath(record->path) && !record->said && !record->left && orphanFd < 0) {
            orphanFd = recordFd;
            orphanAt = found[i];
            orphan = record;
            continue;
        }
        ::close(recordFd);
    }
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && likely)
        settle(*likely, likelyAt, likelyFd);
    if (likelyFd >= 0)
        ::close(likelyFd);
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && orphan) {
        // Another file at the recorded path: said once.
        outcome.kind = RecoveryOutcome::Kind::Orphaned;
        outcome.savedAs = QFile::decodeName(orphan->path);
        outcome.when = orphan->time;
        nameCopies(folders[orphanAt.folder].fd, folders[orphanAt.folder].path, orphanAt.stem, &*orphan, &outcome);
        KeptRecord said = *orphan;
        said.said = true;
        QString error;
        if (::flock(orphanFd, LOCK_EX | LOCK_NB) == 0)
            rewriteRecord(folders[orphanAt.folder].fd, orphanAt.stem, said, &error);
    }
    if (orphanFd >= 0)
        ::close(orphanFd);
    if (outcome.kind == RecoveryOutcome::Kind::Nothing && damaged.kind != RecoveryOutcome::Kind::Nothing)
        outcome = damaged;
    ::close(folder.fd);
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
    const QString copy = pathIn(held.folder.path, name);
    const int fd = ::openat(held.folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
            removeSave(held.filesFd, held.folder, held.stem);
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
        if (::renameat(held.folder.fd, name.constData(), held.folder.fd, (name + "-unread").constData()) != 0) {
            *error = words(errno);
            return false;
        }
        FlushFolder(held.folder.fd);
        return true;
    }
    KeptRecord left = *held.record;
    left.left = true;
    return rewriteRecord(held.folder.fd, held.stem, left, error);
}

}  // namespace platform
