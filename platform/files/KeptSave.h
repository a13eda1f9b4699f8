#pragma once
// Kept texts of a save in place.
//
// A file a new one cannot stand in for (AtomicWrite.h) is written in place.
// Before its first byte changes, its current content and the text being
// saved are kept as plain files in the user's kept folder, with a small
// record beside them (KeptRecord.h). Once the file is whole, they go.
//
// Nothing here writes a user's file unasked. An open that finds a record of
// its file (by identity, whatever path it is opened by) only looks:
//  - the file holds exactly the text being saved: that save finished, and
//    its record and copies go without a word;
//  - anything else: the file is left exactly as it is, and the program says
//    that a save of it was cut short (or the file changed since), naming
//    both kept copies; a program may let the user choose which text the
//    file is to hold (WriteKeptText, LeaveKeptSave).
// A record whose save is still running (its lock held) is left alone.
//
// The kept folder is $XDG_DATA_HOME/Talvex/kept, reached as KeptFolder.h says.

#include "platform/files/AtomicWrite.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

struct RecoveryOutcome {
    enum class Kind {
        Nothing,   // no record of the file, or one of a save that finished (its copies went quietly)
        CutShort,  // a save in place of the file was cut short, or the file changed since: left as it is
        Orphaned,  // a record of a file once at this path that is gone or is now another file: copies stay
        Refused,   // the kept folder (or a record in it) is not to be trusted: nothing was looked at
    };
    Kind kind = Kind::Nothing;
    QString path;      // the file opened
    QString savedAs;   // the path the save recorded (differs when saved through another link)
    QDateTime when;    // when that save began
    QString newCopy;   // the kept copy of the text being saved (empty when none is kept)
    QString oldCopy;   // the kept copy of the text before that save (empty when none is kept)
    QString record;    // the record itself: what the calls below act on
    bool recordDamaged = false;       // CutShort: the record could not be read (the copies its name names)
    bool byEarlierVersion = false;    // the save was one of an earlier version (a journal of it)
    bool oldIsDamagedJournal = false; // the old copy is that version's damaged journal, not a text
    bool newKept = true;              // the save kept the text being saved (newCopy empty: it is gone)
    Distrust distrust;                // Refused: what in the kept folder is not to be trusted, and why
};
// The words for an outcome are the programs' (shell/SaveMessages.h).

// Hands what it found to the process's reporter (RecoveryReport.h). Never
// writes the file; reads only the names of its own folder in the kept folder
// (the kept folder's own names once a process, while they do not change).
RecoveryOutcome LookForKeptSave(const QString& path);
// The same, without handing the outcome to the reporter.
RecoveryOutcome LookForKeptSaveUnreported(const QString& path);

enum class KeptText { BeingSaved, Before };

// Checked against the length and sum its record holds; nothing (and *error) unless whole.
std::optional<QByteArray> ReadKeptText(const RecoveryOutcome& found, KeptText which, KeptTrouble* error);

// The user chose that text: a normal save writes it, then the record and copies go.
WriteOutcome WriteKeptText(const RecoveryOutcome& found, KeptText which);

// The user chose the file as it is: the copies stay and the record is not
// asked about again. False (and *error) when it could not be marked.
bool LeaveKeptSave(const RecoveryOutcome& found, KeptTrouble* error);

// The kept folder (made only when a save in place needs it).
QString KeptFolder();

// Test seam: how many names in the kept folder this process's looks have read.
qint64 KeptNamesReadForTests();

}  // namespace platform
