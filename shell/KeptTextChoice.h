#pragma once
// What Pelmar does when a file it read was left by a save in place cut
// short (or was changed since): the user chooses which text the file is to
// hold, the text being saved, the text before that save, or the file as it
// is. Either text is written by a normal save, and every window showing the
// file unchanged reads it again; the file as it is keeps both copies and is
// not asked about again.

namespace platform {
struct RecoveryOutcome;
}

// Asks about one outcome of kind CutShort and carries out the answer. An
// outcome already settled (the file was read twice, and the first question
// answered) is not asked about again.
void ChooseKeptText(const platform::RecoveryOutcome& outcome);
