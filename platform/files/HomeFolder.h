#pragma once
// The user's home folder, as the folders of the suite's own files under it
// (kept texts, sockets) are found from it.

#include <QByteArray>

namespace platform {

// $HOME when it is an absolute path, else the home the user database gives
// the effective user; empty when neither says.
QByteArray HomeFolder();

}  // namespace platform
