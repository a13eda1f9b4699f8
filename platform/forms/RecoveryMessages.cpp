#include "platform/forms/RecoveryMessages.h"

#include "platform/forms/MsgBox.h"

#include <QMetaObject>

#include <utility>

namespace platform {

void ShowRecoveryMessage(const RecoveryOutcome& outcome, const QString& title)
{
    MsgBox(outcome.message, outcome.kind == RecoveryOutcome::Kind::Restored ? vbInformation : vbExclamation, title);
}

RecoveryMessages::RecoveryMessages(QObject* owner, const QString& title, Show show)
{
    if (!show)
        show = [title](const RecoveryOutcome& outcome) { ShowRecoveryMessage(outcome, title); };
    before_ = SetRecoveryReporter([owner = QPointer<QObject>(owner), show](const RecoveryOutcome& outcome) {
        if (owner != nullptr)
            QMetaObject::invokeMethod(owner.data(), [show, outcome] { show(outcome); }, Qt::QueuedConnection);
    });
}

RecoveryMessages::~RecoveryMessages() { SetRecoveryReporter(std::move(before_)); }

}  // namespace platform
