#pragma once
// One save in place as the kept folder holds it (KeptSave.h, KeptNames.h):
// its folder in kept/files, its stem, its record (open and locked while it
// is acted on) and the two copies.
//
// Before the file's first byte changes, the record's temporary (.partial)
// is made already held, then each copy, then the record is written, flushed
// and renamed into place. The record stays locked while the save runs, so a
// look on open leaves it alone; a .partial nobody holds is a leftover of a
// save killed before it touched the file. Internal to platform/files.

#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptRecord.h"
#include "platform/files/KeptSave.h"
#include "platform/files/TrustedFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

namespace platform {

class SaveTurn;
class Sha256;

class KeptCopies {
public:
    KeptCopies() = default;
    // Leaves the files: a save that did not finish leaves them, as a killed one does.
    ~KeptCopies();
    KeptCopies(KeptCopies&& other) noexcept;
    KeptCopies& operator=(KeptCopies&& other) noexcept;

    // Keeps the text of `fd` (readable) and the new one: `pieces` whole, or
    // when `append` added at its end. False with *refusal set, and nothing
    // left behind, when they could not be kept.
    bool Keep(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
              WriteOutcome* refusal);
    // Keeps `length` bytes of `source` from `offset` as the old text of the
    // save `record` tells of (a journal of an earlier version's).
    bool KeepJournal(KeptRecord record, int source, qint64 offset, qint64 length);
    // After this save changed the file, or wrote it up to `end` (or cut it
    // there): a put-back can then tell another program's change. NoteWrite is
    // false when the size is not what the write makes it: another writer.
    void NoteChange(int fd);
    bool NoteWrite(int fd, qint64 end, bool cut = false);
    // The file is as this save last left it; false (*error 0) when another
    // program changed it since, or (*error set) when that cannot be told.
    bool StillAsLeft(int fd, int* error) const;
    // Puts the kept old text back into fd (whole, flushed).
    bool PutBack(int fd, int* error);
    // The file holds the saved text, flushed: the record is marked done, the
    // turn let go, then the copies go (large ones later, on a thread).
    void Finish(SaveTurn& turn);
    qint64 OldLength() const { return oldLength_; }
    QString CopyPath(const char* suffix) const;

    enum class Found { Held, Gone, Busy, Untrusted };
    // The save `stem` names in `folderFd` (kept/files/`name`, at `path`): its
    // record opened if it is to be relied on (else *wrong), locked shared
    // (Busy: a save holds it) and read.
    Found Find(int filesFd, int folderFd, const QByteArray& path, const QByteArray& name, const QByteArray& stem,
               Distrust* wrong);
    // The save an outcome names, its record locked for a change.
    bool Hold(const RecoveryOutcome& found, KeptTrouble* trouble);
    // Its record; none when it could not be read.
    const std::optional<KeptRecord>& Record() const { return record_; }
    // Locks the record for a change: false while a save or another look holds it.
    bool Lock();
    // Names the record and the copies there in the outcome.
    void Describe(RecoveryOutcome* outcome) const;
    // A kept text, checked against the length and sum its record holds.
    std::optional<QByteArray> ReadText(KeptText which, KeptTrouble* trouble) const;
    // Writes the held record anew (a mark set), flushed, renamed over it.
    bool Rewrite(const KeptRecord& record, int* error);
    // Sets the held record aside under a name no look reads (one that
    // cannot be read cannot hold a mark), its copies beside it.
    bool SetAside(int* error);
    // Once the file holds one text whole. The copies go before the record: a
    // record without copies is still understood, copies without one are not.
    void Remove();

private:
    bool Refuse(const QByteArray& target, WriteOutcome failure, WriteOutcome* refusal);
    bool OpenFolders(const OpenedFolder& kept, const QByteArray& name, bool make, int* error, Distrust* wrong);
    bool OpenOwnFolder(bool make, int* error, Distrust* wrong);
    Found OpenRecord(bool change, Distrust* wrong);
    bool MakeRecord(const KeptRecord& record, WriteOutcome* failure);
    int MakeCopy(const char* suffix);
    bool KeepTexts(int fd, std::span<const QByteArrayView> pieces, bool append, KeptRecord* record, WriteOutcome* failure);
    bool Begin(const KeptRecord& record, WriteOutcome* failure);
    bool KeepOld(int fd, qint64 start, qint64 length, Sha256* appendSum, KeptRecord* record, WriteOutcome* failure);
    bool KeepNew(std::span<const QByteArrayView> pieces, Sha256* appendSum, WriteOutcome* failure);
    bool PlaceRecord(const KeptRecord& record, WriteOutcome* failure);
    void Close();

    int filesFd_ = -1;   // kept/files
    int folderFd_ = -1;  // kept/files/NAME, the save's files
    QByteArray folderName_;
    QByteArray folder_;  // its path
    QByteArray stem_;
    int recordFd_ = -1;
    std::optional<KeptRecord> record_;
    qint64 oldLength_ = 0;
    qint64 newLength_ = 0;
    FileStamp left_;  // the file as this save last left it
};

}  // namespace platform
