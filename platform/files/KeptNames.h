#pragma once
// The names of a save's files in the kept folder: one stem, of the saved
// file's name, its inode and birth time, a tag of its path and when the save
// began, so that a look reads only its own file's (or path's) records and a
// user can tell by hand whose texts they are:
//   NAME~iINODE.BIRTH~pPATHTAG~YYYYMMDD-HHMMSS-XXXX.record
//   .old, .new: the texts before and being saved; .partial: the record while
//   the save keeps them; .done: a finished save's, while its copies go
// Records of the first form, NAME~INODE~YYYYMMDD-HHMMSS-XXXX.record, are
// still found by their inode.
//
// Where they lie, so that an open reaches its file's with one lookup and
// never lists the records of other files:
//   kept/files/iINODE/STEM.*           a save's files, by its file's inode
//   kept/files/paths/pPATHTAG/STEM     empty: a save under that path, whose
//                                      files are in files/iINODE/
// A folder goes once it is empty ("paths" too: where it is missing, no
// record of any path is there, and an open computes no path tag). Records
// of earlier versions lie in kept/ itself, by the same names, until the
// first open moves them.

#include "platform/files/FileTrouble.h"
#include "platform/files/KeptRecord.h"

#include <QByteArray>
#include <QDateTime>

namespace platform {

inline constexpr char RecordSuffix[] = ".record";
inline constexpr char OldSuffix[] = ".old";
inline constexpr char NewSuffix[] = ".new";
inline constexpr char PartialSuffix[] = ".partial";
inline constexpr char DoneSuffix[] = ".done";

// A fresh stem (random letters make it one no other save has).
QByteArray KeptStem(const QByteArray& path, const FileIdentity& identity, const QDateTime& when, long longest);

// The tag of an absolute path in a stem.
QByteArray PathTag(const QByteArray& path);

struct StemParts {
    FileIdentity identity;  // the inode, and the birth time where it was known
    QByteArray pathTag;     // empty in a name of the first form
};
// The parts of a stem; false when it is no stem of the kept folder.
bool ParseKeptStem(const QByteArray& stem, StemParts* parts);

// The layout's names.
inline constexpr char FilesFolder[] = "files";
inline constexpr char PathsFolder[] = "paths";
QByteArray InodeFolderName(quint64 inode);

// A folder of the kept folder's, held to its records' rules (the user's,
// no link, closed to others); `make` makes it (0700), flushed into its
// parent unless `flush` is false. -1 and *error otherwise (ENOENT: not
// there; EPERM: not to be trusted, *wrong says why).
int OpenKeptSubfolder(int parentFd, const QByteArray& name, bool make, int* error, Distrust* wrong, bool flush = true);

// Notes under kept/files/paths/ that the save of `stem` was of its path,
// before its record is in place; false (and *error) when it cannot.
bool NotePathOfSave(int filesFd, const QByteArray& stem, int* error, bool flush = true);

// Whether `name` is in the folder (a link not followed).
bool InFolder(int folderFd, const QByteArray& name);

// Removes a save's files (copies first, then the record and its
// temporary) from `folderFd` and flushes it. Where `filesFd` is open (the
// layout above), then its note under paths/ and the folders left empty.
void RemoveKeptFiles(int filesFd, int folderFd, const QByteArray& folderName, const QByteArray& stem);
// Removes the folder if it is empty (not flushed: one back after a crash
// is empty, or holds a note whose save is gone, which the next open removes).
void DropEmptyFolder(int parentFd, const QByteArray& name);

enum class KeptKind {
    Other,
    OfFile,   // a record named for the file's identity
    OfPath,   // a record named for a save under the file's path
    Partial,  // the record of a save of the file still keeping its texts, or a leftover of one killed then
    Done,     // the record of a save of the file that finished, while its copies go
};
// What a name of the kept folder is to a look for the file `identity`,
// whose path has the tag `tag` (none when empty).
KeptKind KindOfKeptName(QByteArrayView name, const FileIdentity& identity, const QByteArray& tag = {});

}  // namespace platform
