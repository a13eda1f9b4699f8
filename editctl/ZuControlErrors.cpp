/*
 * Turns whatever a control member throws into the automation error {number, text} that the
 * container receives, and builds file exceptions from C run-time error numbers. ZuBoundaryError
 * rethrows the captured exception and sorts it by type, most specific first. A platform::Error
 * passes through unchanged, engine codes take their text from AutomationError, and file causes map
 * to fixed numbers. ZuFileExceptionOf works the other way, from errno to a cause and a message,
 * and ZuBoundaryError later turns what it builds into a number.
 */
#include "editctl/ZuControlErrors.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Automation cuts any text longer than this to this many characters; file messages skip it and
// stay whole.
constexpr int TextLimit = 256;

// Causes not listed here fall to 5, among them Generic, AccessDenied and DiskFull, and BadSeek
// shares HardIO's number.
int FileErrorNumber(ZuFileException::Cause cause)
{
    switch (cause) {
    case ZuFileException::FileNotFound: return 53;
    case ZuFileException::BadPath: return 75;
    case ZuFileException::TooManyOpenFiles: return 67;
    case ZuFileException::InvalidFile: return 52;
    case ZuFileException::DirectoryFull: return 61;
    case ZuFileException::BadSeek:
    case ZuFileException::HardIO: return 57;
    case ZuFileException::EndOfFile: return 59;
    default: return 5;
    }
}

platform::Error Automation(int number, const QString& text)
{
    return platform::Error(number, text.left(TextLimit));
}

}  // namespace

std::optional<platform::Error> ZuBoundaryError(std::exception_ptr exception)
{
    // An empty pointer means the member finished without throwing.
    if (!exception)
        return std::nullopt;
    try {
        std::rethrow_exception(exception);
    } catch (const platform::Error& e) {
        return e;
    } catch (const ZuErrnoException& e) {
        const ZuAutomationError error = AutomationError(e.code);
        return Automation(1000, QString::fromLatin1(error.text.c_str()));
    } catch (const ZuFileException& e) {
        // Whole: a save's message names the folder it refused, or both kept
        // texts of a save that could not be put back.
        return platform::Error(FileErrorNumber(e.cause), e.message);
    } catch (const ZuMemoryException&) {
        return Automation(7, QStringLiteral("Not Enough Memory."));
    } catch (const std::bad_alloc&) {
        return Automation(7, QStringLiteral("Not Enough Memory."));
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what());
        return Automation(1000, text.isEmpty() ? QStringLiteral("Unknown error.") : text);
    } catch (...) {
        return Automation(1000, QStringLiteral("Unknown error."));
    }
}

ZuFileException ZuFileExceptionOf(int errorNumber, const QString& path, const QString& message)
{
    // Errno values not listed keep Generic, and several values share one cause: EACCES, EPERM and
    // EROFS all give AccessDenied.
    ZuFileException::Cause cause = ZuFileException::Generic;
    switch (errorNumber) {
    case ENOENT: cause = ZuFileException::FileNotFound; break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR: cause = ZuFileException::BadPath; break;
    case EMFILE:
    case ENFILE: cause = ZuFileException::TooManyOpenFiles; break;
    case EACCES:
    case EPERM:
    case EROFS: cause = ZuFileException::AccessDenied; break;
    case ENOSPC: cause = ZuFileException::DiskFull; break;
    case EIO: cause = ZuFileException::HardIO; break;
    case ESPIPE: cause = ZuFileException::BadSeek; break;
    default: break;
    }
    // The system's words are used only when the operation gave no message; a non-empty path goes
    // in front, so ENOENT with path /a/b and no message gives FileNotFound with "/a/b: " followed
    // by strerror's text.
    const QString reason = message.isEmpty() ? QString::fromLocal8Bit(std::strerror(errorNumber)) : message;
    return {cause, path.isEmpty() ? reason : QStringLiteral("%1: %2").arg(path, reason)};
}
