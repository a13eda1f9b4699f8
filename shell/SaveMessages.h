#pragma once
// The suite's words for what the look for a cut-short save found on a file
// that was opened (platform/files/KeptSave.h hands over only what it found),
// and for every trouble of a write or read (platform/files/FileTrouble.h).

#include "platform/files/KeptSave.h"

#include <QString>

// The whole message for an outcome that is not Nothing.
QString RecoveryMessage(const platform::RecoveryOutcome& outcome);

// Says an outcome in a message box: a warning, as the file may be part old,
// part new (the program's title when `title` is empty).
void ShowRecoveryMessage(const platform::RecoveryOutcome& outcome, const QString& title = QString());

// Makes the suite's words those of platform/files' troubles; called once at
// start, before any thread writes or reads a file.
void SayFileTroublesInSuiteWords();
