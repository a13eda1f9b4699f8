#pragma once
// What recovery of a cut-short save did to a file a window's program read,
// said in a message box: an information box when the file was put back, a
// warning for anything else (left changed, kept apart, refused, damaged).

#include "platform/files/RecoveryReport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

// Shows one outcome (the program's title when `title` is empty).
void ShowRecoveryMessage(const RecoveryOutcome& outcome, const QString& title = QString());

// While it lives, the process's recovery reporter shows each outcome once
// the event loop is back with `owner`, never in the middle of the load that
// found it; outcomes found after `owner` is gone are dropped. The reporter
// before comes back when it goes.
class RecoveryMessages {
public:
    using Show = std::function<void(const RecoveryOutcome&)>;
    explicit RecoveryMessages(QObject* owner, const QString& title = QString(), Show show = {});
    ~RecoveryMessages();
    RecoveryMessages(const RecoveryMessages&) = delete;
    RecoveryMessages& operator=(const RecoveryMessages&) = delete;

private:
    RecoveryReporter before_;
};

}  // namespace platform
