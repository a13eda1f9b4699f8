#pragma once
// A form that moves the focus on a key of its own (Enter to the next box or
// to a button) shows it as Tab does: with the focus frame, so the user sees
// where the next key goes. Qt draws that frame only after a real Tab.

class QWidget;

void GiveFocusByKey(QWidget& target);
