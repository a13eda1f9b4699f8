/*
 * Tests the common frame that the NC text commands run in: each reads the active document's text,
 * writes its result back as one edit, and puts program-wide state back. The Commands table
 * records, for each command, which of the frame's side effects to expect: BulkEditRunning, the
 * wait pointer, TextChanged, the modified mark, and caret-and-focus to the start. Watch fills a
 * WriteMoment on every ContentChange, so a test can see the count of writes and the state at the
 * moment of writing. The tests cover line breaks and non-UTF-8 bytes kept per line, refusals and
 * failures that write nothing, windows closed or switched while a command runs, the conversions'
 * prompts, the G91 search and the numbering popup.
 */
#include "nc/FrameFixture.h"
#include "nc/NcCommandFrame.h"
#include "nc/NcResult.h"
#include "platform/codemax/CodeMaxCommands.h"
#include "platform/forms/ScriptedAnswers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QTest>

#include <climits>
#include <functional>
#include "support/TestRegistry.h"
#include "support/CodeMaxRangeType.h"


namespace {

// One table row per command. The booleans are the side effects frameFollowsTheCommandTable expects
// to observe around that command's single write.
struct Command {
    const char* name;
    void (*run)();
    bool bulkEdit;       // BulkEditRunning while it writes
    bool waitPointer;    // the wait pointer while it writes
    bool textChanged;    // sets TextChanged itself
    bool modified;       // marks the slot itself
    bool caretToStart;   // caret to the first line and focus afterwards
};

// For example, RemoveBlankLines sets TextChanged but shows no wait pointer and leaves the modified
// mark alone. The two conversions do none of the five, and leave the caret where their write put
// it.
const Command Commands[] = {
    {"InsertBlockNumbers", InsertBlockNumbersCommand, true, true, true, true, true},
    {"RemoveBlockNumbers", RemoveBlockNumbersCommand, true, true, true, true, true},
    {"RemoveLeadingZeros", RemoveLeadingZerosCommand, false, true, false, true, true},
    {"InsertSpaces", InsertSpacesCommand, false, true, true, true, true},
    {"RemoveSpaces", RemoveSpacesCommand, false, true, true, true, true},
    {"RemoveBlankLines", RemoveBlankLinesCommand, false, false, true, false, true},
    {"DoIncremental", DoIncremental, false, false, false, false, false},
    {"DoAbsolute", DoAbsolute, false, false, false, false, false},
};

// Linear search by name. qFatal ends the run on an unknown name, so a misspelt data row stops the
// run instead of passing without running a command.
const Command& CommandNamed(const QString& name)
{
    for (const Command& command : Commands)
        if (name == QLatin1String(command.name))
            return command;
    qFatal("no command %s", qPrintable(name));
}

// What the editing control shows at the moment the command writes.
struct WriteMoment {
    int writes = 0;
    bool bulkEdit = false;
    bool waitPointer = false;
    bool working = false;
};

// The text control is the connection's context object, so the connection ends with that control.
// Each ContentChange counts one write and overwrites the flags, so after several writes only the
// last one's state remains.
QMetaObject::Connection Watch(platform::CodeMax& text, WriteMoment& moment)
{
    return QObject::connect(&text, &platform::CodeMax::ContentChange, &text, [&moment](platform::CodeMax*) {
        ++moment.writes;
        moment.bulkEdit = BulkEditRunning;
        moment.waitPointer = platform::IsWaitCursor();
        // A loaded frmMsg is what the tests call working: the form shown while the command writes.
        moment.working = frmMsg::Loaded() != nullptr;
    });
}

// Has a "%" line, a program number, a comment line, blank lines and both spaced and unspaced
// words. Each command in the table writes exactly once on it, as frameFollowsTheCommandTable
// requires.
const QByteArray FrameProgram =
    "%\r\nO1000\r\n(PART)\r\nN5 G00 X10 Y5\r\n\r\nN010G91X20 Y5\r\n\r\nG90 X30 M30\r\n";

}  // namespace

class TestNcCommandFrame : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Every command leaves the program-wide state as it found it.
        QVERIFY(!BulkEditRunning);
        QVERIFY(!SearchingG91);
        QVERIFY(!DialogCancelled);
        QVERIFY(!platform::IsWaitCursor());
        QVERIFY(frmMsg::Loaded() == nullptr);
    }

    // ---- the text written, as one edit

    void commandWritesOneUndoStep_data()
    {
        // Rows are a command name, the file bytes, and the text the control holds afterwards,
        // always with CR LF breaks whatever the file used.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");  // as the program sees it (CR LF)

        QTest::newRow("insert block numbers")
            << "InsertBlockNumbers" << FrameProgram
            << QByteArray("%\r\nO1000\r\n(PART)\r\nN010G00 X10 Y5\r\n\r\nN020G91X20 Y5\r\n\r\nN030G90 X30 M30\r\n");
        // Without a "%" line the very first line is numbered too.
        QTest::newRow("insert block numbers without %")
            << "InsertBlockNumbers" << QByteArray("G00 X0\r\nM30") << QByteArray("N010G00 X0\r\nN020M30");
        QTest::newRow("insert block numbers, LF file")
            << "InsertBlockNumbers" << QByteArray("G00\nM30\n") << QByteArray("N010G00\r\nN020M30\r\n");
        // Only a leading N word is removed: the "N30" inside the comment and the word NEXT stay as
        // written.
        QTest::newRow("remove block numbers keeps final break")
            << "RemoveBlockNumbers" << QByteArray("N10 G01 X1\r\nN20 (N30 CUT)\r\nNEXT\r\n")
            << QByteArray("G01 X1\r\n(N30 CUT)\r\nNEXT\r\n");
        QTest::newRow("remove block numbers, no final break")
            << "RemoveBlockNumbers" << QByteArray("N10 G01\r\nN20 X1") << QByteArray("G01\r\nX1");
        // A lower-case n is not a block number, so "n005" keeps its zeros, while N0005 and N005
        // both become N5.
        QTest::newRow("remove leading zeros")
            << "RemoveLeadingZeros" << QByteArray("N005 G01\r\nN0005\r\nN010\r\nN100 n005\r\n")
            << QByteArray("N5 G01\r\nN5\r\nN10\r\nN100 n005\r\n");
        // A space goes before each address word and before a comment, and after a "/1" block skip,
        // but not inside a signed or decimal value such as Y-2.0.
        QTest::newRow("insert spaces")
            << "InsertSpaces" << QByteArray("N10G01X1.5Y-2.0\r\nG01X1(CMT) Y2\r\n\r\n/1N10G00")
            << QByteArray("N10 G01 X1.5 Y-2.0\r\nG01 X1 (CMT) Y2\r\n\r\n/1 N10 G00");
        // Spaces inside a parenthesised comment are kept, and the "O 1000" line comes back with
        // its space.
        QTest::newRow("remove spaces")
            << "RemoveSpaces" << QByteArray("N10 G01 X 1.5 (ROUGH CUT)\r\nO 1000\r\n")
            << QByteArray("N10G01X1.5(ROUGH CUT)\r\nO 1000\r\n");
        QTest::newRow("remove blank lines")
            << "RemoveBlankLines" << QByteArray("\r\nA\r\n\r\n\r\nB\r\n\r\n") << QByteArray("A\r\nB\r\n");
        QTest::newRow("remove blank lines, LF file")
            << "RemoveBlankLines" << QByteArray("A\n\nB\n") << QByteArray("A\r\nB\r\n");
        // From X10 Y5, the position X20 Y5 is the move X10.0000 Y0.0000, and the comment's X99 is
        // not read. Then X25.5 gives 5.5000, and X20 gives -5.5000.
        QTest::newRow("incremental")
            << "DoIncremental" << QByteArray("G90\r\nG01 X10 Y5\r\nX20 Y5 (X99)\r\nX25.5\r\nX20\r\n")
            << QByteArray("G90\r\nG01 X10 Y5\r\nX10.0000 Y0.0000 (X99)\r\nX5.5000\r\nX-5.5000\r\n");
        // Moves are summed from the first line: X10 + X10 = X20.0000 and Z1 + Z-1 = Z0.0000. Then
        // +5.5 gives 25.5000, and -5.5 gives back 20.0000.
        QTest::newRow("absolute")
            << "DoAbsolute" << QByteArray("G91\r\nX10 Z1\r\nX10 Z-1\r\nX5.5\r\nX-5.5")
            << QByteArray("G91\r\nX10 Z1\r\nX20.0000 Z0.0000\r\nX25.5000\r\nX20.0000");
    }
    void commandWritesOneUndoStep()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        const QString before = text.Text();
        WriteMoment moment;
        Watch(text, moment);

        CommandNamed(command).run();

        QCOMPARE(text.Text().toUtf8(), expected);
        // Exactly one ContentChange: the command replaced the text in a single write, which is
        // also why one Undo is enough.
        QCOMPARE(moment.writes, 1);
        // The document keeps its own line breaks.
        QByteArray inFile = expected;
        // A file with no CR LF is an LF file, so the saved bytes should be the expected text with
        // its CR LF pairs turned back into LF.
        if (!file.contains("\r\n"))
            inFile.replace("\r\n", "\n");
        QCOMPARE(fixture.Saved(window), inFile);
        text.Undo();
        QCOMPARE(text.Text(), before);
        QVERIFY(!text.CanUndo());
    }

    // A file that is not UTF-8 is read and written byte for byte: its accented comment survives.
    void latin1DocumentStaysLatin1()
    {
        FrameFixture fixture;
        // These bytes are not valid UTF-8. The control shows each byte as the Latin-1 character of
        // the same value, and saving writes the same single bytes back.
        DocumentForm& window = fixture.Open("N10 G01 X1 (CAF\xC9 \xB0)\r\n");

        RemoveSpacesCommand();

        QCOMPARE(window.Text1()->Text(), QStringLiteral("N10G01X1(CAF\u00C9 \u00B0)\r\n"));
        QCOMPARE(fixture.Saved(window), QByteArray("N10G01X1(CAF\xC9 \xB0)\r\n"));
    }

    // A file mixing CR LF and LF lines keeps each line's own break, whole text or selected lines.
    void keepsEachLinesOwnBreak_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");

        // Each row mixes CR LF and LF lines. The saved result keeps every line's own break, and
        // after Undo the file bytes come back exactly.
        QTest::newRow("remove spaces")
            << "RemoveSpaces" << QByteArray("A B\r\nC D\nE F\r\n") << QByteArray("AB\r\nCD\nEF\r\n");
        QTest::newRow("insert block numbers")
            << "InsertBlockNumbers" << QByteArray("%\nG00 X0\r\nG01 X1\nM30\r\n")
            << QByteArray("%\nN010G00 X0\r\nN020G01 X1\nN030M30\r\n");
        // X10 to X20 is a move of 10, then X20 to X25 is 5. Each line keeps its LF or CR LF break.
        QTest::newRow("incremental")
            << "DoIncremental" << QByteArray("G90\nX10\r\nX20\nX25\r\n")
            << QByteArray("G90\nX10\r\nX10.0000\nX5.0000\r\n");
        // Both a blank LF line and a blank CR LF line are dropped. A keeps its LF, B its CR LF and
        // C its LF.
        QTest::newRow("remove blank lines")
            << "RemoveBlankLines" << QByteArray("A\n\r\nB\r\n\nC\n") << QByteArray("A\nB\r\nC\n");
        // A CR alone is a line break too: that text is read with CR LF breaks and comes back in
        // the document's main style, as before.
        QTest::newRow("lone CR")
            << "RemoveSpaces" << QByteArray("A B\rC D\rE F\r\n") << QByteArray("AB\rCD\rEF\r");
    }
    void keepsEachLinesOwnBreak()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        WriteMoment moment;
        Watch(text, moment);

        CommandNamed(command).run();

        QCOMPARE(moment.writes, 1);
        QCOMPARE(fixture.Saved(window), saved);
        text.Undo();
        QVERIFY(!text.CanUndo());
        QCOMPARE(fixture.Saved(window), file);
    }

    void numberingSelectedLinesKeepsEachLinesOwnBreak()
    {
        FrameFixture fixture;
        // Breaks alternate, so each numbered line must keep the break it had.
        const QByteArray file("%\nG00 X0\r\nG01 X1\nG02 X2\r\nM30\n");
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        text.SetSel({1, 2, 3, 1}, false);
        NumPopup = 0;
        platform::ScriptedAnswers answers;
        // The popup comes up for a selection even with NumPopup at 0. Clicking cmdBut0 without
        // touching the fields numbers from 10 in steps of 10, as the expected N010 to N030 show.
        answers.scriptModal([](QDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("cmdBut0"))->click();
        });

        InsertBlockNumbersCommand();

        QCOMPARE(fixture.Saved(window), QByteArray("%\nN010G00 X0\r\nN020G01 X1\nN030G02 X2\r\nM30\n"));
        text.Undo();
        QVERIFY(!text.CanUndo());
        QCOMPARE(fixture.Saved(window), file);
    }

    // Latin-1 bytes, mixed breaks and a read-only document: the command's write still applies.
    void latin1MixedBreaksKeepTheirBytes()
    {
        FrameFixture fixture;
        // The literal is split so that the escape "\xB0" does not run on into the digit 1, which
        // would otherwise be read as part of a longer hex escape.
        const QByteArray file("(\xC9T\xC9)\nG01 X\xB0" "1\r\nM30 \xFF\n");
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        // The document is read-only, yet the command's write still lands, and the control stays
        // read-only afterwards.
        text.SetReadOnly(true);

        RemoveSpacesCommand();

        QVERIFY(text.ReadOnly());
        QCOMPARE(fixture.Saved(window), QByteArray("(\xC9T\xC9)\nG01X\xB0" "1\r\nM30\xFF\n"));
        text.Undo();  // read-only holds the user's Undo back
        // With read-only cleared, the same Undo now takes back the command's one step and restores
        // the original bytes.
        text.SetReadOnly(false);
        text.Undo();
        QCOMPARE(fixture.Saved(window), file);
        QVERIFY(!text.CanUndo());
    }

    // ---- the frame around the text procedure

    void frameFollowsTheCommandTable_data()
    {
        // One row per table entry, named after the command, so adding a command to the table adds
        // a frame check for it.
        QTest::addColumn<QString>("command");
        for (const Command& command : Commands)
            QTest::newRow(command.name) << command.name;
    }
    void frameFollowsTheCommandTable()
    {
        QFETCH(QString, command);
        const Command& row = CommandNamed(command);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(FrameProgram);
        platform::CodeMax& text = *window.Text1();
        // The caret is put away from the start, so a command that moves it to 0,0 can be told
        // apart from one that leaves it.
        text.SetSel({3, 2, 3, 2}, false);
        // The focus elsewhere, for the command to bring back.
        QLineEdit elsewhere(&fixture.Main());
        elsewhere.show();
        elsewhere.setFocus();
        QVERIFY(!FrameFixture::HasFocus(text));
        WriteMoment moment;
        Watch(text, moment);
        platform::ScriptedAnswers answers;

        row.run();

        QCOMPARE(moment.writes, 1);
        QCOMPARE(moment.bulkEdit, row.bulkEdit);
        QCOMPARE(moment.waitPointer, row.waitPointer);
        // Checked without a table column: every command shows frmMsg while it writes.
        QVERIFY(moment.working);
        QCOMPARE(TextChanged, row.textChanged);
        QCOMPARE(FrameFixture::Modified(window), row.modified);
        const platform::CodeMaxRange caret = text.GetSel(false);
        // Commands that reset the caret put it on 0,0 and focus the text. The others leave the
        // caret at the start of the last line and the focus where it was.
        if (row.caretToStart) {
            QCOMPARE(caret, (platform::CodeMaxRange{0, 0, 0, 0}));
            QVERIFY(FrameFixture::HasFocus(text));
        } else {
            // Where the write-back left it: after the new text.
            const int last = text.LineCount() - 1;
            QCOMPARE(caret, (platform::CodeMaxRange{last, 0, last, 0}));
            QVERIFY(!FrameFixture::HasFocus(text));
        }
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // On a one-line document, InsertSpaces, both conversions and RemoveBlankLines change nothing.
    // The other four still run and leave an undo step, and none of them shows a message.
    void guardsLeaveShortDocumentsAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("runs");
        QTest::newRow("insert spaces, one line") << "InsertSpaces" << QByteArray("G01X1") << false;
        QTest::newRow("incremental, one line") << "DoIncremental" << QByteArray("G91 X1") << false;
        QTest::newRow("absolute, one line") << "DoAbsolute" << QByteArray("G91 X1") << false;
        QTest::newRow("blank lines, one line") << "RemoveBlankLines" << QByteArray("A") << false;
        QTest::newRow("remove spaces, one line") << "RemoveSpaces" << QByteArray("G01 X1") << true;
        QTest::newRow("remove numbers, one line") << "RemoveBlockNumbers" << QByteArray("N10 G01") << true;
        QTest::newRow("insert numbers, one line") << "InsertBlockNumbers" << QByteArray("G01") << true;
        QTest::newRow("zeros, one line") << "RemoveLeadingZeros" << QByteArray("N005") << true;
    }
    void guardsLeaveShortDocumentsAlone()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, file);
        QFETCH(bool, runs);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        text.SetSel({0, 1, 0, 1}, false);
        platform::ScriptedAnswers answers;

        CommandNamed(command).run();

        // CanUndo tells whether the command wrote anything at all.
        QCOMPARE(text.CanUndo(), runs);
        if (!runs) {
            QCOMPARE(text.Text().toUtf8(), file);
            QCOMPARE(text.GetSel(false), (platform::CodeMaxRange{0, 1, 0, 1}));
            QVERIFY(!TextChanged);
            QVERIFY(!FrameFixture::Modified(window));
        }
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // ---- refusals and failures: a message, nothing written, the flags put back

    void refusedTextIsNotWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("insert spaces, program error")
            << "InsertSpaces" << QByteArray("G01X1\r\n100\r\nM30\r\n")
            << QString::fromStdString(ProgramErrorText(2)) << "Talvex Editor";
        QTest::newRow("incremental, unreadable value")
            << "DoIncremental" << QByteArray("X1\r\nX2\r\nY1\r\nX1.2.3\r\n")
            << "Convert to Incremental cannot change line 4, \"X1.2.3\": the value of X1.2.3 is not one decimal "
               "number. The program was left unchanged."
            << "Talvex Editor";
        QTest::newRow("absolute, unreadable value")
            << "DoAbsolute" << QByteArray("G91\r\nZ-\r\n")
            << "Convert to Absolute cannot change line 2, \"Z-\": the value of Z- is not one decimal number. The "
               "program was left unchanged."
            << "Talvex Editor";
    }
    // A refusal shows one critical box, writes nothing, leaves neither undo step nor modified
    // state, and does not set TextChanged.
    void refusedTextIsNotWritten()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QString, title);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(file);
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;

        CommandNamed(command).run();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
        QCOMPARE(answers.msgBoxes()[0].title, title);
        QCOMPARE(text.Text().toUtf8(), file);
        QVERIFY(!text.CanUndo());
        QVERIFY(!text.Modified());
        QVERIFY(!TextChanged);
        QVERIFY(!FrameFixture::Modified(window));        // The conversions put the caret on the refused line.
        if (message.contains(QStringLiteral(" cannot change line ")))
            QCOMPARE(text.GetSel(false).endLine,
                     QRegularExpression(QStringLiteral("line (\\d+),")).match(message).captured(1).toInt() - 1);
    }

    void numberOutOfRangeClearsBulkEditRunning()
    {
        FrameFixture fixture;
        DocumentForm& window = fixture.Open("G01\r\nG02\r\n");
        // This start and step make numbering fail at once, as in the document-window test.
        Startnumber = INT_MIN;
        Increment = -1;
        platform::ScriptedAnswers answers;
        // Starts true, so the test fails if the handler is never called.
        bool bulkAtMessage = true;
        // A handler installed after ScriptedAnswers samples the frame's state when the error box
        // appears. BulkEditRunning, the wait cursor and frmMsg must all be gone by then. An empty
        // function removes the handler after the command.
        platform::SetMsgBoxHandler([&](const QString&, int, const QString&) {
            bulkAtMessage = BulkEditRunning || platform::IsWaitCursor() || frmMsg::Loaded() != nullptr;
            return platform::vbOK;
        });

        InsertBlockNumbersCommand();

        platform::SetMsgBoxHandler({});
        QVERIFY(!bulkAtMessage);
        QCOMPARE(window.Text1()->Text(), QStringLiteral("G01\r\nG02\r\n"));
        QVERIFY(!window.Text1()->CanUndo());
    }

    // A window that goes while the command lets events run is not written, nor is any other.
    void closedDocumentIsNotWrittenNorAnother()
    {
        FrameFixture fixture;
        DocumentForm& other = fixture.Open("G01 X1\r\n");
        DocumentForm& window = fixture.Open("N10 G01\r\nN20 X1\r\n");
        QCOMPARE(ActiveDocumentForm(), &window);
        platform::ScriptedAnswers answers;
        // QPointer becomes null when the window is destroyed, which the test checks after the
        // command.
        QPointer<DocumentForm> gone(&window);
        // A zero-delay timer fires only once the command lets events run. It then activates the
        // other document and unloads the target. With the window as the timer's context, the timer
        // is dropped if the window is already gone.
        QTimer::singleShot(0, &window, [&] {
            fixture.Main().mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other.parentWidget()));
            UnloadDocument(window, vbFormCode, false);
        });

        RemoveBlockNumbersCommand();

        QVERIFY(gone.isNull());
        QCOMPARE(other.Text1()->Text(), QStringLiteral("G01 X1\r\n"));
        QVERIFY(!other.Text1()->CanUndo());
        // The command reports one program error instead of writing to the window that is now
        // active.
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QVERIFY(!TextChanged);
    }

    // The commands that report a failure with their own message: the window goes while the
    // command lets events run, nothing is written and the flags are cleared.
    void failureShowsTheCommandsMessage_data()
    {
        // Rows pair a command with the message it shows itself when its document goes away while
        // it runs.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("remove spaces") << "RemoveSpaces" << "Error removing spaces.";
        QTest::newRow("insert spaces") << "InsertSpaces" << "An error was encountered while inserting spaces";
    }
    void failureShowsTheCommandsMessage()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        FrameFixture fixture;
        DocumentForm& other = fixture.Open("G01 X1\r\nG02X2\r\n");
        DocumentForm& window = fixture.Open("G01 X1\r\nG02X2\r\n");
        platform::ScriptedAnswers answers;
        QPointer<DocumentForm> gone(&window);
        QTimer::singleShot(0, &window, [&] {
            fixture.Main().mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other.parentWidget()));
            UnloadDocument(window, vbFormCode, false);
        });

        CommandNamed(command).run();

        QVERIFY(gone.isNull());
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        // Cast to int so QCOMPARE compares two values of the same type.
        QCOMPARE(answers.msgBoxes()[0].style, int(platform::vbCritical));
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
        QCOMPARE(other.Text1()->Text(), QStringLiteral("G01 X1\r\nG02X2\r\n"));
        QVERIFY(!other.Text1()->CanUndo());
        QVERIFY(!TextChanged);
    }

    // Another window made active while the command runs does not change its target.
    void commandKeepsTheDocumentItStartedOn()
    {
        FrameFixture fixture;
        DocumentForm& other = fixture.Open("G01 X1\r\n");
        DocumentForm& window = fixture.Open("G01  X1\r\nG02 X2\r\n");
        // Only the active window changes here, with nothing closed. The command must still write
        // to the window that was active when it started.
        QTimer::singleShot(0, &window, [&] {
            fixture.Main().mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other.parentWidget()));
        });

        RemoveSpacesCommand();

        QCOMPARE(window.Text1()->Text(), QStringLiteral("G01X1\r\nG02X2\r\n"));
        QCOMPARE(other.Text1()->Text(), QStringLiteral("G01 X1\r\n"));
        QVERIFY(FrameFixture::Modified(window));
        QVERIFY(!FrameFixture::Modified(other));
    }

    // ---- where the text does not give the start: both conversions ask first

    void conversionsAskWhereTheStartIsNotKnown_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ok");  // the button clicked: OK or Cancel
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("line");
        // After the reference return the absolute Z10 cannot become a move: kept as written.
        const QString reference = QStringLiteral("G90 G0 X0 Y0 Z5\r\nG91 G28 Z0\r\nG90 G0 X10 Z10\r\nX20\r\n");
        // On OK, X0 to X10 becomes X10.0000 and X10 to X20 becomes X10.0000. The absolute Z10 is
        // kept.
        QTest::newRow("incremental, OK") << "DoIncremental" << true << reference
                                         << "G90 G0 X0 Y0 Z5\r\nG91 G28 Z0\r\nG90 G0 X10.0000 Z10\r\nX10.0000\r\n"
                                         << "at line 3, \"G90 G0 X10 Z10\", the text does not tell where the tool is "
                                            "before Z10";
        QTest::newRow("incremental, Cancel") << "DoIncremental" << false << reference << reference << "at line 3";
        // After a machine move the G91 move of Z cannot become a position: kept as written.
        const QString machine = QStringLiteral("G90 G0 X0 Z5\r\nG53 G0 Z0\r\nG91 G1 X1 Z-1\r\nX1\r\n");
        QTest::newRow("absolute, OK") << "DoAbsolute" << true << machine
                                      << "G90 G0 X0 Z5\r\nG53 G0 Z0\r\nG91 G1 X1.0000 Z-1\r\nX2.0000\r\n"
                                      << "at line 3, \"G91 G1 X1 Z-1\", the text does not tell where the tool is "
                                         "before Z-1";
        QTest::newRow("absolute, Cancel") << "DoAbsolute" << false << machine << machine << "at line 3";
    }
    void conversionsAskWhereTheStartIsNotKnown()
    {
        QFETCH(QString, command);
        QFETCH(bool, ok);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QFETCH(QString, line);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open(program.toUtf8());
        platform::CodeMax& text = *window.Text1();
        // Focus goes to the text first. After the box closes, the focus must come back to it.
        text.SetFocus();
        QVERIFY(QTest::qWaitFor([&text] { return FrameFixture::HasFocus(text); }));

        // The real box: its text read and its button clicked once it is up.
        QString prompt;
        QString defaultButton;
        bool clicked = false;
        // This callback is held in a std::function so it can schedule itself again. It retries
        // every 10 ms until a QMessageBox is the active modal widget, which happens only once the
        // command is running. Then it records the prompt and default button and clicks OK or
        // Cancel.
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, answer);
                return;
            }
            prompt = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            clicked = true;
        };
        QTimer::singleShot(0, answer);

        CommandNamed(command).run();

        QVERIFY(clicked);
        QVERIFY2(prompt.contains(line), qPrintable(prompt));
        // The default button's caption is compared with the caption a fresh box gives its Cancel
        // button, so Cancel must be the default in any language.
        QCOMPARE(defaultButton, QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel)
                                    .button(QMessageBox::Cancel)->text());
        QCOMPARE(text.Text(), expected);
        // An undo step exists only after OK: Cancel writes nothing.
        QCOMPARE(text.CanUndo(), ok);
        QVERIFY(QTest::qWaitFor([&text] { return FrameFixture::HasFocus(text); }));
    }

    // ---- the G91 search of the absolute conversion

    void absoluteWithoutG91ConvertsNothing()
    {
        FrameFixture fixture;
        DocumentForm& window = fixture.Open("G90\r\nX10\r\nX10\r\n");
        platform::CodeMax& text = *window.Text1();
        // The user's last Find options do not hide a "G91" (nor find a "g91").
        text.SetFindMatchCase(false);
        text.SetFindWholeWord(true);
        platform::ScriptedAnswers answers;

        DoAbsolute();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("G91 was not found!"));
        QCOMPARE(text.Text(), QStringLiteral("G90\r\nX10\r\nX10\r\n"));
        QVERIFY(!text.CanUndo());
        QVERIFY(!text.FindMatchCase());
        QVERIFY(text.FindWholeWord());

        // g91 is not G91; "G91X" is.
        fixture.Open("g91\r\nX10\r\nX10\r\n");
        DoAbsolute();
        QCOMPARE(answers.msgBoxes().size(), 2);
        // With whole word on, "G91" followed directly by X is still found. X10 from X0 is
        // X10.0000, and the next X10 makes X20.0000.
        DocumentForm& found = fixture.Open("G91X0\r\nX10\r\nX10\r\n");
        found.Text1()->SetFindWholeWord(true);
        DoAbsolute();
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(found.Text1()->Text(), QStringLiteral("G91X0\r\nX10.0000\r\nX20.0000\r\n"));
    }

    // ---- Insert Block Numbers: the popup and the selection

    void numberingPopupStartAndStep_data()
    {
        QTest::addColumn<int>("numPopup");
        // staleCancel means a Cancel from some other dialog left DialogCancelled set.
        QTest::addColumn<bool>("staleCancel");  // a Cancel of another dialog left DialogCancelled set
        QTest::newRow("popup") << 1 << false;
        QTest::newRow("popup after a stale cancel") << 1 << true;
        QTest::newRow("no popup") << 0 << false;
    }
    void numberingPopupStartAndStep()
    {
        QFETCH(int, numPopup);
        QFETCH(bool, staleCancel);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open("G00\r\nG01\r\n");
        NumPopup = numPopup;
        // A DialogCancelled left over from before must not stop numbering when the popup's OK is
        // clicked.
        DialogCancelled = staleCancel;
        platform::ScriptedAnswers answers;
        // The scripted popup enters start 100 and step " 5 ", whose surrounding spaces must not
        // stop it being read as 5, then clicks cmdBut0.
        answers.scriptModal([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("txtStart"))->setText(QStringLiteral("100"));
            dialog.findChild<QLineEdit*>(QStringLiteral("txtIncrement"))->setText(QStringLiteral(" 5 "));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdBut0"))->click();
        });

        InsertBlockNumbersCommand();

        if (numPopup == 1) {
            QCOMPARE(answers.modals().size(), 1);
            QCOMPARE(answers.modals()[0].className, QStringLiteral("frmNumPopup"));
            // 100, then 100 + 5 = 105. With the whole text, the popup's values remain set
            // afterwards.
            QCOMPARE(window.Text1()->Text(), QStringLiteral("N100G00\r\nN105G01\r\n"));
            // The values stay in force for later runs.
            QCOMPARE(Startnumber, 100);
            QCOMPARE(Increment, 5);
        } else {
            QCOMPARE(answers.modals().size(), 0);
            QCOMPARE(window.Text1()->Text(), QStringLiteral("N010G00\r\nN020G01\r\n"));
        }
        // Cleared here because cleanup requires DialogCancelled to be false.
        DialogCancelled = false;
    }

    void numberingPopupCancelChangesNothing_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("whole text, Cancel") << false << false;
        QTest::newRow("whole text, close box") << false << true;
        QTest::newRow("selection, Cancel") << true << false;
    }
    void numberingPopupCancelChangesNothing()
    {
        QFETCH(bool, selection);
        QFETCH(bool, closeBox);
        FrameFixture fixture;
        DocumentForm& window = fixture.Open("G00\r\nG01\r\n");
        platform::CodeMax& text = *window.Text1();
        if (selection)
            text.SetSel({0, 0, 1, 1}, false);
        NumPopup = 1;
        platform::ScriptedAnswers answers;
        // Closing the dialog by its close box must act like cmdBut1. Either way, the 500 typed
        // into the start field is discarded.
        answers.scriptModal([closeBox](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("txtStart"))->setText(QStringLiteral("500"));
            if (closeBox)
                dialog.close();
            else
                dialog.findChild<QPushButton*>(QStringLiteral("cmdBut1"))->click();
        });

        InsertBlockNumbersCommand();

        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(text.Text(), QStringLiteral("G00\r\nG01\r\n"));
        QVERIFY(!text.CanUndo());
        // Both values remain 10 and 10: a cancelled popup changes no setting.
        QCOMPARE(Startnumber, 10);
        QCOMPARE(Increment, 10);
        QVERIFY(!FrameFixture::Modified(window));
    }

    void numberingSelectionRenumbersWholeLines_data()
    {
        QTest::addColumn<platform::CodeMaxRange>("selection");
        // From inside line 1 to inside line 3, made downward and upward.
        QTest::newRow("downward") << platform::CodeMaxRange{1, 3, 3, 2};
        QTest::newRow("upward") << platform::CodeMaxRange{3, 2, 1, 3};
    }
    void numberingSelectionRenumbersWholeLines()
    {
        QFETCH(platform::CodeMaxRange, selection);
        FrameFixture fixture;
        const QString before = QStringLiteral("%\r\nN5 G00 X0\r\n(CUT)\r\nG01 X1\r\nM30\r\n");
        DocumentForm& window = fixture.Open(before.toUtf8());
        platform::CodeMax& text = *window.Text1();
        text.SetSel(selection, false);
        NumPopup = 0;  // the popup asks whatever NumPopup says
        platform::ScriptedAnswers answers;
        // Start 7, step 3.
        answers.scriptModal([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("txtStart"))->setText(QStringLiteral("7"));
            dialog.findChild<QLineEdit*>(QStringLiteral("txtIncrement"))->setText(QStringLiteral("3"));
            dialog.findChild<QPushButton*>(QStringLiteral("cmdBut0"))->click();
        });
        WriteMoment moment;
        Watch(text, moment);

        InsertBlockNumbersCommand();

        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(text.Text(), QStringLiteral("%\r\nN007G00 X0\r\n(CUT)\r\nN010G01 X1\r\nM30\r\n"));
        QCOMPARE(moment.writes, 1);
        // A selection run shows the wait pointer but neither BulkEditRunning nor the frmMsg form,
        // unlike a whole-text run in the table.
        QVERIFY(moment.waitPointer);
        QVERIFY(!moment.bulkEdit);
        QVERIFY(!moment.working);
        // The popup's values served this run only.
        QCOMPARE(Startnumber, 10);
        QCOMPARE(Increment, 10);
        text.Undo();
        QCOMPARE(text.Text(), before);
        QVERIFY(!text.CanUndo());
    }
};

REGISTER_TEST(TestNcCommandFrame);

#include "NcCommandFrameTests.moc"
