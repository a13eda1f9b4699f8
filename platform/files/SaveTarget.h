#pragma once
// Where a save writes: the file's folder, held open, and the file's name in
// it. The path is walked part by part from `/` (or the current folder), each
// part looked up relative to the folder held before it, never followed by
// the kernel; links on the way, to a folder or the file, are read and
// followed here (at most 40), and in a shared folder (sticky, others may
// write) only when the user's or that folder owner's, whatever
// fs.protected_symlinks says. All a save does next is relative to the held
// folder, so a link or folder swapped in after the walk is never followed.

#include <QByteArray>
#include <QList>

struct stat;

namespace platform {

class SaveTarget {
public:
    explicit SaveTarget(const QByteArray& path);
    ~SaveTarget();
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    // Whether the walk reached the file's folder; else error() says why.
    bool ok() const { return folder_ >= 0; }
    // The errno of a failed walk (EACCES: a link not to be followed; ELOOP:
    // too many; EISDIR: the path ends in a folder).
    int error() const { return error_; }
    // The link of another user's in a shared folder that refused the walk, if any.
    const QByteArray& foreignLink() const { return foreignLink_; }

    // The folder, open as O_PATH: for the *at calls, fstat and fstatfs.
    int folder() const { return folder_; }
    // The file's name in it; the file may not be there yet.
    const QByteArray& name() const { return name_; }
    // The folder's and the file's absolute paths, every link resolved.
    const QByteArray& folderPath() const { return folderPath_; }
    QByteArray path() const;

private:
    // Walks the path, leaving the folder reached open in *held; the error.
    int walk(const QByteArray& path, int* held);
    // Goes to the parent of the folder reached; an error number or 0.
    int stepUp();
    // Puts a link's text on the walk's stack of parts still to walk; an error number or 0.
    int followLink(int entry, const struct stat& link, const QByteArray& part, bool last, QList<QByteArray>* todo);

    int folder_ = -1;
    int error_ = 0;
    QByteArray foreignLink_;
    QByteArray name_;
    QByteArray folderPath_;
    // The walk's state.
    int* walked_ = nullptr;  // the folder reached so far, open
    QByteArray reached_;     // its path ("" for `/`)
    bool folderNamed_ = false;  // the last part must be a folder
    int links_ = 0;
};

}  // namespace platform
