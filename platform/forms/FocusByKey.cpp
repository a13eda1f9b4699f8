#include "platform/forms/FocusByKey.h"

#include <QWidget>

void GiveFocusByKey(QWidget& target)
{
    target.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target.setFocus(Qt::TabFocusReason);
    target.update();
}
