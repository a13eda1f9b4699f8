#pragma once
// Where this user's programs put the local sockets they talk through (the
// single instance's hand-over, close requests): folders of the user's alone,
// so that no other user can bind a name there first, fill its queue or
// reach a socket there at all.
//
// In order: $XDG_RUNTIME_DIR; "talvex-UID" in the temporary folder, or
// "talvex-UID-1" to "-3" where another user made the earlier ones first;
// then "Talvex/run-HOST" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache), which other users cannot make. A folder counts only when it
// is a real folder (no link), owned by the user, closed to everyone else,
// and lies in a folder nobody else may rename it out of.

#include <QString>
#include <QStringList>

namespace platform {

// The longest file name a caller puts in these folders as a socket: longer
// paths than a socket address holds are passed by.
inline constexpr int SocketLeafMax = 48;

// The first folder of the list that is the user's alone, made when missing
// (0700). Empty when none can be had; then why, when given, says what became
// of each.
QString SocketFolder(QString* why = nullptr);

// Every folder of the list that exists now and is the user's alone, in
// order, without making any: where a socket of this user's may lie.
QStringList ExistingSocketFolders();

}  // namespace platform
