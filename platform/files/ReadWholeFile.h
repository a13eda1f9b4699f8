#pragma once
// Reading a whole file into memory in one buffer sized from the start (with
// huge pages for a large one), read rather than mapped: a file cut short by
// another program while it is read gives a short read, never a crash.

#include <QByteArray>
#include <QString>

namespace platform {

struct ReadOutcome {
    bool ok = false;
    QString error;         // the cause in the program's words (FileTrouble.h), empty when ok
    int errorNumber = 0;   // the cause as the system's error number; EFBIG: too large (sizes below)
    QString path;
    qint64 size = 0, needed = 0, available = 0;  // EFBIG: the file's size, the memory it takes, the memory there
    explicit operator bool() const { return ok; }
};

// All bytes of the file as they are at the end of the read (a file that
// grows meanwhile is read to its new end). A save of it cut short is told
// of first (KeptSave.h), never rolled back.
ReadOutcome ReadWholeFile(const QString& path, QByteArray& bytes);

}  // namespace platform
