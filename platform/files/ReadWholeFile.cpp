#include "platform/files/ReadWholeFile.h"

#include "platform/files/FileIo.h"
#include "platform/files/FileTrouble.h"
#include "platform/files/HugePages.h"
#include "platform/files/KeptSave.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

ReadOutcome readWhole(const QString& path, QByteArray& bytes)
{
    ReadOutcome outcome;
    bytes.clear();
    // A save of it cut short is told of (never acted on): the file is read as it is.
    LookForKeptSave(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        outcome.errorNumber = errno;
        return outcome;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        outcome.errorNumber = errno;
        ::close(fd);
        return outcome;
    }
    if (S_ISDIR(info.st_mode)) {
        outcome.errorNumber = EISDIR;
        ::close(fd);
        return outcome;
    }
    // The size the file has now; pipes and devices say 0 and are read in steps.
    qint64 expected = S_ISREG(info.st_mode) ? static_cast<qint64>(info.st_size) : 0;
    QByteArray buffer(expected, Qt::Uninitialized);
    AdviseHugePages(buffer.data(), static_cast<std::size_t>(expected));
    qint64 got = ReadAt(fd, buffer.data(), expected);
    int error = got < 0 ? errno : 0;
    // At the expected end: whatever was added meanwhile follows (a file cut short has ended).
    while (got == expected) {
        char more[16 * 1024];
        const qint64 n = ReadAt(fd, more, sizeof more);
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            got = n < 0 ? -1 : got;
            break;
        }
        buffer.append(more, n);
        got += n;
        expected = got;
    }
    ::close(fd);
    if (got < 0) {
        outcome.errorNumber = error;
        return outcome;
    }
    buffer.resize(got);
    bytes = std::move(buffer);
    outcome.ok = true;
    return outcome;
}

}  // namespace

ReadOutcome ReadWholeFile(const QString& path, QByteArray& bytes)
{
    ReadOutcome outcome = readWhole(path, bytes);
    outcome.path = path;
    outcome.error = WordsOf(outcome);
    return outcome;
}

}  // namespace platform
