#include "platform/files/KeptSave.h"

#include "platform/files/HeldFile.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/KeptFolder.h"
#include "platform/files/SaveTarget.h"
#include "platform/files/KeptNames.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/Sha256.h"
#include "platform/files/OldJournal.h"
#include "platform/files/RecoveryReport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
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

QString absoluteName(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

std::atomic<qint64> namesRead{0};

// A folder a look reads records in: the kept folder itself (records of
// earlier versions; no name) or a file's folder in kept/files.
struct LookFolder {
    int fd = -1;
    QByteArray path;
    QByteArray name;  // in kept/files; empty for the kept folder
};

// The temporary of a record that no save holds: its save was killed while
// it kept the texts, before the file was touched, and its copies may be
// cut short. They go with it (and the note of its path), unless a record
// of the same name is there, which names them. One held is a save going on.
void removeLeftover(int filesFd, const LookFolder& folder, const QByteArray& stem)
{
    if (RemoveIfUnheld(folder.fd, (stem + PartialSuffix).constData()) && !InFolder(folder.fd, stem + RecordSuffix))
        RemoveKeptFiles(filesFd, folder.fd, folder.name, stem);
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
        each(QByteArrayView(entry->d_name));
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
    Distrust wrong;
    const QByteArray name = InodeFolderName(parts.identity.inode);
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
    listNames(keptFd, [&](QByteArrayView whole) {
        for (const char* suffix : {RecordSuffix, PartialSuffix, OldSuffix, NewSuffix})
            if (whole.endsWith(suffix) && whole.contains('~'))
                stems.emplace_back(whole.chopped(qsizetype(std::strlen(suffix))).toByteArray());
    });
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    int error = 0;
    Distrust wrong;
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

// One look for records of a file's saves: the file, the folders of the kept
// folder it reads and what it found in them, each step a call of its own.
class Look {
public:
    explicit Look(const QString& path) : path_(path) { outcome_.path = path; }

    ~Look()
    {
        for (std::size_t i = 1; i < folders_.size(); ++i) {
            ::close(folders_[i].fd);
            // Left empty (a crash as a save's files went): it goes.
            if (dropOwn_ && folders_[i].name == ownName_)
                WhileNoSave([&] { DropEmptyFolder(filesFd_, ownName_); });
        }
        for (const int open : {fd_, filesFd_, kept_.fd})
            if (open >= 0)
                ::close(open);
    }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    RecoveryOutcome Run()
    {
        damaged_.path = path_;
        if (path_.isEmpty())
            return outcome_;
        ConvertOldJournals();
        if (!OpenFile() || !OpenKept())
            return outcome_;
        moveEarlierSaves(kept_.fd);
        if (!ReadFilesFolder())
            return outcome_;
        dropOwn_ = true;
        WhileNoSave([&] { SweepLeftovers(); });
        // The newest first: by the time that ends the stem.
        std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
            return a.stem.mid(a.stem.lastIndexOf('~')) > b.stem.mid(b.stem.lastIndexOf('~'));
        });
        for (const Found& at : found_)
            if (Weigh(at))
                break;
        if (outcome_.kind == RecoveryOutcome::Kind::Nothing && likely_)
            Settle(likely_->save);
        likely_.reset();
        if (outcome_.kind == RecoveryOutcome::Kind::Nothing && orphan_)
            SayOrphan();
        orphan_.reset();
        if (outcome_.kind == RecoveryOutcome::Kind::Nothing && damaged_.kind != RecoveryOutcome::Kind::Nothing)
            outcome_ = damaged_;
        return outcome_;
    }

private:
    struct Found {
        std::size_t folder = 0;
        QByteArray stem;
        KeptKind kind = KeptKind::Other;
    };
    // A record read and held open while a better one may yet be found.
    struct Held {
        KeptCopies save;
        Found at;
    };

    // The file as a save reaches it, links followed part by part (a path may be
    // longer than the kernel takes whole); O_NONBLOCK keeps a FIFO from holding
    // the open. False when it is no regular file there.
    bool OpenFile()
    {
        const SaveTarget target(QFile::encodeName(path_));
        const int flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
        fd_ = target.ok() ? ::openat(target.folder(), target.name().constData(), flags) : -1;
        if (fd_ < 0 || ::fstat(fd_, &status_) != 0 || !S_ISREG(status_.st_mode) || !IdentityOf(fd_, &identity_))
            return false;
        absolute_ = absoluteName(path_);
        canonical_ = QFile::decodeName(target.path());
        return true;
    }

    bool OpenKept()
    {
        kept_ = OpenKeptFolder(false);
        if (kept_.fd >= 0) {
            folders_.push_back(LookFolder{kept_.fd, kept_.path, QByteArray()});
            return true;
        }
        // Where no kept folder is, none of its records can be missed: a folder
        // on the way that is not to be trusted is said by a save in place, not
        // by every open.
        struct stat kept {};
        const bool none = ::lstat(KeptFolderPath().constData(), &kept) != 0 && (errno == ENOENT || errno == ENOTDIR);
        if (kept_.distrust.why != Distrust::Why::Missing && !none)
            Refuse(kept_.distrust);
        return false;
    }

    bool ReadFilesFolder()
    {
        filesPath_ = kept_.path + '/' + FilesFolder;
        bool trusted = true;
        filesFd_ = OpenBelow(kept_.fd, FilesFolder, filesPath_, &trusted);
        return trusted && (filesFd_ < 0 || (ReadOwnFolder() && ReadNotedPaths()));
    }

    // A folder of the kept folder's: -1 when it is not there, or (and
    // *trusted false: the look refuses) when it is not to be trusted.
    int OpenBelow(int parentFd, const QByteArray& name, const QByteArray& path, bool* trusted)
    {
        int error = 0;
        Distrust wrong;
        const int fd = OpenKeptSubfolder(parentFd, name, false, &error, &wrong);
        wrong.where = path;
        *trusted = fd >= 0 || error == ENOENT || Refuse(wrong);
        return fd;
    }

    // The file's own folder: one lookup, and nothing there the common case.
    bool ReadOwnFolder()
    {
        bool trusted = true;
        ownName_ = InodeFolderName(identity_.inode);
        ownAt_ = OpenFileFolder(ownName_, &trusted);
        if (ownAt_ != 0)
            listNames(folders_[ownAt_].fd, [&](QByteArrayView name) { Take(ownAt_, name); });
        return trusted;
    }

    // Saves noted under its path (as opened, and with every link resolved),
    // of files in folders of their own.
    bool ReadNotedPaths()
    {
        bool ok = true;
        const int pathsFd = OpenBelow(filesFd_, PathsFolder, filesPath_ + '/' + PathsFolder, &ok);
        if (pathsFd < 0)
            return ok;
        for (const QString& path : {absolute_, canonical_ != absolute_ ? canonical_ : QString()})
            if (ok && !path.isEmpty())
                ok = ReadTag(pathsFd, PathTag(QFile::encodeName(path)));
        if (ok)
            WhileNoSave([&] { DropEmptyFolder(filesFd_, PathsFolder); });
        ::close(pathsFd);
        return ok;
    }

    bool ReadTag(int pathsFd, const QByteArray& tag)
    {
        bool ok = true;
        const int tagFd = OpenBelow(pathsFd, tag, filesPath_ + '/' + PathsFolder + '/' + tag, &ok);
        if (tagFd < 0)
            return ok;
        std::vector<QByteArray> noted;
        listNames(tagFd, [&](QByteArrayView name) { noted.emplace_back(name.toByteArray()); });
        for (std::size_t i = 0; ok && i < noted.size(); ++i)
            ok = TakeNote(tagFd, tag, noted[i]);
        ::close(tagFd);
        if (ok)
            WhileNoSave([&] { DropEmptyFolder(pathsFd, tag); });
        return ok;
    }

    // The record a note names, taken where it is; false when its folder is not
    // to be trusted.
    bool TakeNote(int tagFd, const QByteArray& tag, const QByteArray& stem)
    {
        StemParts parts;
        if (!ParseKeptStem(stem, &parts) || parts.pathTag != tag)
            return true;
        const QByteArray name = InodeFolderName(parts.identity.inode);
        std::size_t in = 0;
        for (std::size_t i = 1; i < folders_.size() && in == 0; ++i)
            if (folders_[i].name == name)
                in = i;
        bool trusted = true;
        if (in == 0 && (in = OpenFileFolder(name, &trusted)) == 0 && !trusted)
            return false;
        // A note whose save is gone (killed as its files went).
        if (in == 0 || (!InFolder(folders_[in].fd, stem + RecordSuffix) && !InFolder(folders_[in].fd, stem + PartialSuffix))) {
            if (::unlinkat(tagFd, stem.constData(), 0) == 0)
                FlushFolder(tagFd);
            return true;
        }
        Take(in, stem + RecordSuffix, tag);
        return true;
    }

    // A file's folder in kept/files, read once: its place in folders_, 0
    // when it is not there (or, *trusted false, not to be trusted).
    std::size_t OpenFileFolder(const QByteArray& name, bool* trusted)
    {
        const int fd = OpenBelow(filesFd_, name, filesPath_ + '/' + name, trusted);
        if (fd < 0)
            return 0;
        folders_.push_back(LookFolder{fd, filesPath_ + '/' + name, name});
        return folders_.size() - 1;
    }

    void Take(std::size_t in, QByteArrayView name, const QByteArray& tag = {})
    {
        const KeptKind kind = KindOfKeptName(name, identity_, tag);
        const QByteArray stem = name.first(name.lastIndexOf('.')).toByteArray();
        const bool record = kind == KeptKind::OfFile || kind == KeptKind::OfPath;
        for (const Found& earlier : found_)
            if (record && earlier.folder == in && earlier.stem == stem)
                return;  // read already, as a record of the file's own
        if (kind == KeptKind::Partial)
            partials_.push_back({in, stem, kind});
        else if (kind == KeptKind::Done && in == ownAt_)
            done_.push_back(stem);
        else if (record)
            found_.push_back({in, stem, kind});
    }

    // The look ends saying that what it was to read is not to be trusted.
    bool Refuse(const Distrust& wrong)
    {
        outcome_.kind = RecoveryOutcome::Kind::Refused;
        outcome_.distrust = wrong;
        return false;
    }

    // What a killed save left goes only while no save of the file holds its
    // turn (one that does may just have made its folder, empty yet); the turn
    // is held for that moment only.
    template <typename Sweep>
    void WhileNoSave(const Sweep& sweep)
    {
        if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
            sweep();
            ::flock(fd_, LOCK_UN);
        }
    }

    bool SamePath(const QByteArray& recorded) const
    {
        const QString saved = QFile::decodeName(recorded);
        return saved == absolute_ || saved == canonical_;
    }

    void SweepLeftovers()
    {
        for (const Found& partial : partials_)
            removeLeftover(filesFd_, folders_[partial.folder], partial.stem);
        // Copies of a save that finished (its record marked done) and was
        // killed as they went.
        for (const QByteArray& stem : done_)
            RemoveKeptFiles(filesFd_, folders_[ownAt_].fd, folders_[ownAt_].name, stem);
    }

    // One record, the newest first: true when the look ends with it (it is
    // said, or not to be trusted); one to come back to is held.
    bool Weigh(const Found& at)
    {
        const LookFolder& in = folders_[at.folder];
        KeptCopies save;
        Distrust wrong;
        switch (save.Find(filesFd_, in.fd, in.path, in.name, at.stem, &wrong)) {
        case KeptCopies::Found::Untrusted:
            return !Refuse(wrong);
        case KeptCopies::Found::Gone:  // meanwhile
        case KeptCopies::Found::Busy:  // a save going on holds it
            return false;
        case KeptCopies::Found::Held:
            break;
        }
        const std::optional<KeptRecord>& record = save.Record();
        if (!record) {
            // Damaged: nothing is known of whose it is but its name, which
            // names this file.
            if (at.kind == KeptKind::OfFile && damaged_.kind == RecoveryOutcome::Kind::Nothing) {
                damaged_.kind = RecoveryOutcome::Kind::CutShort;
                damaged_.recordDamaged = true;
                save.Describe(&damaged_);
            }
            return false;
        }
        // An identity of an old journal's (an inode number alone) is trusted
        // only together with the path or the device it named.
        const bool sure = record->identity.fileSystemKnown || record->identity.birthKnown
                       || !record->identity.uuid.isEmpty() || SamePath(record->path)
                       || (record->identity.deviceKnown && record->identity.device == quint64(status_.st_dev));
        const FileIdentity::Match match = record->identity.MatchOf(identity_);
        if (match != FileIdentity::Match::None && sure)
            return WeighOwn(std::move(save), at, match);
        if (SamePath(record->path) && !record->said && !record->left && !orphan_)
            orphan_ = Held{std::move(save), at};
        return false;
    }

    // A record of this very file.
    bool WeighOwn(KeptCopies save, const Found& at, FileIdentity::Match match)
    {
        if (save.Record()->left || (match == FileIdentity::Match::Likely && likely_))
            return false;
        if (match == FileIdentity::Match::Likely) {
            likely_ = Held{std::move(save), at};
            return false;
        }
        return Settle(save);
    }

    // Of a record of this file: its save finished (its files go quietly, and
    // false), or the open says it was cut short.
    bool Settle(KeptCopies& save)
    {
        const KeptRecord& record = *save.Record();
        Sha256 sum;
        if (record.newKnown && status_.st_size == record.newLength && sum.addFile(fd_) == record.newLength
            && sum.result() == record.newSum) {
            if (save.Lock())
                save.Remove();
            return false;
        }
        outcome_.kind = RecoveryOutcome::Kind::CutShort;
        save.Describe(&outcome_);
        return true;
    }

    // Another file at the recorded path: said once.
    void SayOrphan()
    {
        KeptCopies& orphan = orphan_->save;
        outcome_.kind = RecoveryOutcome::Kind::Orphaned;
        orphan.Describe(&outcome_);
        KeptRecord said = *orphan.Record();
        said.said = true;
        int error = 0;
        if (orphan.Lock())
            orphan.Rewrite(said, &error);
    }

    QString path_;
    RecoveryOutcome outcome_;
    int fd_ = -1;  // the file
    struct stat status_ {};
    FileIdentity identity_;
    QString absolute_;   // the paths a record of another file once here may name
    QString canonical_;
    OpenedFolder kept_;
    int filesFd_ = -1;
    QByteArray filesPath_;
    QByteArray ownName_;
    bool dropOwn_ = false;  // the file's own folder goes when left empty
    // The folders read: the file's own folder and those of saves noted under
    // its path (the first, the kept folder itself, stands for none).
    std::vector<LookFolder> folders_;
    std::vector<Found> found_;
    std::vector<Found> partials_;
    std::vector<QByteArray> done_;  // stems of finished saves in the file's own folder
    std::size_t ownAt_ = 0;
    // A record of this very file goes before one of another file once at
    // its path, and that before one that cannot be read; of this file's,
    // one alike in every count before one only in its inode and birth.
    std::optional<Held> likely_;
    std::optional<Held> orphan_;
    RecoveryOutcome damaged_;
};

}  // namespace

QString KeptFolder() { return QFile::decodeName(KeptFolderPath()); }

qint64 KeptNamesReadForTests() { return namesRead.load(); }

RecoveryOutcome LookForKeptSave(const QString& path)
{
    const RecoveryOutcome outcome = LookForKeptSaveUnreported(path);
    ReportRecovery(outcome);
    return outcome;
}

RecoveryOutcome LookForKeptSaveUnreported(const QString& path) { return Look(path).Run(); }

std::optional<QByteArray> ReadKeptText(const RecoveryOutcome& found, KeptText which, KeptTrouble* error)
{
    KeptCopies save;
    return save.Hold(found, error) ? save.ReadText(which, error) : std::nullopt;
}

WriteOutcome WriteKeptText(const RecoveryOutcome& found, KeptText which)
{
    KeptTrouble error;
    const std::optional<QByteArray> text = ReadKeptText(found, which, &error);
    if (!text) {
        WriteOutcome outcome;
        outcome.errorNumber = EIO;
        outcome.error = WordsOf(error);
        return outcome;
    }
    const WriteOutcome outcome = WriteFileAtomically(found.path, *text);
    KeptCopies save;
    if (outcome && save.Hold(found, &error))
        save.Remove();
    return outcome;
}

bool LeaveKeptSave(const RecoveryOutcome& found, KeptTrouble* error)
{
    KeptCopies save;
    if (!save.Hold(found, error))
        return false;
    int number = 0;
    std::optional<KeptRecord> left = save.Record();
    if (left)
        left->left = true;
    if (left ? save.Rewrite(*left, &number) : save.SetAside(&number))
        return true;
    *error = {KeptTrouble::What::System, {}, number};
    return false;
}

}  // namespace platform
