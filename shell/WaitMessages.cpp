/*
 * Turns a platform wait state into the text of the wait window, and registers that text maker with
 * the program's name and the Give Up label. The message names what is waited for, how long, and,
 * where the platform allows it, what giving up a save does.
 */
#include "shell/WaitMessages.h"

#include "platform/forms/WaitWindow.h"

#include <QDir>

QString WaitMessage(const platform::WaitState& state)
{
    using platform::WaitReason;
    const QString file = QDir::toNativeSeparators(state.path);
    QString what;
    switch (state.reason) {
    case WaitReason::SaveTurn:
        what = QStringLiteral("%1 is being saved by another window or program. This save waits until that one is done.")
                   .arg(file);
        break;
    case WaitReason::OutsideLock:
        what = QStringLiteral("Another program holds a lock on %1. The save waits until it lets go.").arg(file);
        break;
    case WaitReason::FileLock:
        what = QStringLiteral("Another program of the suite is changing %1. This waits until it is done.").arg(file);
        break;
    case WaitReason::Registration:
        what = QStringLiteral("Another program is registering its classes. This waits until it is done.");
        break;
    }
    // Elapsed time rounds down and the limit rounds up. For example, elapsedMs 2500 and limitMs
    // 10001 give "Waited 2 of at most 11 seconds", so the shown limit is never below the real one.
    what += QStringLiteral("\n\nWaited %1 of at most %2 seconds.")
                .arg(state.elapsedMs / 1000)
                .arg((state.limitMs + 999) / 1000);
    // The Give Up line is added only for reasons that platform::MayGiveUp accepts.
    if (platform::MayGiveUp(state.reason))
        what += QStringLiteral("\nGive Up leaves the file as it is: nothing is saved.");
    return what;
}

void ShowWaitsOfProgram(const QString& programName)
{
    platform::ShowWaitsInWindow({programName, WaitMessage, QStringLiteral("&Give Up")});
}
