#pragma once
// The writer's side of kept texts (KeptSave.h): before a file is written in
// place, its current content and the text being saved are kept, each as a
// plain file in the kept folder, with a record beside them; all flushed,
// the folder too, before the file's first byte changes. The record stays
// locked while the save runs. Internal to platform/files.

#include "platform/files/AtomicWrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>

namespace platform {

class KeptCopies {
public:
    KeptCopies() = default;
    // Closes what is open and leaves the copies and the record as they are:
    // a save that did not finish leaves them, as a killed one does.
    ~KeptCopies();
    KeptCopies(const KeptCopies&) = delete;
    KeptCopies& operator=(const KeptCopies&) = delete;

    // Keeps the content of the open file `fd` (readable) and what `pieces`
    // make of it (the whole new text; when `append`, the pieces added at
    // its end). False with *refusal set when they could not be kept (then
    // nothing is left behind) or a test stopped the save (*stopped).
    bool Keep(const QByteArray& target, int fd, std::span<const QByteArrayView> pieces, bool append,
              WriteOutcome* refusal, bool* stopped);
    // Puts the kept old text back into fd (whole, flushed).
    bool PutBack(int fd, int* error);
    // The file is whole: the copies and then the record go, and the folder
    // is flushed. False when a test stopped it part way.
    bool Remove();
    QString OldCopy() const;
    QString NewCopy() const;
    qint64 OldLength() const { return oldLength_; }

private:
    int folderFd_ = -1;
    int recordFd_ = -1;
    QByteArray folder_;
    QByteArray stem_;
    qint64 oldLength_ = 0;
};

// Test seam of the kill table: the `step`th point of a save in place (or
// an append) at which a kill could come stops it there, leaving what a
// kill leaves (-1: never). Steps count from 0 across the whole save; the
// writes into the file go in blocks of 4096 bytes while it is set.
bool StopHereForTests();
// Marks the coming point as the first write into the file itself.
void MarkFileStepForTests();
bool StoppingForTests();

// A failed step of a test stop: what a save stopped by the seam returns.
WriteOutcome StoppedForTests();

}  // namespace platform
