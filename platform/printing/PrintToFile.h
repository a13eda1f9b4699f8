#pragma once
// A print into a file (a printer with an output file name, as "print to
// file" or a PDF printer leaves it) goes through the suite's one atomic
// write: the printout is made in memory, and only a whole one replaces the
// file. A printout the disk cannot hold leaves the earlier file as it was,
// or no file at all; the cause comes back for the program to say.

#include <QPrinter>
#include <QString>

#include <functional>

namespace platform {

struct PrintOutcome {
    bool printed = false;   // the print function said it printed
    bool toFile = false;    // the printer writes a file (path)
    QString path;           // that file
    QString error;          // why the file was not written, empty when it was (or no file)
    int errorNumber = 0;    // the cause as errno, 0 when none
    bool fileFailed() const { return toFile && !error.isEmpty(); }
};

// Runs print(printer). When the printer writes a file, print paints into
// memory and what it painted is then written to that file atomically; the
// printer keeps its file name. A print function that fails (false) writes
// nothing.
PrintOutcome PrintWritingFileAtomically(QPrinter& printer, const std::function<bool(QPrinter&)>& print);

}  // namespace platform
