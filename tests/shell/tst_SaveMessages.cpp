// The suite's words for a failed write: each kind of trouble platform/files
// says as data reads as the programs have always said it.

#include "shell/SaveMessages.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <cerrno>

using platform::Distrust;
using platform::WriteOutcome;

// Registers WriteOutcome as a metatype so that QTest::addColumn<WriteOutcome> and QFETCH can carry
// whole outcomes through the data rows.
Q_DECLARE_METATYPE(platform::WriteOutcome)

// Named: the test files are built as one (unity).
namespace troubles {

// Every outcome names this path, and the expected texts are built from it, so changing it changes
// every row's expected message.
const QString File = QStringLiteral("/work/O1000.NC");
// The kept folder that notKept puts in keptIn; the record and text rows expect this path to appear
// in their messages.
const QString Kept = QStringLiteral("/home/u/.local/share/Talvex/kept/files/i2a");

// Sets only path, errorNumber and stop. With stop left at None, the expected message is just the
// system's text for the error: ENOSPC reads "No space left on device".
WriteOutcome failed(int error, WriteOutcome::Stop stop = WriteOutcome::Stop::None)
{
    WriteOutcome outcome;
    outcome.path = File;
    outcome.errorNumber = error;
    outcome.stop = stop;
    return outcome;
}

// A refusal always carries EACCES, so its message starts with "Permission denied". The refuser
// then picks the parenthesis that follows, and that parenthesis names refuserPath rather than the
// saved file.
WriteOutcome refused(WriteOutcome::Refuser refuser, const QString& path)
{
    WriteOutcome outcome = failed(EACCES);
    outcome.refuser = refuser;
    outcome.refuserPath = path;
    return outcome;
}

// Sets stop to NotKept, so the expected message starts with keptFirst and goes on by `what`. For
// the Folder kind, the Distrust supplies the reason and the path that is named.
WriteOutcome notKept(WriteOutcome::Kept what, int error, const Distrust& distrust = {})
{
    WriteOutcome outcome = failed(error, WriteOutcome::Stop::NotKept);
    outcome.notKept = what;
    outcome.keptDistrust = distrust;
    outcome.keptIn = Kept;
    return outcome;
}

// Sets OLD and NEW as the kept copies, which the expected texts quote. putBackError stays zero
// unless it is given; the NotPutBack row gives one, and it shows in parentheses.
WriteOutcome stopped(WriteOutcome::Stop stop, int error, int putBackError = 0)
{
    WriteOutcome outcome = failed(error, stop);
    outcome.putBackError = putBackError;
    outcome.oldCopy = QStringLiteral("OLD");
    outcome.newCopy = QStringLiteral("NEW");
    return outcome;
}

}  // namespace troubles

using namespace troubles;

class TestSaveMessages : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any row, so WordsOf speaks in the suite's words; every expected string
    // below assumes this.
    void initTestCase() { SayFileTroublesInSuiteWords(); }

    void eachTroubleReadsAsBefore_data()
    {
        QTest::addColumn<WriteOutcome>("outcome");
        QTest::addColumn<QString>("said");
        using Stop = WriteOutcome::Stop;
        using Why = Distrust::Why;
        // The prefix of most Stop rows. keptFirst extends it for every NotKept row.
        const QString notSaved = File + QStringLiteral(" was not saved, and nothing was written to it: ");
        const QString keptFirst = notSaved + QStringLiteral("before a file is written in place its texts are kept, and ");
        QTest::newRow("the system's error") << failed(ENOSPC) << "No space left on device";
        QTest::newRow("the file refused")
            << refused(WriteOutcome::Refuser::File, File) << "Permission denied (the file " + File + " may not be written)";
        QTest::newRow("the folder refused") << refused(WriteOutcome::Refuser::Folder, QStringLiteral("/work"))
                                            << "Permission denied (the folder /work may not be written)";
        QTest::newRow("the file unreadable")
            << refused(WriteOutcome::Refuser::Unreadable, File) << "Permission denied (the file " + File + " may not be read)";
        QTest::newRow("another user's link")
            << refused(WriteOutcome::Refuser::ForeignLink, QStringLiteral("/tmp/O1000.NC"))
            << "Permission denied (/tmp/O1000.NC is a symbolic link of another user's in a shared folder)";
        // One outcome serves two rows. The second row changes only waitedFor, which moves the text
        // from another save to an outside lock; both texts say 30 seconds.
        WriteOutcome busy = failed(EBUSY, Stop::Busy);
        QTest::newRow("busy with another save")
            << busy << notSaved + QStringLiteral("another save of it has been going on for 30 seconds");
        busy.waitedFor = platform::WaitReason::OutsideLock;
        QTest::newRow("busy with a lock from outside")
            << busy << notSaved + QStringLiteral("a program outside the suite has held a lock on it for 30 seconds");
        // GaveUp does not use the notSaved prefix: its wording puts "the wait for it was given up"
        // before "nothing was written".
        QTest::newRow("the wait given up") << failed(ECANCELED, Stop::GaveUp)
                                           << File + " was not saved: the wait for it was given up, and nothing was "
                                                     "written to it";
        // NoTurn puts the system's text for ENOLCK after the notSaved prefix.
        QTest::newRow("no turn") << failed(ENOLCK, Stop::NoTurn) << notSaved + QStringLiteral("No locks available");
        QTest::newRow("replaced meanwhile")
            << failed(ESTALE, Stop::Replaced)
            << "The file " + File + " was replaced while it was being saved; nothing was written to it";
        // The shared tail for ChangedMeanwhile. With EBUSY the message is this tail alone, while
        // EIO puts its system text and "; " in front of it.
        const QString changed = QStringLiteral("another program wrote the file meanwhile, so it was left as it is (part "
                                               "old, part new, and that program's text): the text before the save is "
                                               "kept in OLD, the text being saved in NEW");
        QTest::newRow("changed meanwhile") << stopped(Stop::ChangedMeanwhile, EBUSY) << changed;
        QTest::newRow("changed meanwhile, and an error")
            << stopped(Stop::ChangedMeanwhile, EIO) << "Input/output error; " + changed;
        // NotPutBack names both errors: errorNumber (ENOSPC) leads, and putBackError (EIO) sits in
        // the parentheses.
        QTest::newRow("not put back")
            << stopped(Stop::NotPutBack, ENOSPC, EIO)
            << "No space left on device; the file may be part old, part new, and could not be put back (Input/output "
               "error): the text before the save is kept in OLD, the text being saved in NEW";
        // This Distrust gives the reason OthersMayWrite and the path /home/u/.local. The message
        // names that path, not the kept folder.
        QTest::newRow("not kept: the kept folder's way")
            << notKept(WriteOutcome::Kept::Folder, EACCES, {Why::OthersMayWrite, true, "/home/u/.local", 0})
            << keptFirst + QStringLiteral("the folder /home/u/.local may be written by other users.");
        // NoHome gives no path, and the message names none.
        QTest::newRow("not kept: no home") << notKept(WriteOutcome::Kept::Folder, EACCES, {Why::NoHome, true, {}, 0})
                                           << keptFirst + QStringLiteral("there is no home folder to keep texts in.");
        // The path is given as Kept in UTF-8 bytes, so the message names the kept folder itself as
        // the link.
        QTest::newRow("not kept: a link in the kept folder")
            << notKept(WriteOutcome::Kept::Folder, EPERM, {Why::Link, true, Kept.toUtf8(), 0})
            << keptFirst + "the folder " + Kept + " is a symbolic link.";
        // The Identity kind adds only the system's error text after keptFirst.
        QTest::newRow("not kept: the file's identity")
            << notKept(WriteOutcome::Kept::Identity, EIO) << keptFirst + QStringLiteral("Input/output error");
        QTest::newRow("not kept: the record not made")
            << notKept(WriteOutcome::Kept::NewRecord, ENOSPC)
            << keptFirst + "the record could not be made in " + Kept + ": No space left on device";
        QTest::newRow("not kept: the record")
            << notKept(WriteOutcome::Kept::Record, EIO) << keptFirst + "the record could not be kept in " + Kept + ": Input/output error";
        QTest::newRow("not kept: the old text")
            << notKept(WriteOutcome::Kept::OldText, ENOSPC)
            << keptFirst + "the text before the save could not be kept in " + Kept + ": No space left on device";
        QTest::newRow("not kept: the new text")
            << notKept(WriteOutcome::Kept::NewText, ENOSPC)
            << keptFirst + "the text being saved could not be kept in " + Kept + ": No space left on device";
        // ChangedWhileKept ends in "try again" instead of an error text, even though EBUSY is set.
        QTest::newRow("not kept: changed while kept")
            << notKept(WriteOutcome::Kept::ChangedWhileKept, EBUSY)
            << keptFirst + QStringLiteral("another program changed it while its texts were kept; try again");
    }
    void eachTroubleReadsAsBefore()
    {
        QFETCH(WriteOutcome, outcome);
        QFETCH(QString, said);
        // Compares whole strings, so any change of wording or punctuation in WordsOf fails the
        // row.
        QCOMPARE(platform::WordsOf(outcome), said);
    }
};

REGISTER_TEST(TestSaveMessages);
#include "tst_SaveMessages.moc"
