/*
 * Creates a companion object by its id, and registers its library from the program folder when
 * creation fails for want of registration. Registration is serialised across processes by a lock.
 * It also closes every other visible top-level window.
 */
#include "shell/MCompanions.h"

#include "platform/com/ComErrors.h"
#include "platform/com/CreateObject.h"
#include "platform/com/RegistrationLock.h"
#include "platform/com/Regsvr.h"
#include "platform/forms/Error.h"
#include "platform/forms/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int RegistrationTimeoutMs = 30000;

}  // namespace

std::unique_ptr<QObject> CreateCompanionObject(const QString& progIdOrClassId, const QString& libraryFile)
{
    const QString folder = platform::ProgramFolder();
    try {
        return platform::CreateObject(progIdOrClassId, folder);
    } catch (const platform::Error& error) {
        const QString library = platform::ProgramFile(libraryFile);
        // Any other error, or a library file that is not there, is rethrown unchanged.
        if (error.number() != platform::ErrCannotCreateObject || !QFileInfo(library).isFile())
            throw;
        // Registrations take turns; one another process finished meanwhile
        // needs no second run.
        platform::RegistrationLock lock;
        // Once the lock is held, another process may already have registered the library, so
        // creation is tried again before registering.
        if (lock.lock() == platform::RegistrationLock::Outcome::Locked) {
            try {
                return platform::CreateObject(progIdOrClassId, folder);
            } catch (const platform::Error& again) {
                if (again.number() != platform::ErrCannotCreateObject)
                    throw;
            }
        }
        // If registration does not succeed within 30 s, the first creation error is rethrown.
        if (platform::RegisterLibrary(library, RegistrationTimeoutMs).exitCode != platform::RegsvrSuccess)
            throw;
    }
    // Errors here propagate to the caller.
    return platform::CreateObject(progIdOrClassId, folder);
}

void CloseCompanionWindows(const QWidget* mainWindow)
{
    // The windows are gathered first and guarded, because closing one may delete another.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != mainWindow && widget->isVisible() && widget->isWindow())
            windows.append(widget);
    for (const QPointer<QWidget>& window : windows)
        if (window)
            window->close();
}
