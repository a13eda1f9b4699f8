#pragma once
// Where a program hears what the look for a save cut short found on a file
// it opened (KeptSave.h). The look runs deep inside the loaders, which have
// no window to speak through; each program sets one reporter at start.

#include "platform/files/KeptSave.h"

#include <functional>

namespace platform {

using RecoveryReporter = std::function<void(const RecoveryOutcome&)>;

// Sets the process's reporter (an empty one: none) and returns the one
// before. Set from the user-interface thread.
RecoveryReporter SetRecoveryReporter(RecoveryReporter reporter);

// Hands an outcome that is not Nothing to the reporter, when there is one.
void ReportRecovery(const RecoveryOutcome& outcome);

}  // namespace platform
