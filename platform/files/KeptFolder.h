#pragma once
// The folders the suite keeps texts in, reached as TrustedFolder.h says:
// from the user's home (or the XDG base folder) down every folder must be
// the user's own or root's and closed to others' writing; above it the
// user's or root's, and none writable by others unless it has the sticky bit
// (as /tmp, with a folder of the user's or root's in it).

#include "platform/files/TrustedFolder.h"

#include <QByteArray>
#include <QString>

namespace platform {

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

}  // namespace platform
