#pragma once
// What a program that read a file found of a cut-short save of it, said in
// a message box: always a warning, as the file may be part old, part new.
// (Pelmar asks which text the file is to hold instead: shell/KeptTextChoice.)

#include "platform/files/KeptSave.h"
#include "platform/files/RecoveryReport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Shows one outcome (the program's title when `title` is empty).
void ShowRecoveryMessage(const RecoveryOutcome& outcome, const QString& title = QString());

// While it lives, the process's recovery reporter shows each outcome once
// the event loop is back with `owner`, never in the middle of the load that
// found it, and not before `owner` (a window) shows; outcomes found after
// `owner` is gone are dropped. The reporter before comes back when it goes.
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
