#pragma once
// A scratch folder for a fuzz target, named STEM-PID, in memory where the
// system has that (/dev/shm), else in the temporary folder. It goes when
// the process ends through exit() (libFuzzer's end after its runs or time),
// as the object is a static one; a run that died (a crash ends through
// _Exit, past every destructor; a kill) leaves its folder, which the next
// run of the same target removes once that process is gone.
//
// The base folder is shared with every user, and fuzz runs often run as
// root: a name there may be another user's link, folder or file. Only a
// folder of the runner's own is ever removed, never a link or what it
// points to: each folder is opened without following links, its owner
// checked, and its entries removed relative to its descriptor, never by a
// path that another user could change meanwhile. A name of this run's that
// another user took first gives way to one none can foresee (STEM-PID-XXXXXX).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class FuzzScratchFolder {
public:
    explicit FuzzScratchFolder(const QString& stem)
    {
        struct stat shm {};
        base_ = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? QByteArray("/dev/shm")
                                                                      : QFile::encodeName(QDir::tempPath());
        const QByteArray prefix = QFile::encodeName(stem) + '-';
        const int base = ::open(base_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base < 0)
            Fail("cannot open the scratch base folder");
        for (const std::string& name : Entries(base)) {
            const qint64 pid = RunOf(name, prefix);
            if (pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                RemoveOwnFolder(base, name.c_str());
        }
        name_ = prefix + QByteArray::number(::getpid());
        if (::mkdirat(base, name_.constData(), 0700) != 0) {
            // Our own folder from a run that had this number before is reused
            // once emptied; anything else under the name is left as it is.
            if (!(errno == EEXIST && EmptyOwnFolder(base, name_.constData()))) {
                QByteArray path = base_ + '/' + name_ + "-XXXXXX";
                if (!::mkdtemp(path.data()))
                    Fail("cannot make a scratch folder");
                name_ = path.mid(base_.size() + 1);
            }
        }
        ::close(base);
    }
    ~FuzzScratchFolder()
    {
        const int base = ::open(base_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            RemoveOwnFolder(base, name_.constData());
            ::close(base);
        }
    }
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    QString path() const { return QFile::decodeName(base_ + '/' + name_); }

private:
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "fuzz scratch folder: %s: %s\n", what, std::strerror(errno));
        std::_Exit(1);
    }

    // The process number in a scratch folder's name (STEM-PID or
    // STEM-PID-XXXXXX), or 0 for another name.
    static qint64 RunOf(const std::string& name, const QByteArray& prefix)
    {
        if (name.compare(0, std::size_t(prefix.size()), prefix.constData()) != 0)
            return 0;
        const std::string rest = name.substr(std::size_t(prefix.size()));
        const std::size_t end = rest.find_first_not_of("0123456789");
        const std::size_t digits = end == std::string::npos ? rest.size() : end;
        if (digits == 0 || digits > 18 || (end != std::string::npos && rest[end] != '-'))
            return 0;
        return std::stoll(rest.substr(0, digits));
    }

    // The names in the folder open as fd, read whole before any is removed.
    static std::vector<std::string> Entries(int fd)
    {
        std::vector<std::string> names;
        const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!dir) {
            if (copy >= 0)
                ::close(copy);
            return names;
        }
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        return names;
    }

    // Removes everything in the folder open as fd, on its own file system
    // only; a link is removed as a link. Whether the folder is empty now.
    static bool Empty(int fd, dev_t device, int depth)
    {
        bool empty = true;
        for (const std::string& name : Entries(fd)) {
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                struct stat status {};
                const bool walk = ::fstat(child, &status) == 0 && status.st_dev == device && depth < 64
                                  && Empty(child, device, depth + 1);
                ::close(child);
                empty = walk && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 && empty;
            } else if (errno == ENOTDIR || errno == ELOOP) {
                empty = ::unlinkat(fd, name.c_str(), 0) == 0 && empty;
            } else {
                empty = false;
            }
        }
        return empty;
    }

    // Empties the folder named in base when it is a folder of ours (no link).
    static bool EmptyOwnFolder(int base, const char* name)
    {
        const int fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status {};
        const bool own = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
        const bool empty = own && Empty(fd, status.st_dev, 0);
        ::close(fd);
        return empty;
    }

    // The base folder is sticky (/dev/shm, /tmp): once opened and found ours,
    // no other user can put something else in the folder's place.
    static void RemoveOwnFolder(int base, const char* name)
    {
        if (EmptyOwnFolder(base, name))
            ::unlinkat(base, name, AT_REMOVEDIR);
    }

    QByteArray base_;
    QByteArray name_;
};
