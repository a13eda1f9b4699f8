#include "platform/printing/PrintToFile.h"

#include "platform/files/AtomicWrite.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString Cause(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

}  // namespace

PrintOutcome PrintWritingFileAtomically(QPrinter& printer, const std::function<bool(QPrinter&)>& print)
{
    PrintOutcome outcome;
    outcome.path = printer.outputFileName();
    outcome.toFile = !outcome.path.isEmpty();
    if (!outcome.toFile) {
        outcome.printed = print(printer);
        return outcome;
    }
    // Qt's PDF writer opens a file by name and reports no failed write; an
    // anonymous file in memory, reached through /proc, takes its output
    // whole, and the routine that writes files then checks every byte.
    const int memory = ::memfd_create("talvex-print", MFD_CLOEXEC);
    if (memory < 0) {
        outcome.errorNumber = errno;
        outcome.error = Cause(outcome.errorNumber);
        return outcome;
    }
    const auto closeMemory = qScopeGuard([memory] { ::close(memory); });
    {
        const QPrinter::OutputFormat format = printer.outputFormat();
        printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(memory));
        const auto restoreName = qScopeGuard([&] {
            printer.setOutputFileName(outcome.path);
            printer.setOutputFormat(format);  // a name ending in ".pdf" would make any printer a PDF one
        });
        outcome.printed = print(printer);
    }
    if (!outcome.printed)
        return outcome;
    struct stat info {};
    if (::fstat(memory, &info) != 0) {
        outcome.errorNumber = errno;
        outcome.error = Cause(outcome.errorNumber);
        return outcome;
    }
    if (info.st_size == 0)
        return outcome;  // nothing painted: no file, as a printer gives no sheet
    void* bytes = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, memory, 0);
    if (bytes == MAP_FAILED) {
        outcome.errorNumber = errno;
        outcome.error = Cause(outcome.errorNumber);
        return outcome;
    }
    const auto unmap = qScopeGuard([bytes, &info] { ::munmap(bytes, size_t(info.st_size)); });
    const WriteOutcome written =
        WriteFileAtomically(outcome.path, QByteArrayView(static_cast<const char*>(bytes), qsizetype(info.st_size)));
    if (!written) {
        outcome.error = written.error;
        outcome.errorNumber = written.errorNumber;
    }
    return outcome;
}

}  // namespace platform
