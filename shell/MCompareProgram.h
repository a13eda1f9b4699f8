#pragma once
// The compare program Brevlin as the editor runs it: started beside the
// program, its window taken into the main window's workspace where the
// desktop allows (X11), and asked to close before the editor closes.

#include <QtGlobal>

class MDIMain;

// How long the editor looks for the compare program's window after the start.
inline int CompareWindowWaitMs = 5000;
// How long a compare program asked to close through its channel may stay
// without a sign (its answer, or word that its question is open) before the
// user decides on it. How long an adopted compare window that cannot be
// asked through its channel has, once closed as the desktop closes windows,
// to go or to ask its question; and, once its question is answered, to go.
inline int CompareCloseWaitMs = 3000;

// Starts the compare program with no arguments; false when it cannot be
// started. Where windows can be adopted, looks for its window for up to
// CompareWindowWaitMs (the editor keeps painting, input waits) and shows it
// maximised in the workspace; not found, it stays a window of its own.
bool StartCompareProgram(MDIMain& main);

// Asks each compare program started from here that still runs to close (it
// asks its own questions first); false as soon as one stays open. An
// adopted window, which would go with the editor's, that cannot be asked
// through the program's channel is closed as the desktop closes windows, so
// that its question runs all the same; while it stays, so does the editor.
// One that gives no sign at all (without a channel, or stopped or hung with
// one) is the user's to decide on; ended on the user's word through a
// descriptor of the process it was started as.
bool CloseComparePrograms();

// The compare programs started from here that still run.
QList<qint64> RunningComparePrograms();
