#pragma once
// The folders the suite keeps texts in, reached as TrustedFolder.h says,
// private from the user's home (or the XDG base folder) down.

#include "platform/files/TrustedFolder.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The base folder of `variable` ("XDG_DATA_HOME"), or the home's `fallback`
// (".local/share") without it, then `below` ("Talvex/kept"); `make` as for
// OpenTrustedFolder.
OpenedFolder OpenPrivateFolder(const char* variable, const char* fallback, const QByteArray& below, bool make);

// The kept folder's path ($XDG_DATA_HOME/Talvex/kept).
QByteArray KeptFolderPath();
OpenedFolder OpenKeptFolder(bool make);

// The folder of the rollback journals of earlier versions ($XDG_CACHE_HOME/Talvex/journal).
OpenedFolder OpenOldJournalFolder();

}  // namespace platform
