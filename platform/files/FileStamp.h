#pragma once
// What tells that another program changed a file since it was last read or
// written here. The status-change time counts beside size and modification
// time: a program may set the latter back (or write within a FAT disk's or
// network share's coarse time steps), but none can set the former. Nothing
// watches the file.

#include <QString>
#include <QtGlobal>

namespace platform {

struct FileStamp {
    qint64 size = -1;        // -1: no file
    qint64 modifiedNs = 0;   // nanoseconds since 1970
    qint64 changedNs = 0;    // status change, nanoseconds since 1970
    quint64 device = 0;
    quint64 inode = 0;
    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a path names (links followed); no file gives size -1.
FileStamp StampOfFile(const QString& path);
FileStamp StampOfFile(int fd);

}  // namespace platform
