#pragma once
// Files a save makes beside others that sweep up after killed saves (the
// temporaries of replacing saves, the record of a save in place): each is
// made already held (the kernel's lock, flock), so a sweep never takes one
// still in use for a leftover, and a sweep removes only one nobody holds.

#include <QByteArray>

#include <sys/types.h>

namespace platform {

// Makes `name` in the folder (O_EXCL, `mode` as open(2) takes it), locked
// and still at its name once locked: -1 with errno otherwise (EEXIST: the
// name is taken; ENOENT: the folder went, or a sweep took it: try again).
int CreateHeld(int folderFd, const QByteArray& name, mode_t mode);

// Removes `name` from the folder when it is a regular file of the user's
// that nobody holds, and is still that file once locked; true when it went.
bool RemoveIfUnheld(int folderFd, const char* name);

}  // namespace platform
