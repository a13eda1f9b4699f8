#include "platform/forms/FocusByKey.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusFrame>
#include <QPointer>
#include <QWidget>

namespace {

// A frame round a button for as long as it keeps the focus. Styles such as
// Fusion draw a focused button no differently from a default one.
class ButtonFocusFrame : public QFocusFrame {
public:
    explicit ButtonFocusFrame(QAbstractButton& button) : QFocusFrame(button.window()), button_(&button)
    {
        setObjectName(QStringLiteral("FocusByKeyFrame"));
        setWidget(&button);
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == button_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide
                                   || event->type() == QEvent::EnabledChange)) {
            button_->removeEventFilter(this);
            setWidget(nullptr);
            deleteLater();
        }
        return QFocusFrame::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> button_;
};

}  // namespace

void GiveFocusByKey(QWidget& target)
{
    target.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target.setFocus(Qt::TabFocusReason);
    if (auto* button = qobject_cast<QAbstractButton*>(&target); button != nullptr && button->hasFocus())
        new ButtonFocusFrame(*button);
    target.update();
}
