/*
 * Turns the outcome records of the platform's file layer into English sentences: failed writes,
 * reads and keeping of texts, distrusted folders and records, and what was found of saves cut
 * short. SayFileTroublesInSuiteWords hands the wording procedures for writes, reads, distrust and
 * kept troubles to platform::SetFileWords. RecoveryMessage builds the report on an interrupted
 * save from a RecoveryOutcome, and ShowRecoveryMessage puts it in an exclamation box.
 * distrustWords is shared: notKeptWords, keptWords and RecoveryMessage all embed its phrase, and
 * copiesSaid and fileSaid feed RecoveryMessage.
 */
#include "shell/SaveMessages.h"

#include "platform/files/ReadWholeFile.h"
#include "platform/files/SaveTurn.h"
#include "platform/forms/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

using platform::Distrust;
using platform::KeptTrouble;
using platform::RecoveryOutcome;
using platform::WriteOutcome;

// The C library's text for an errno value, decoded from the local 8-bit encoding.
QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString distrustWords(const Distrust& distrust)
{
    // A missing home folder has no path to name, so it is said on its own, without the "the folder
    // ..." frame built below.
    if (distrust.why == Distrust::Why::NoHome)
        return QStringLiteral("there is no home folder to keep texts in");
    QString why;
    switch (distrust.why) {
    case Distrust::Why::None:
    case Distrust::Why::NoHome:
        break;
    case Distrust::Why::NotAbsolute:
        why = QStringLiteral("is no absolute path");
        break;
    case Distrust::Why::OthersOwn:
        why = QStringLiteral("belongs to another user");
        break;
    case Distrust::Why::OthersMayWrite:
        why = QStringLiteral("may be written by other users");
        break;
    case Distrust::Why::OpenToOthers:
        why = QStringLiteral("is open to other users");
        break;
    case Distrust::Why::ThroughDotDot:
        why = QStringLiteral("is reached through \"..\"");
        break;
    case Distrust::Why::Missing:
        why = QStringLiteral("is not there");
        break;
    case Distrust::Why::Link:
        why = QStringLiteral("is a symbolic link");
        break;
    case Distrust::Why::NotFolder:
        why = QStringLiteral("is no folder");
        break;
    case Distrust::Why::NotRegular:
        why = QStringLiteral("is no regular file");
        break;
    case Distrust::Why::System:
        why = systemWords(distrust.errorNumber);
        break;
    }
    // Builds e.g. "the folder /data/texts may be written by other users"; where is decoded with
    // the file-name encoding, which QFile::decodeName applies to raw bytes.
    return QStringLiteral("the %1 %2 %3")
        .arg(distrust.isFolder ? QStringLiteral("folder") : QStringLiteral("record"), QFile::decodeName(distrust.where), why);
}

// What of a save in place could not be kept first.
QString notKeptWords(const WriteOutcome& outcome)
{
    // Folder, Identity, NewRecord and ChangedWhileKept return a whole phrase of their own; the
    // three kinds of kept item fall through to the common sentence, e.g. "the record could not be
    // kept in /data: No space left on device".
    const QString error = systemWords(outcome.errorNumber);
    QString what;
    switch (outcome.notKept) {
    case WriteOutcome::Kept::Folder:
        return distrustWords(outcome.keptDistrust) + QLatin1Char('.');
    case WriteOutcome::Kept::Identity:
        return error;
    case WriteOutcome::Kept::NewRecord:
        return QStringLiteral("the record could not be made in %1: %2").arg(outcome.keptIn, error);
    case WriteOutcome::Kept::ChangedWhileKept:
        return QStringLiteral("another program changed it while its texts were kept; try again");
    case WriteOutcome::Kept::Record:
        what = QStringLiteral("the record");
        break;
    case WriteOutcome::Kept::OldText:
        what = QStringLiteral("the text before the save");
        break;
    case WriteOutcome::Kept::NewText:
        what = QStringLiteral("the text being saved");
        break;
    }
    return QStringLiteral("%1 could not be kept in %2: %3").arg(what, outcome.keptIn, error);
}

QString writeWords(const WriteOutcome& outcome)
{
    const QString error = systemWords(outcome.errorNumber);
    const QString notWritten = QStringLiteral("%1 was not saved, and nothing was written to it: ").arg(outcome.path);
    // Whole seconds, cut down by integer division: a wait of 2500 ms would be said as 2 seconds.
    const int waited = platform::SaveTurnWaitMs / 1000;
    // A stop explains itself and ends the wording; only with no stop is the refuser looked at, and
    // with neither the bare system text is returned.
    switch (outcome.stop) {
    case WriteOutcome::Stop::None:
        break;
    case WriteOutcome::Stop::NotKept:
        // The kept-text reason follows the common "was not saved, and nothing was written to it: "
        // opening, so the sentence reads as one.
        return notWritten + QStringLiteral("before a file is written in place its texts are kept, and ")
             + notKeptWords(outcome);
    case WriteOutcome::Stop::Replaced:
        return QStringLiteral("The file %1 was replaced while it was being saved; nothing was written to it").arg(outcome.path);
    case WriteOutcome::Stop::GaveUp:
        return QStringLiteral("%1 was not saved: the wait for it was given up, and nothing was written to it").arg(outcome.path);
    case WriteOutcome::Stop::Busy:
        // The lock holder decides the wording: a program outside the suite, or another save of the
        // same file.
        if (outcome.waitedFor == platform::WaitReason::OutsideLock)
            return notWritten + QStringLiteral("a program outside the suite has held a lock on it for %1 seconds").arg(waited);
        return notWritten + QStringLiteral("another save of it has been going on for %1 seconds").arg(waited);
    case WriteOutcome::Stop::NoTurn:
        return notWritten + error;
    case WriteOutcome::Stop::ChangedMeanwhile:
        // With EBUSY no system text leads the sentence; any other error number's text does,
        // followed by "; ".
        return (outcome.errorNumber == EBUSY ? QString() : error + QStringLiteral("; "))
             + QStringLiteral("another program wrote the file meanwhile, so it was left as it is (part old, part new, "
                              "and that program's text): the text before the save is kept in %1, the text being "
                              "saved in %2")
                   .arg(outcome.oldCopy, outcome.newCopy);
    case WriteOutcome::Stop::NotPutBack:
        // Two error numbers are said here: errorNumber for the failed write at the front, and
        // putBackError for the failed putting back in brackets.
        return error + QStringLiteral("; the file may be part old, part new, and could not be put back (%1): the text "
                                      "before the save is kept in %2, the text being saved in %3")
                           .arg(systemWords(outcome.putBackError), outcome.oldCopy, outcome.newCopy);
    }
    // Names the path that refused access after the system text, telling whether a file could not
    // be written or read, a folder could not be written, or a foreign link was met.
    switch (outcome.refuser) {
    case WriteOutcome::Refuser::None:
        break;
    case WriteOutcome::Refuser::File:
        return error + QStringLiteral(" (the file %1 may not be written)").arg(outcome.refuserPath);
    case WriteOutcome::Refuser::Folder:
        return error + QStringLiteral(" (the folder %1 may not be written)").arg(outcome.refuserPath);
    case WriteOutcome::Refuser::Unreadable:
        return error + QStringLiteral(" (the file %1 may not be read)").arg(outcome.refuserPath);
    case WriteOutcome::Refuser::ForeignLink:
        return error + QStringLiteral(" (%1 is a symbolic link of another user's in a shared folder)").arg(outcome.refuserPath);
    }
    return error;
}

QString bytesText(qint64 bytes)
{
    // An English locale with one decimal in powers of 1024, so 1536 bytes gives "1.5 KB".
    return QLocale(QLocale::English).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString readWords(const platform::ReadOutcome& outcome)
{
    // A needed size of zero or less marks a failure that is not about memory, said with the system
    // text alone.
    if (outcome.needed <= 0)
        return systemWords(outcome.errorNumber);
    // The size appears twice, as a grouped byte count such as "1,234,567" and in the shorter
    // bytesText form.
    return QStringLiteral("The file %1 is too large to be read: it has %2 bytes (%3), and holding it takes about %4 "
                          "of memory, but only %5 is available. Nothing was read.")
        .arg(outcome.path, QLocale(QLocale::English).toString(outcome.size), bytesText(outcome.size),
             bytesText(outcome.needed), bytesText(outcome.available));
}

QString keptWords(const KeptTrouble& trouble)
{
    // None falls out of the switch and gives an empty string.
    switch (trouble.what) {
    case KeptTrouble::What::None:
        break;
    case KeptTrouble::What::NoRecord:
        return QStringLiteral("there is no record of that save");
    case KeptTrouble::What::Distrust:
        return distrustWords(trouble.distrust);
    case KeptTrouble::What::SaveGoingOn:
        return QStringLiteral("a save of the file is going on");
    case KeptTrouble::What::RecordUnread:
        return QStringLiteral("the record %1 could not be read").arg(trouble.path);
    case KeptTrouble::What::NewNotKept:
        return QStringLiteral("the text being saved was not kept");
    case KeptTrouble::What::OldDamaged:
        return QStringLiteral("the text before that save is in a damaged journal");
    case KeptTrouble::What::CopyUnread:
        return QStringLiteral("%1: %2").arg(trouble.path, systemWords(trouble.errorNumber));
    case KeptTrouble::What::CopyNotWhole:
        return QStringLiteral("the kept copy %1 is not whole").arg(trouble.path);
    case KeptTrouble::What::System:
        return systemWords(trouble.errorNumber);
    }
    return {};
}

// Local time to the minute; seconds are dropped.
QString shown(const QDateTime& when) { return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// Always two parts joined by "; ": first what became of the text being saved (kept copy, copy
// gone, or never kept), then what became of the text before the save, naming a damaged journal
// when that is what was kept.
QString copiesSaid(const RecoveryOutcome& outcome)
{
    QStringList said;
    if (!outcome.newCopy.isEmpty())
        said << QStringLiteral("the text being saved is kept in %1").arg(outcome.newCopy);
    else if (outcome.newKept)
        said << QStringLiteral("the copy of the text being saved is gone");
    else
        said << QStringLiteral("the text being saved was not kept");
    if (!outcome.oldCopy.isEmpty())
        said << (outcome.oldIsDamagedJournal
                     ? QStringLiteral("the damaged journal of that save is kept in %1").arg(outcome.oldCopy)
                     : QStringLiteral("the text before that save is kept in %1").arg(outcome.oldCopy));
    else
        said << QStringLiteral("the copy of the text before that save is gone");
    return said.join(QStringLiteral("; "));
}

// The file and the name it was saved under, where that is another.
QString fileSaid(const QString& opened, const QString& saved)
{
    // opened is made absolute against the current folder and cleaned before the compare, so
    // "a.txt" opened in /data matches a save recorded as /data/a.txt, and no "(saved as ...)" is
    // added.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(opened));
    return saved.isEmpty() || absolute == saved ? opened : QStringLiteral("%1 (saved as %2)").arg(opened, saved);
}

}  // namespace

QString RecoveryMessage(const RecoveryOutcome& outcome)
{
    // Nothing gives an empty string; Refused and Orphaned have sentences of their own; only
    // CutShort goes on to the checks below.
    switch (outcome.kind) {
    case RecoveryOutcome::Kind::Nothing:
        return QString();
    case RecoveryOutcome::Kind::Refused:
        return QStringLiteral("Kept texts of saves cut short were not looked for when %1 was opened: %2.")
            .arg(outcome.path, distrustWords(outcome.distrust));
    case RecoveryOutcome::Kind::Orphaned:
        return QStringLiteral("A save of a file once at %1, on %2, was cut short, and that file is gone or another "
                              "file is there now; %3 is not that file and was left as it is. Of that save, %4.")
            .arg(outcome.savedAs, shown(outcome.when), outcome.path, copiesSaid(outcome));
    case RecoveryOutcome::Kind::CutShort:
        break;
    }
    // With a damaged record neither the time of the save nor the name it was saved under is said;
    // the file's path fills both of its places in the sentence.
    if (outcome.recordDamaged)
        return QStringLiteral("The record %1 of a save of %2 could not be read: it is damaged. %3 was left as it is, "
                              "and may be part old, part new. Of that save, %4.")
            .arg(outcome.record, outcome.path, outcome.path, copiesSaid(outcome));
    // The version note is added after the time only when byEarlierVersion is set, e.g. "A save of
    // a.txt (saved as /data/b.txt) on ... (by an earlier version) was cut short".
    return QStringLiteral("A save of %1 on %2%3 was cut short, or the file was changed since. The file was left as "
                          "it is, and may be part old, part new: %4.")
        .arg(fileSaid(outcome.path, outcome.savedAs), shown(outcome.when),
             outcome.byEarlierVersion ? QStringLiteral(" (by an earlier version)") : QString(), copiesSaid(outcome));
}

void ShowRecoveryMessage(const RecoveryOutcome& outcome, const QString& title)
{
    // The box shows whatever RecoveryMessage gives, with the exclamation icon and the caller's
    // title.
    platform::MsgBox(RecoveryMessage(outcome), platform::vbExclamation, title);
}

// The four procedures are handed over in the order writes, reads, distrust, kept troubles.
void SayFileTroublesInSuiteWords() { platform::SetFileWords({writeWords, readWords, distrustWords, keptWords}); }
