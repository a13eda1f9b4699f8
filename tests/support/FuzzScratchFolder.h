#pragma once
// A scratch folder for a fuzz target, named STEM-PID, in memory where the
// system has that (/dev/shm), else in the temporary folder. It goes when
// the process ends through exit() (libFuzzer's end after its runs or time),
// as the object is a static one; a run that died (a crash ends through
// _Exit, past every destructor) leaves its folder, which the next run of
// the same target removes once that process is gone.

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <unistd.h>

class FuzzScratchFolder {
public:
    explicit FuzzScratchFolder(const QString& stem)
    {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString prefix = stem + QLatin1Char('-');
        QDir folder(base);
        for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = name.mid(prefix.size()).toLongLong(&number);
            if (number && pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                QDir(folder.filePath(name)).removeRecursively();
        }
        path_ = folder.filePath(prefix + QString::number(::getpid()));
        QDir().mkpath(path_);
    }
    ~FuzzScratchFolder() { QDir(path_).removeRecursively(); }
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    QString path() const { return path_; }

private:
    QString path_;
};
