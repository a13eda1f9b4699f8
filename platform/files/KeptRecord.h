#pragma once
// The record of a save in place, beside its two kept copies: a few lines a
// user can read, ending in a SHA-256 sum of the lines before it, so that a
// damaged record is told from a whole one. The path is written as it is but
// for backslashes, control characters and bytes that are no UTF-8 (\\, \n,
// \xHH); records of the first form (the path in hex digits) are still read.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// Which file a record belongs to: not the device number, which changes
// across a reboot or a remount, but the inode with its birth time and the
// file system's UUID. The file system's id (fstatfs' f_fsid) is kept too,
// but some file systems (XFS) make it of the device number: with a birth
// time on both sides it only breaks ties.
struct FileIdentity {
    quint64 inode = 0;
    bool birthKnown = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
    bool fileSystemKnown = false;  // records converted from old journals lack it
    quint64 fileSystem = 0;        // fstatfs' f_fsid
    QByteArray uuid;               // the file system's UUID (16 bytes); empty where it does not say
    bool deviceKnown = false;      // a record keeps it only when converted from an old journal:
    quint64 device = 0;            // the device number the journal named

    enum class Match {
        None,
        Likely,  // inode and birth time alike, the file system's id not (a remount)
        Sure,    // alike in all both know
    };
    Match MatchOf(const FileIdentity& other) const;
    // The same file, as far as both know.
    bool Matches(const FileIdentity& other) const { return MatchOf(other) != Match::None; }
};

// The identity of the open file fd; false when it cannot be had.
bool IdentityOf(int fd, FileIdentity* identity);

struct KeptRecord {
    enum class Origin { Save, Append, Journal, DamagedJournal };
    Origin origin = Origin::Save;
    QByteArray path;        // the file as saved (links resolved)
    FileIdentity identity;
    QDateTime time;         // when the save began (UTC)
    qint64 oldLength = 0;   // the text before the save (of a damaged journal: the journal)
    QByteArray oldSum;      // SHA-256, 32 bytes
    bool newKnown = true;   // a journal of an earlier version does not keep the text being saved
    qint64 newLength = 0;
    QByteArray newSum;
    bool said = false;      // a file now at its path was told of it (once)
    bool left = false;      // the user chose the file as it is: not asked again

    QByteArray Format() const;
    static std::optional<KeptRecord> Parse(QByteArrayView bytes);
};

// For the record's path line; Unescape takes only what Escape gives.
QByteArray EscapePath(const QByteArray& path);
std::optional<QByteArray> UnescapePath(QByteArrayView text);

// A number of at most 16 lower-case hexadecimal digits and nothing else.
bool HexNumber(QByteArrayView text, quint64* value);

// A record is small: anything much longer is not one.
inline constexpr qsizetype MaxRecordSize = 128 * 1024;

}  // namespace platform
