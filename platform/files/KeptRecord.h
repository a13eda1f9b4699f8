#pragma once
// The record of a save in place, beside its two kept copies in the kept
// folder: a few lines of text a user can read, ending in a SHA-256 sum of
// the lines before it, so that a record damaged or cut short while it was
// written is told from a whole one. Read from disk, it is checked before use.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// Which file a record belongs to: not the device number, which changes
// across a reboot or a remount, but the file system's own id.
struct FileIdentity {
    quint64 inode = 0;
    bool birthKnown = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
    bool fileSystemKnown = false;  // records converted from old journals lack it
    quint64 fileSystem = 0;        // fstatfs' f_fsid

    // The same file, as far as both know.
    bool Matches(const FileIdentity& other) const;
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

// A record is small: anything much longer is not one.
inline constexpr qsizetype MaxRecordSize = 128 * 1024;

}  // namespace platform
