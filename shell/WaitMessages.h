#pragma once
// The suite's words for a long wait for another process (see
// platform/files/LongWait.h), shown in the wait window. Every program with
// windows calls ShowWaitsOfProgram once at start.

#include "platform/files/LongWait.h"

#include <QString>

// What is waited for and for how long, and for a save what giving up does.
QString WaitMessage(const platform::WaitState& state);

// Shows this program's long waits in the wait window, titled with its name.
void ShowWaitsOfProgram(const QString& programName);
