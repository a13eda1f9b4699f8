#pragma once
// The folders the suite keeps texts in, reached without trusting any name
// another user could have put on the way: folder by folder from `/`, none
// of them followed as a symbolic link, each one checked before the next is
// opened through it. From the user's home (or the XDG base folder) down
// every folder must be the user's own; above it the user's or root's. None
// may be writable by others, unless it has the sticky bit and the next
// folder down is the user's own (as /tmp, with a folder of the user's in it).

#include <QByteArray>
#include <QString>

namespace platform {

struct OpenedFolder {
    int fd = -1;         // open (O_DIRECTORY), -1 when not
    bool missing = false;  // a folder of the path is not there (and was not to be made)
    QByteArray path;     // the folder's path
    QString refusal;     // when fd < 0 and not missing: which folder is not to be trusted, and why
};

// The base folder of `variable` ("XDG_DATA_HOME"), or the home's `fallback`
// (".local/share") without it, then `below` ("Talvex/kept"), opened as said
// above. When `make`, the folders of the path that are missing are made,
// each the user's own and closed to others (0700), flushed into its parent.
OpenedFolder OpenPrivateFolder(const char* variable, const char* fallback, const QByteArray& below, bool make);

// The kept folder's path ($XDG_DATA_HOME/Talvex/kept).
QByteArray KeptFolderPath();
OpenedFolder OpenKeptFolder(bool make);

// The folder of the rollback journals of earlier versions ($XDG_CACHE_HOME/Talvex/journal).
OpenedFolder OpenOldJournalFolder();

// Flushes a folder; a file system that cannot (EINVAL) counts as flushed.
bool FlushFolder(int folderFd);

}  // namespace platform
