#pragma once
// Names the suite makes from a file's own name (a save's temporary beside
// it, a kept copy): a valid name may already be as long as the folder
// allows, so what is added must not push it past that.

#include <QByteArray>

namespace platform {

// `name` followed by `tail`, the name cut short (never inside a UTF-8
// character) where the whole would be longer than `longest` bytes.
QByteArray FitFileName(QByteArray name, const QByteArray& tail, long longest);

// The longest name the folder open as `folderFd` (or at `folder`, when
// folderFd is negative) takes: NAME_MAX when it does not say.
long LongestFileName(int folderFd, const QByteArray& folder = QByteArray());

}  // namespace platform
