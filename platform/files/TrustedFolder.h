#pragma once
// A folder reached without trusting any name another user could have put on
// the way: folder by folder from `/`, no symbolic link followed, each one
// checked before the next is opened through it. Every folder on the way must
// be the user's own or root's (root may do anything anyway); none may be
// writable by others, unless it has the sticky bit and lies above the
// folders that must be private, with the next folder down the user's or
// root's (as /tmp with a folder of the user's in it: nobody else may rename
// that away).

#include "platform/files/FileTrouble.h"

#include <QByteArray>
#include <QString>

namespace platform {

struct OpenedFolder {
    int fd = -1;         // open (O_DIRECTORY), -1 when not
    QByteArray path;     // the folder's path
    Distrust distrust;   // when fd < 0: which folder is not to be trusted, and why
};

// Opens the absolute `path` as said above; its folders from the
// `privateFrom`th part down (0 is `/`) may not be written by others at all.
// `make` makes those missing, the user's own and closed to others (0700),
// each flushed into its parent. ".." is refused: it would step back past a
// checked folder.
OpenedFolder OpenTrustedFolder(const QByteArray& path, qsizetype privateFrom, bool make);

// The parts of a path as OpenTrustedFolder counts them (empty and "." ones not).
qsizetype FolderDepth(const QByteArray& path);

// Flushes a folder; a file system that cannot (EINVAL) counts as flushed.
bool FlushFolder(int folderFd);
// The same for a folder held as O_PATH (opened again for reading to be flushed).
bool FlushHeldFolder(int folderFd);

// Opens the folder `name` below `parentFd` (with `flags`, never through a
// link), made first (0700, flushed into its parent unless `flush` is
// false) when it is missing and `make`; -1 and *wrong (Missing, Link,
// NotFolder, System) otherwise.
int OpenFolderBelow(int parentFd, const QByteArray& name, int flags, bool make, Distrust* wrong, bool flush = true);

// Why the open `fd` is not a `kind` (S_IFDIR, S_IFREG) of the user's own,
// closed to others, to be relied on in the kept folder; None when it is.
Distrust::Why WhyNotOwnPrivate(int fd, unsigned kind);

}  // namespace platform
