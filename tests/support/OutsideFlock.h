#pragma once
// Another process's lock on a file, as `flock FILE` from a shell holds it:
// flock locks of two opens conflict even within one process, so a test
// holds it in its own process and lets go whenever it likes.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class OutsideFlock {
public:
    explicit OutsideFlock(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OutsideFlock() { Release(); }
    OutsideFlock(const OutsideFlock&) = delete;
    OutsideFlock& operator=(const OutsideFlock&) = delete;

    bool Held() const { return fd_ >= 0; }
    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};
