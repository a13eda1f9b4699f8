#include "platform/files/RecoveryReport.h"

#include <utility>

namespace platform {

namespace {
RecoveryReporter& reporter()
{
    static RecoveryReporter current;
    return current;
}
}  // namespace

RecoveryReporter SetRecoveryReporter(RecoveryReporter next)
{
    return std::exchange(reporter(), std::move(next));
}

void ReportRecovery(const RecoveryOutcome& outcome)
{
    if (outcome.kind == RecoveryOutcome::Kind::Nothing || !reporter())
        return;
    // A copy: the reporter may set another while it runs.
    const RecoveryReporter current = reporter();
    current(outcome);
}

}  // namespace platform
