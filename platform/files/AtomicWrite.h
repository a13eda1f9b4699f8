#pragma once
// The one routine through which the suite writes a whole file.
//
// Where it may, the new content goes to a temporary beside the target
// (".NAME.talvex-XXXXXX"), checked whole on disk and fsynced, then renamed
// over the target, the folder fsynced so the rename survives a crash. On
// failure the temporary goes and the old file is as it was; one a save cut
// short left goes at the next save of the file.
//
// A file the user may not write is refused, although a rename would need
// only the folder's permission. A replaced file keeps its permission bits,
// owner, group, extended attributes (ACL) and other names. Where a new file
// could not keep them all (hard links, a file the user does not own, a
// folder the user may not write), the file is written in place after both
// texts are kept (KeptSave.h): the old one is put back at once should the
// write fail, and both stay should the save be cut short. Permissions never
// grow. Links are followed as SaveTarget.h says; the file is then reached
// only from its folder, held open. A new file gets 0666 less the umask, or
// what the folder's default ACL gives.

#include "platform/files/FileStamp.h"
#include "platform/files/FileTrouble.h"
#include "platform/files/LongWait.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>

namespace platform {

struct WriteOutcome {
    bool ok = false;
    QString error;         // the cause in the program's words (FileTrouble.h), empty when ok
    int errorNumber = 0;   // the cause as the system's error number (errno), 0 when ok
    QString path;          // the file as written (links on the way followed), or as asked when not reached
    FileStamp written{};   // the file as written, when ok (or as put back, when rolledBack)
    bool rolledBack = false;  // failed after the file was touched, and its old content was put back
    // Why a save in place stopped, beyond the cause, when it did.
    enum class Stop {
        None,
        Busy,              // the file stayed busy for the whole wait (waitedFor: with what); nothing written
        GaveUp,            // the user gave up waiting for the file; nothing written
        ChangedMeanwhile,  // another program wrote the file during the save: it was left as it is
        NotPutBack,        // the write failed and the old text could not be put back (putBackError)
        Replaced,          // the file was replaced while it was being saved; nothing written
        NotKept,           // its texts could not be kept before it was written in place (notKept); nothing written
        NoTurn,            // the file's turn could not be taken (errorNumber); nothing written
    };
    Stop stop = Stop::None;
    WaitReason waitedFor = WaitReason::SaveTurn;
    int putBackError = 0;
    QString oldCopy{};  // where a save that stopped so keeps the text before it
    QString newCopy{};  // and the text being saved
    // What refused the write beside the system's error (EACCES, EPERM, EROFS), when one did.
    enum class Refuser {
        None,
        File,         // the file may not be written (refuserPath)
        Folder,       // its folder may not be written
        Unreadable,   // the file may not be read (a save in place keeps its text first)
        ForeignLink,  // refuserPath is a symbolic link of another user's in a shared folder
    };
    Refuser refuser = Refuser::None;
    QString refuserPath{};
    // Stop::NotKept: what could not be kept, where, and why (beside errorNumber).
    enum class Kept {
        Folder,            // a folder of the kept folder is not to be relied on (keptDistrust)
        Identity,          // what identifies the file could not be had
        NewRecord,         // the record (its temporary) could not be made
        Record,            // the record could not be written
        OldText,           // the text before the save
        NewText,           // the text being saved
        ChangedWhileKept,  // another program changed the file while its texts were kept
    };
    Kept notKept = Kept::Folder;
    Distrust keptDistrust{};
    QString keptIn{};  // the folder the texts were to be kept in
    explicit operator bool() const { return ok; }
};

WriteOutcome WriteFileAtomically(const QString& path, QByteArrayView bytes);
// From pieces written as they lie, so a large file need not be gathered in memory.
WriteOutcome WriteFileAtomically(const QString& path, std::span<const QByteArrayView> pieces);

// Appends to an existing file, both texts kept first as for a save in place:
// a failed append is cut off at once; one cut short is told of at next open.
WriteOutcome AppendToFile(const QString& path, std::span<const QByteArrayView> pieces);

}  // namespace platform
