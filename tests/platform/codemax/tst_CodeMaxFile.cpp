// Opening, saving and inserting files: bytes, encodings, line breaks, errors.

#include "shell/SaveMessages.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "support/Unprivileged.h"

#include "platform/codemax/CodeMax.h"
#include "platform/files/AtomicWrite.h"
#include "platform/forms/Error.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::CodeMax;

namespace {

// Reads the whole file, or returns the marker "<missing>" when it cannot be opened. The marker
// differs from every expected value, including the empty file, so a missing output fails the
// comparison instead of passing as empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY returns only from this helper, so the calling test records the failure and keeps
// running. Opening WriteOnly truncates an existing file. The QFile closes at scope end, so the
// bytes are on disk before the caller opens the file in the control.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every test function shares the one QTemporaryDir member. A data-driven test reuses names such as
// "in.nc" and rewrites them for each row.
class TestCodeMaxFile : public QObject {
    Q_OBJECT
private:
    // Created with the test object and removed with it. path() builds names inside it.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Saves `size` bytes over `file`, which holds "OLD\r\n", on a disk
    // that cannot take them.
    void expectFailedSave(const QString& file, int size)
    {
        CodeMax c;
        // A text of `size` characters marks the document modified. This lets the check at the end
        // show that a failed save leaves the flag set.
        c.SetText(QString(size, QChar('X')));
        QVERIFY(c.Modified());
        // SaveFile must throw platform::Error. Reaching QFAIL means it returned normally.
        try {
            c.SaveFile(file, true);
            QFAIL("the save reported success");
        } catch (const platform::Error& e) {
            // The description must end with the system's standard text for a full disk, so the
            // user is told the cause and not only that the save failed.
            QCOMPARE(e.number(), 75);
            QVERIFY2(e.description().endsWith(QStringLiteral(": No space left on device")),
                     qPrintable(e.description()));
        }
        // The flag stays set, so the document still counts as unsaved after the failure.
        QVERIFY(c.Modified());
        QCOMPARE(readFile(file), QByteArray("OLD\r\n"));
        // No hidden name starting ".PART.NC" or ".simulated" may be left beside the file.
        // QDir::Hidden is needed because these names start with a dot and would not be listed
        // otherwise.
        QCOMPARE(QFileInfo(file).dir().entryList({QStringLiteral(".PART.NC*"), QStringLiteral(".simulated*")},
                                                 QDir::Files | QDir::Hidden),
                 QStringList());
    }

private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    // Each row gives the bytes on disk, the text the control shows after opening, and whether the
    // file was taken as UTF-8. Text() always shows CR LF, whatever breaks the file uses, yet the
    // save must write the original bytes unchanged. Rows whose bytes are not valid UTF-8, such as
    // a lone high byte or a sequence cut short, are read one byte per character, as their expected
    // texts show.
    void unchangedFileSavesTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("CR LF") << QByteArray("N10 G01\r\nN20 M30\r\n") << "N10 G01\r\nN20 M30\r\n" << true;
        QTest::newRow("LF") << QByteArray("N10 G01\nN20 M30") << "N10 G01\r\nN20 M30" << true;
        QTest::newRow("CR") << QByteArray("A\rB\r") << "A\r\nB\r\n" << true;
        QTest::newRow("mixed") << QByteArray("A\r\nB\nC\rD\r\n") << "A\r\nB\r\nC\r\nD\r\n" << true;
        QTest::newRow("UTF-8") << QByteArray("(\xc3\xa9\xc3\xa9)\nX\xe2\x82\xac") << "(\u00e9\u00e9)\r\nX\u20ac" << true;
        QTest::newRow("Latin-1 degree") << QByteArray("X1\xb0\r\n(\xe9)") << "X1\u00b0\r\n(\u00e9)" << false;
        QTest::newRow("broken UTF-8") << QByteArray("A\xc3\r\n\xe2\x82") << "A\u00c3\r\n\u00e2\u0082" << false;
        // The explicit length 6 keeps the NUL and the bytes after it. Without it the constructors
        // would stop at the first zero byte.
        QTest::newRow("NUL bytes") << QByteArray("A\0B\r\nC", 6) << QString::fromLatin1("A\0B\r\nC", 6) << true;
        // A zero-byte file opens as UTF-8 and saves as zero bytes.
        QTest::newRow("empty") << QByteArray() << "" << true;
    }
    void unchangedFileSavesTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        const QString in = path("in.nc"), out = path("out.nc");
        writeFile(in, bytes);
        CodeMax c;
        int changes = 0;
        // Counts ContentChange so the check below shows that opening raises none.
        connect(&c, &CodeMax::ContentChange, [&](CodeMax*) { ++changes; });
        c.OpenFile(in);
        QCOMPARE(changes, 0);  // opening is not an edit
        QVERIFY(!c.Modified());
        // Opening starts a fresh undo history, so the loaded text cannot be undone away.
        QVERIFY(!c.CanUndo());
        QCOMPARE(c.IsUtf8(), utf8);
        QCOMPARE(c.Text(), text);
        // The save goes to a second name, so a failed write cannot be mistaken for the input left
        // in place.
        c.SaveFile(out, true);
        QCOMPARE(readFile(out), bytes);
    }

    // The inserted text always uses CR LF, but the saved lines take the break the file mostly
    // uses. In "mostly LF", two LF breaks against one CR LF means X and Y get LF, while the CR LF
    // after B is kept as it was.
    void editsKeepTheFileLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("LF") << QByteArray("A\nB\n") << QByteArray("A\nX\nY\nB\n");
        QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nX\r\nY\r\nB\r\n");
        QTest::newRow("mostly LF") << QByteArray("A\nB\r\nC\n") << QByteArray("A\nX\nY\nB\r\nC\n");
    }
    void editsKeepTheFileLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        const QString file = path("breaks.nc");
        writeFile(file, bytes);
        CodeMax c;
        c.OpenFile(file);
        c.ReplaceText("X\r\nY\r\n", {1, 0, 1, 0});
        c.SaveFile(file, true);
        QCOMPARE(readFile(file), saved);
    }

    // Whether another program changed the file: a rewrite in place that kept
    // its size and set its time back went unnoticed, and a failed save whose
    // old content was put back looked like another program's change.
    void changesOnDiskAreNoticedButNotOurOwn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("noticed");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("same size and time") << "rewrite" << true;
        QTest::newRow("a failed save") << "failed save" << false;
    }
    void changesOnDiskAreNoticedButNotOurOwn()
    {
        QFETCH(QString, change);
        QFETCH(bool, noticed);
        // A failed save: on a full disk.
        SmallDisk disk(64 * 1024);
        const bool failing = change == QLatin1String("failed save");
        if (failing)
            REQUIRE_SMALL_DISK(disk);
        const QString file = failing ? disk.path(QStringLiteral("post.nc")) : path("post.nc");
        const QString second = failing ? disk.path(QStringLiteral("post-link.nc")) : path("post-link.nc");
        writeFile(file, "N10 G01 X1\r\nM30\r\n");
        // A second name: the save writes in place.
        QFile::remove(second);
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
        CodeMax c;
        c.OpenFile(file);
        // The size and times are taken after opening, as the control last saw them.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        if (change == QLatin1String("rewrite")) {
            writeFile(file, "N10 G01 X2\r\nM30\r\n");
            // "X1" becomes "X2", so the size stays the same. The access and modification times are
            // then set back to the values read above. The control must still report this rewrite.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        } else if (change == QLatin1String("failed save")) {
            // Longer than the page the file has: the full disk has no room for it.
            c.ReplaceText(QString(9000, u'X'), {0, 0, 0, 0});
            disk.fillLeaving(0);
            bool thrown = false;
            try {
                c.SaveFile(file, true);
            } catch (const platform::Error&) {
                thrown = true;
            }
            QVERIFY(thrown);
            // The failed save left the original bytes, which the control had read itself, so this
            // must not count as a change by another program.
            QCOMPARE(readFile(file), QByteArray("N10 G01 X1\r\nM30\r\n"));
        }
        // Only the rewrite row expects true. With no change, or after the failed save, the bytes
        // on disk are the ones the control knows.
        QCOMPARE(c.FileChangedOnDisk(file), noticed);
    }

    void latin1FileStaysLatin1()
    {
        const QString file = path("latin1.nc");
        // A lone 0xB0 byte is not valid UTF-8, so the file opens as Latin-1.
        writeFile(file, QByteArray("T1 \xb0\r\n"));
        CodeMax c;
        c.OpenFile(file);
        // The inserted é is written back as its single Latin-1 byte 0xE9 in front of the line, not
        // as a UTF-8 pair.
        c.ReplaceText("\u00e9", {0, 0, 0, 0});
        c.SaveFile(file, true);
        QCOMPARE(readFile(file), QByteArray("\xe9T1 \xb0\r\n"));
    }

    // Only a file that may grow past 2 GiB gets the document with 64-bit
    // positions (four more bytes per line); every other file opens in a
    // plain one. Either kind is shown by every pane and edits alike.
    void largeDocumentOnlyAboveItsSize_data()
    {
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<bool>("large");
        QTest::newRow("below") << qint64(1000) << false;
        // The threshold 20 equals the 20-byte file, and the file opens large. So a size at or
        // above the threshold counts, as the 1000 and 8 rows bracket.
        QTest::newRow("at the size") << qint64(20) << true;
        QTest::newRow("above") << qint64(8) << true;
    }
    void largeDocumentOnlyAboveItsSize()
    {
        QFETCH(qint64, threshold);
        QFETCH(bool, large);
        // The threshold is restored right after opening, before any check. QCOMPARE returns early
        // on failure, and a failing row must not leave its threshold to later tests.
        const qint64 kept = CodeMax::LargeDocumentBytes();
        CodeMax::SetLargeDocumentBytes(threshold);
        const QString file = path("large.nc"), saved = path("large-saved.nc");
        const QByteArray bytes("N10 G01 X1\r\nN20 X\xb0\r\n");  // 20 bytes, Latin-1
        writeFile(file, bytes);
        CodeMax c;
        // The resize and split give two panes. The loop below checks that both show the same
        // document kind and the same byte length.
        c.resize(400, 300);
        c.SetHSplitterPos(150);
        QCOMPARE(c.PaneCount(), 2);
        // Opening while read-only still loads the file.
        c.SetReadOnly(true);
        c.OpenFile(file);
        CodeMax::SetLargeDocumentBytes(kept);
        QCOMPARE(c.IsLargeDocument(), large);
        for (int i = 0; i < c.PaneCount(); ++i) {
            const long options = c.Pane(i)->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS);
            QCOMPARE(bool(options & QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE), large);
            // The length in bytes equals the 20-byte file: the Latin-1 degree sign stays one byte
            // in the document.
            QCOMPARE(c.Pane(i)->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), long(bytes.size()));
        }
        QVERIFY(c.ReadOnly());
        QVERIFY(!c.IsUtf8());
        QVERIFY(!c.CanUndo());
        QVERIFY(!c.Modified());
        // A program edit applies even though the control is read-only.
        c.ReplaceText("N5\r\n", {0, 0, 0, 0});
        // Reads the first four bytes through the second pane, showing that the edit reached every
        // pane.
        QCOMPARE(QString::fromLatin1(c.Pane(1)->bytes(0, 4).constData()), QStringLiteral("N5\r\n"));
        c.SaveFile(saved, true);
        QCOMPARE(readFile(saved), "N5\r\n" + bytes);
        // Undo is a user command that read-only holds back, so the flag is cleared first.
        c.SetReadOnly(false);
        c.Undo();
        QCOMPARE(c.Text(), QString::fromLatin1(bytes));

        // The next file takes the kind its own size asks for.
        c.OpenFile(saved);
        QVERIFY(!c.IsLargeDocument());
        QCOMPARE(c.Pane(1)->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS), 0L);
        QCOMPARE(c.Text(), QString::fromLatin1("N5\r\n" + bytes));
    }

    void newDocumentUsesCrLf()
    {
        CodeMax c;
        // Before any file is opened, a new document's break is CR LF, and SetText's "A\nB" is
        // saved with it.
        QCOMPARE(c.LineBreak(), QByteArray("\r\n"));
        c.SetText("A\nB");
        c.SaveFile(path("new.nc"), true);
        QCOMPARE(readFile(path("new.nc")), QByteArray("A\r\nB"));
    }

    void saveClearsModifiedOnlyWhenAsked()
    {
        CodeMax c;
        int notices = 0;
        // ModifiedChange fires once when SetText sets the flag, and once when the save with true
        // clears it. The save with false raises none and leaves the flag set, hence 2.
        connect(&c, &CodeMax::ModifiedChange, [&](CodeMax*) { ++notices; });
        c.SetText("G01");
        QVERIFY(c.Modified());
        c.SaveFile(path("keep.nc"), false);
        QVERIFY(c.Modified());
        c.SaveFile(path("keep.nc"), true);
        QVERIFY(!c.Modified());
        QCOMPARE(notices, 2);
    }

    void failedSaveKeepsOldFile()
    {
        // The disk fills up half way through the save: a file size limit
        // makes the write fail, even for root.
        const QString folder = path("full");
        QDir().mkpath(folder);
        const QString file = folder + "/prog.nc";
        writeFile(file, "OLD\r\n");
        CodeMax c;
        c.SetText(QString(200000, QChar('X')));
        // The current limits are kept so they can be put back after the save.
        struct rlimit old {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // A 4096-byte soft limit on file size, far below the 200000 characters to be written.
        small.rlim_cur = 4096;
        // SIGXFSZ is ignored, so going past the limit makes the write fail with an error instead
        // of ending the test process.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            c.SaveFile(file, true);
        } catch (const platform::Error& e) {
            // `threw` becomes true only for error number 75. Any other number leaves it false, and
            // the check below fails.
            threw = e.number() == 75;
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        QVERIFY(threw);
        QCOMPARE(readFile(file), QByteArray("OLD\r\n"));
        // QDir::Files without Hidden lists only visible files. The folder must hold nothing but
        // the original.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"prog.nc"});  // no leftovers
        QVERIFY(c.Modified());
    }

    void fullDiskSaveKeepsOldFileAndNamesTheCause_data()
    {
        QTest::addColumn<int>("size");
        // Both sizes exceed the 4096 bytes left free below.
        QTest::newRow("6000 bytes") << 6000;
        QTest::newRow("15000 bytes") << 15000;
    }
    void fullDiskSaveKeepsOldFileAndNamesTheCause()
    {
        // A 64 KB disk with 4 KB free: the save once left the program cut
        // off at 4,096 bytes and reported success.
        QFETCH(int, size);
        SmallDisk disk(64 * 1024);
        REQUIRE_SMALL_DISK(disk);
        const QString file = disk.path(QStringLiteral("PART.NC"));
        writeFile(file, "OLD\r\n");
        // The original file fits before the disk is filled. Only the new, larger content lacks
        // room.
        disk.fillLeaving(4096);
        expectFailedSave(file, size);
    }

    // A program the user may write is saved also in a folder the user may
    // not write (a shared NC folder), in place; a new file there is refused,
    // naming the folder.
    void saveIntoReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("the user's program there: saved") << true;
        QTest::newRow("a new file there: refused") << false;
    }
    void saveIntoReadOnlyFolder()
    {
        QFETCH(bool, exists);
        const QString folder = path(exists ? "locked-old" : "locked-new");
        // The texts a save in place keeps go to a folder of the user's own
        // (in /tmp, shared, it must be theirs from there down).
        QTemporaryDir data;
        // This folder belongs to the test and is handed to the unprivileged user below.
        const QString cache = data.path();
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/prog.nc";
        if (exists)
            writeFile(file, "OLD\r\n");
        // QTemporaryDir creates its folder with mode 0700. Opening it to 0755 lets the
        // unprivileged user reach the locked folder inside.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QVERIFY(AsUnprivilegedUser::GiveToUser(cache));
        if (exists)
            QVERIFY(AsUnprivilegedUser::GiveToUser(file));
        // Mode 0555 lets the user enter the folder but not create or remove names in it.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QByteArray previousData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(cache));
        CodeMax c;
        c.SetText("NEW");
        QString error;
        {
            // The user switch lasts only for this block. The error is captured inside and checked
            // after the block, once the environment and modes are restored.
            AsUnprivilegedUser user;
            REQUIRE_UNPRIVILEGED(user);
            try {
                c.SaveFile(file, true);
            } catch (const platform::Error& failure) {
                error = failure.description();
            }
        }
        qputenv("XDG_DATA_HOME", previousData);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (exists) {
            QCOMPARE(error, QString());
            QCOMPARE(readFile(file), QByteArray("NEW"));
        } else {
            // The refusal must name the folder as the cause, not only the file.
            QVERIFY2(error.contains(QStringLiteral("Permission denied (the folder %1 may not be written)").arg(folder)),
                     qPrintable(error));
            QVERIFY(!QFile::exists(file));
        }
    }

    void saveIntoMissingFolderFails()
    {
        CodeMax c;
        c.SetText("NEW");
        try {
            c.SaveFile(path("no/such/folder/prog.nc"), true);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The description names the file, and the document stays modified because nothing was
            // written.
            QCOMPARE(e.number(), 75);
            QVERIFY(e.description().contains("prog.nc"));
        }
        QVERIFY(c.Modified());
    }

    void saveKeepsPermissions()
    {
        const QString file = path("perm.nc");
        writeFile(file, "A");
        ::chmod(QFile::encodeName(file).constData(), 0640);
        CodeMax c;
        c.SetText("B");
        c.SaveFile(file, true);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }

    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        // The folder, FIFO and device rows expect 75, and the missing file expects 53.
        QTest::newRow("folder") << "FOLDER" << 75;
        QTest::newRow("pipe") << "PIPE" << 75;
        // A device path is used as it stands, without a temporary name.
        QTest::newRow("device") << "/dev/zero" << 75;
        QTest::newRow("missing") << "MISSING" << 53;
    }
    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, target);
        QFETCH(int, number);
        QString file = target;
        if (target == "FOLDER") {
            file = path("afolder");
            QDir().mkpath(file);
        } else if (target == "PIPE") {
            file = path("apipe");
            QFile::remove(file);
            // A FIFO is a named file that is not a regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (target == "MISSING") {
            file = path("missing.nc");
        }
        CodeMax c;
        c.SetText("KEEP");
        // Pass 0 opens and pass 1 inserts. Both must throw the same number and name the path.
        for (int pass = 0; pass < 2; ++pass) {
            try {
                if (pass == 0)
                    c.OpenFile(file);
                else
                    c.InsertFile(file, {0, 0});
                QFAIL("no error");
            } catch (const platform::Error& e) {
                QCOMPARE(e.number(), number);
                QVERIFY2(e.description().contains(file), qPrintable(e.description()));
            }
        }
        // Neither failure touched the document.
        QCOMPARE(c.Text(), QString("KEEP"));  // nothing read, nothing lost
        if (number == 75) {
            // Saving onto a folder, FIFO or device also throws. The missing name is left out,
            // since saving a new file into a writable folder succeeds, as newDocumentUsesCrLf
            // shows.
            QVERIFY_THROWS_EXCEPTION(platform::Error, c.SaveFile(file, true));
        }
    }

    void insertFileConvertsToTheDocument()
    {
        const QString host = path("host.nc"), part = path("part.nc");
        writeFile(host, "A\nB\n");  // LF, UTF-8
        writeFile(part, "X\xb0\r\nY\r\n");  // CR LF, Latin-1
        CodeMax c;
        c.OpenFile(host);
        int changes = 0;
        connect(&c, &CodeMax::ContentChange, [&](CodeMax*) { ++changes; });
        // Inserting a file raises exactly one ContentChange.
        c.InsertFile(part, {1, 0});
        QCOMPARE(changes, 1);
        // The Latin-1 degree byte and the CR LF breaks of the part become the document's text.
        // Text() shows CR LF throughout.
        QCOMPARE(c.Text(), QString("A\r\nX\u00b0\r\nY\r\nB\r\n"));
        c.SaveFile(host, true);
        // Saved with the host file's own form: LF breaks, and the degree sign as a two-byte UTF-8
        // pair.
        QCOMPARE(readFile(host), QByteArray("A\nX\xc2\xb0\nY\nB\n"));
        // One Undo removes the whole inserted file.
        c.Undo();
        QCOMPARE(c.Text(), QString("A\r\nB\r\n"));
    }

    void openAfterEditsStartsClean()
    {
        const QString file = path("clean.nc");
        writeFile(file, "N1\r\nN2\r\n");
        CodeMax c;
        // Edits, a bookmark and a highlighted line are set up first, so the open must clear them.
        c.SetText("SOMETHING\r\nELSE");
        c.ExecuteCmd(platform::CodeMaxCmd::BookmarkToggle);
        c.SetHighlightedLine(1);
        c.OpenFile(file);
        QVERIFY(!c.Modified());
        QVERIFY(!c.CanUndo());
        QCOMPARE(c.HighlightedLine(), -1);
        // The selection is back at the start of the document.
        QCOMPARE(c.GetSel(false), (platform::CodeMaxRange{0, 0, 0, 0}));
    }
};

}  // namespace

REGISTER_TEST(TestCodeMaxFile);
#include "tst_CodeMaxFile.moc"
