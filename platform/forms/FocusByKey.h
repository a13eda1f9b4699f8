#pragma once
// A form that moves the focus on a key of its own (Enter to the next box or
// to a button) shows it as Tab does, and a button so reached gets a frame
// round it until it loses the focus, so the user sees where the next Enter
// goes. Qt draws a focus mark only after a real Tab, and some styles none
// that sets a focused button apart from a default one.

class QWidget;

void GiveFocusByKey(QWidget& target);
