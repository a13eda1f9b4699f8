#pragma once
// The names of a save's files in the kept folder: one stem, the saved
// file's name, its inode number and when the save began, so that a look on
// open reads only the records that may be its file's, and a user can tell
// by hand whose texts they are:
//   NAME~INODE~YYYYMMDD-HHMMSS-XXXX.record   (.old: the text before, .new: the text being saved)

#include <QByteArray>
#include <QDateTime>

namespace platform {

inline constexpr char RecordSuffix[] = ".record";
inline constexpr char OldSuffix[] = ".old";
inline constexpr char NewSuffix[] = ".new";

// A fresh stem (random letters make it one no other save has).
QByteArray KeptStem(const QByteArray& path, quint64 inode, const QDateTime& when, long longest);

struct StemParts {
    QByteArray name;  // may be cut short
    quint64 inode = 0;
};
// The parts of a record's file name; false when it is no record's name.
bool ParseKeptName(const QByteArray& fileName, QByteArray* stem, StemParts* parts);

}  // namespace platform
