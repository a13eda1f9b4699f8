#pragma once
// The writer's side of kept texts (KeptSave.h): before a file is written in
// place, its current content and the text being saved are kept, each as a
// plain file in the kept folder (in a folder of its file's, KeptNames.h); then the record that names them is written
// under a temporary name (.partial), flushed and renamed into place; all
// flushed, the folder too, before the file's first byte changes. The record
// (as .partial, then as .record) stays locked while the save runs, so that
// a look on open leaves it alone; a .partial nobody holds is a leftover of
// a save killed before it touched the file.
// Internal to platform/files.

#include "platform/files/AtomicWrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>

namespace platform {

class SaveTurn;
class Sha256;
struct KeptRecord;

class KeptCopies {
public:
    KeptCopies() = default;
    // Closes what is open and leaves the copies and the record as they are:
    // a save that did not finish leaves them, as a killed one does.
    ~KeptCopies();
    KeptCopies(const KeptCopies&) = delete;
    KeptCopies& operator=(const KeptCopies&) = delete;

    // Keeps the content of the open file `fd` (readable) and what `pieces`
    // make of it (the whole new text; when `append`, the pieces added at
    // its end). False with *refusal set when they could not be kept (then
    // nothing is left behind).
    bool Keep(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
              WriteOutcome* refusal);
    // Notes what the file is after this save changed it (its size and
    // times), so that a put-back can tell whether another program changed
    // it since.
    void NoteChange(int fd);
    // The same after this save wrote the file up to `end` (or `cut` it
    // there): false when its size is not what that makes it, as another
    // writer came in.
    bool NoteWrite(int fd, qint64 end, bool cut = false);
    // The file is as this save last left it; false (*error 0) when another
    // program changed it since, or (*error set) when that cannot be told.
    bool StillAsLeft(int fd, int* error) const;
    // Puts the kept old text back into fd (whole, flushed).
    bool PutBack(int fd, int* error);
    // The file holds its old text again: the copies and then the record go,
    // and the folder is flushed.
    void Remove();
    // The file holds the text saved, flushed: the record goes, then the
    // turn, then the copies (large ones after the save returned, on a
    // thread of their own).
    void Finish(SaveTurn& turn);
    QString OldCopy() const;
    QString NewCopy() const;
    qint64 OldLength() const { return oldLength_; }

private:
    struct Failure;
    bool Refuse(const QByteArray& target, const Failure& failure, WriteOutcome* refusal);
    bool OpenFolders(int fd, KeptRecord* record, Failure* failure);
    bool OpenFileFolder(int* error, Distrust* wrong);
    bool MakeRecord(const KeptRecord& record, Failure* failure);
    int MakeCopy(const char* suffix);
    bool NotKept(WriteOutcome::Kept what, int error, Failure* failure);
    bool KeepTexts(int fd, std::span<const QByteArrayView> pieces, bool append, KeptRecord* record, Failure* failure);
    bool KeepOld(int fd, Sha256* appendSum, KeptRecord* record, Failure* failure);
    bool KeepNew(std::span<const QByteArrayView> pieces, Sha256* appendSum, Failure* failure);
    bool PlaceRecord(const KeptRecord& record, Failure* failure);

    int filesFd_ = -1;   // kept/files
    int folderFd_ = -1;  // kept/files/iINODE, the save's files
    QByteArray folderName_;
    int recordFd_ = -1;
    QByteArray folder_;
    QByteArray stem_;
    qint64 oldLength_ = 0;
    qint64 newLength_ = 0;
    FileStamp left_;  // the file as this save last left it
};

}  // namespace platform
