#pragma once
// When a program that read a file hears what was found of a cut-short save
// of it: once its window is there. The words are the program's (its `show`).

#include "platform/files/KeptSave.h"
#include "platform/files/RecoveryReport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// While it lives, the process's recovery reporter shows each outcome once
// the event loop is back with `owner`, never in the middle of the load that
// found it, and not before `owner` (a window) shows; outcomes found after
// `owner` is gone are dropped. The reporter before comes back when it goes.
class RecoveryMessages {
public:
    using Show = std::function<void(const RecoveryOutcome&)>;
    RecoveryMessages(QObject* owner, Show show);
    ~RecoveryMessages();
    RecoveryMessages(const RecoveryMessages&) = delete;
    RecoveryMessages& operator=(const RecoveryMessages&) = delete;

private:
    RecoveryReporter before_;
};

}  // namespace platform
