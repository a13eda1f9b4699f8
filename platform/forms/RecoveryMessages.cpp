#include "platform/forms/RecoveryMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// Runs a call once its window shows, then goes.
class WhenShown : public QObject {
public:
    WhenShown(QWidget& window, std::function<void()> call) : QObject(&window), call_(std::move(call))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // After the window has been placed and shown whole.
            QMetaObject::invokeMethod(watched, std::move(call_), Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> call_;
};

}  // namespace

RecoveryMessages::RecoveryMessages(QObject* owner, Show show)
{
    before_ = SetRecoveryReporter([owner = QPointer<QObject>(owner), show](const RecoveryOutcome& outcome) {
        if (owner == nullptr)
            return;
        QMetaObject::invokeMethod(owner.data(), [owner, show, outcome] {
            // A file named at start is read before the window appears: the
            // message waits for it, so that the user sees what it is about.
            auto* window = qobject_cast<QWidget*>(owner.data());
            if (window != nullptr && !window->isVisible())
                new WhenShown(*window, [show, outcome] { show(outcome); });
            else
                show(outcome);
        }, Qt::QueuedConnection);
    });
}

RecoveryMessages::~RecoveryMessages() { SetRecoveryReporter(std::move(before_)); }

}  // namespace platform
