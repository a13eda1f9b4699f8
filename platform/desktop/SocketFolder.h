#pragma once
// Where this user's programs put the local sockets they talk through (the
// single instance's hand-over, close requests): folders of the user's alone,
// so that no other user can bind a name there first, fill its queue or
// reach a socket there at all.
//
// In order: $XDG_RUNTIME_DIR; "talvex-UID" in the temporary folder, or
// "talvex-UID-1" to "-3" where another user made the earlier ones first;
// "Talvex/run-HOST" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache); last "talvex-UID-" and six random characters in the temporary
// folder, which no other user can guess and make first (in name order where
// there are several; one is made where none is). A folder counts only when
// it is a real folder (no link), owned by the user, closed to everyone
// else, and reached from `/` through folders nobody else may rename it out
// of (TrustedFolder.h): the user's or root's, none writable by others but
// sticky ones above the home; the cache folder's way from the home (or
// $XDG_CACHE_HOME) down closed to others' writing, as the kept folder's.
//
// A socket's address holds little over 100 bytes, less than a long home's
// cache folder takes: sockets in such a folder are reached through a
// descriptor of the open folder instead of its path.

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// The longest file name a caller puts in these folders as a socket: named
// through the open folder, it fits a socket's address whatever the folder.
inline constexpr int SocketLeafMax = 48;

// One of the folders, held open while the object lives.
class OpenSocketFolder {
public:
    OpenSocketFolder() = default;
    // Opens the folder when it is the user's alone; closed otherwise, and
    // then why, when given, says what keeps it from being. The way to it
    // is closed to others' writing from the `privateFrom`th part down (-1:
    // the folder alone); missing folders on it are made when `make`.
    explicit OpenSocketFolder(const QString& path, QString* why = nullptr, qsizetype privateFrom = -1,
                              bool make = false);
    ~OpenSocketFolder();
    OpenSocketFolder(OpenSocketFolder&& other) noexcept;
    OpenSocketFolder& operator=(OpenSocketFolder&& other) noexcept;
    OpenSocketFolder(const OpenSocketFolder&) = delete;
    OpenSocketFolder& operator=(const OpenSocketFolder&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    QString path() const { return path_; }
    int descriptor() const { return descriptor_; }

    // The name to listen or connect at for the socket leaf in this folder:
    // its path where that fits a socket's address, else a name through the
    // open folder, good in this process while the object lives.
    QString socketName(const QString& leaf) const;
    // Removes what is named leaf in this folder (a link itself, not what it
    // points to); true when nothing is named so any more.
    bool remove(const QString& leaf) const;

private:
    void close();

    QString path_;
    int descriptor_ = -1;
};

// The first folder of the list that is the user's alone, made when missing
// (0700), opened. Closed when none can be had; then why, when given, says
// what became of each.
OpenSocketFolder PrivateSocketFolder(QString* why = nullptr);
// The same folder's path; empty when none can be had.
QString SocketFolder(QString* why = nullptr);

// Every folder of the list that exists now and is the user's alone, in
// order, without making any: where a socket of this user's may lie.
std::vector<OpenSocketFolder> OpenExistingSocketFolders();
QStringList ExistingSocketFolders();

}  // namespace platform
