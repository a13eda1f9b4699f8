#pragma once
// The rollback journal of a file written in place. Before the first byte of
// such a file changes, its old content (before an append: its old length)
// is written to a journal in the user's cache folder and flushed, with the
// folder, together with which file it belongs to (device, inode and birth
// time) and what the save is to write (the new length and a checksum of
// each sector of 512 bytes, on the file's own offsets; for an append, of
// the appended bytes). The journal is made under a name no other journal
// has, and its header, written last, makes it whole. Once the new content
// is written and flushed the journal goes.
//
// A save cut short (the program killed, the power lost) leaves the journal
// behind, and the next open or save of the file by a program of the suite,
// run by the same user, looks at the file the path leads to:
//  - one in a state that save can have left (its length the old or the new
//    one, or in between while it grew; each sector old or new; after an
//    append, the old length and then whole sectors of the appended bytes)
//    is put back as it was;
//  - one holding the whole new content is a finished save and is left;
//  - one changed since (rewritten, appended to) is left exactly as it is,
//    and the old content goes to a file of its own under
//    $XDG_DATA_HOME/Talvex/kept for the user to find;
//  - a journal whose file is gone (a new file at its name, or on its inode
//    number) says nothing about the file opened: its old content is kept
//    apart as well;
//  - a journal that fails its check is never acted on, nor dropped: it is
//    kept apart, and the user told that the file may be torn. One whose
//    header was never written (cut short while it was made) means the file
//    was not touched yet: it is removed.
// Whatever name the file was saved under, the file opened decides; the
// messages name it, and the name it was saved under where that differs. No
// outcome drops the only copy of a whole text: what is neither put back nor
// left in place is kept.
//
// The journal of a file is named after its device and inode and lies in
// $XDG_CACHE_HOME/Talvex/journal (~/.cache/Talvex/journal without it), a
// folder that must be the user's own and closed to others; a journal there
// that is not (or is no regular file) is never acted on, and the user is
// told. The kept folder must be the user's own and closed to others too,
// and each kept copy is written through the descriptor that made it. The
// saving program holds a lock on the journal while it writes, so that no
// other program rolls back a save going on; a save never empties a journal
// it did not make, but rolls back the one it finds first.

#include "platform/files/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>

namespace platform {

// The writers of a file in place end each write on a multiple of this (but
// the last), so that a save cut short leaves whole blocks.
inline constexpr qint64 JournalBlockSize = 4096;
// A power loss can tear a block at the disk's sectors: the journal tells
// each sector of this size apart.
inline constexpr qint64 JournalSectorSize = 512;

struct RecoveryOutcome {
    enum class Kind {
        Nothing,   // no interrupted save of the file (or it had not touched it, or had finished)
        Restored,  // its content from before that save was put back
        Kept,      // it was changed since (or the file saved is gone): left as it is, its old content kept apart
        Failed,    // it could not be: the journal stays for the next try
        Damaged,   // the journal failed its check: the file was left as it is and may be torn; the journal kept apart
        Refused,   // a journal not to be trusted (another user's, open to others, no regular file) was left alone
    };
    Kind kind = Kind::Nothing;
    QString message;    // for the user; empty for Nothing
    FileStamp stamp{};  // the file after it was put back
    QString kept;       // where the old content (Damaged: the journal) was kept; empty after an append
};

// Looks for a journal an interrupted save of the file (links followed) left,
// and puts the old content back when the file is as that save left it; ends
// journals of files that were at that name and are gone. Hands what it did
// to the process's reporter (RecoveryReport.h). Quick when there is none.
RecoveryOutcome RecoverInterruptedSave(const QString& path);
// The same, without handing the outcome to the program's reporter
// (RecoveryReport.h): for a caller that says it in words of its own.
RecoveryOutcome RecoverInterruptedSaveUnreported(const QString& path);

// The folder of the journals (made only when a journal is written).
QString SaveJournalFolder();

class SaveJournal {
public:
    SaveJournal() = default;
    // A journal not finished stays (its lock goes): the next open rolls back.
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Keeps the content of the open file `fd` (readable) safely on disk,
    // with what `pieces` will make of it: the new content written from
    // offset 0, or when `append` the bytes added at its end (then only its
    // length is kept). A journal that a save cut short left for the file
    // (`target`) is rolled back first. On failure *error is the system's
    // error number and *cause says what failed.
    bool begin(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append, int* error,
               QString* cause);
    // Puts the kept content (or length) back into fd and flushes it.
    bool restore(int fd);
    // The change is complete, or undone: the journal goes.
    void finish();
    // Where the journal lies.
    QString path() const;
    // The file's length when the journal began.
    qint64 oldSize() const { return oldSize_; }

private:
    int fd_ = -1;
    int folderFd_ = -1;
    QByteArray name_;
    QByteArray folder_;
    qint64 contentOffset_ = 0;
    qint64 oldSize_ = 0;
    bool lengthOnly_ = false;
};

}  // namespace platform
