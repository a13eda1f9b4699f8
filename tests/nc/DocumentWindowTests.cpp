/*
 * Checks the document window's NC and Utilities menus and the window's own handling around the NC
 * text commands. Each test opens a notepad document through FrameFixture, records message boxes
 * and modal dialogs with ScriptedAnswers, and triggers a menu action or command. It then compares
 * the text, the undo state, the modified mark, the window's tracked CurrentRange and the recorded
 * messages. The shared cleanup fails any test that leaves a program-wide flag, the wait cursor or
 * the frmMsg form behind.
 */
#include "document/frmNotePad.h"
#include "nc/FrameFixture.h"
#include "nc/NcCommandFrame.h"
#include "platform/codemax/CodeMaxCommands.h"
#include "platform/forms/ScriptedAnswers.h"
#include "shell/MEditCommands.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <climits>
#include "support/TestRegistry.h"

namespace {

}  // namespace

// The commands in the editor's own document window, with its change, selection and not-found
// handling.
class TestFrameInDocumentWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs cleanup after every test function, so a command that leaves BulkEditRunning,
    // SearchingG91, DialogCancelled, the wait cursor or a loaded frmMsg fails the test that ran
    // it, not a later one.
    void cleanup()
    {
        QVERIFY(!BulkEditRunning);
        QVERIFY(!SearchingG91);
        QVERIFY(!DialogCancelled);
        QVERIFY(!platform::IsWaitCursor());
        QVERIFY(frmMsg::Loaded() == nullptr);
    }

    // Pins the order, object names and captions of both menus; in the NC menu a separator is
    // written as "-" so its position is checked too.
    void ncMenusAsListed()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01\r\n"));
        QStringList nc;
        for (const QAction* item : window.mnuNC->actions())
            nc.append(item->isSeparator() ? QStringLiteral("-") : item->objectName() + ": " + item->text());
        QCOMPARE(nc, (QStringList{"mnuInsertNumbers: &Insert Block Numbers",
                                  "mnuRemoveBlockNumbers: &Remove Block Numbers",
                                  "RemoveZeros: Remove Leading Number &Zeros", "-", "mnuSpaceInsert: Insert &Spaces",
                                  "mnuSpaceRemove: Remove Spaces", "mnuRemoveBlankLines: Remove &Blank Lines",
                                  "mnuAddMachine: &Add/Delete Machine"}));
        // Add/Delete Machine does nothing.
        platform::ScriptedAnswers answers;
        window.mnuNC->findChild<QAction*>(QStringLiteral("mnuAddMachine"))->trigger();
        QCOMPARE(window.Text1()->Text(), QStringLiteral("G01\r\n"));
        // No undo step, no message box and no modal: triggering this item leaves the document
        // exactly as it was.
        QVERIFY(!window.Text1()->CanUndo());
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(answers.modals().size(), 0);
        // No separator mapping here, so an item with empty text such as mnuUBar1 still shows up as
        // its object name followed by an empty caption.
        QStringList utilities;
        for (const QAction* item : window.mnuUtilities->actions())
            utilities.append(item->objectName() + ": " + item->text());
        QCOMPARE(utilities, (QStringList{"mnuG90: &Absolute G90", "mnuG91: &Incremental G91",
                                         "mnuClipboard: &Clipboard Extender",
                                         "mnuSwitch: &Switch XYZ...", "mnuChangeMain: Change &Value...",
                                         "mnuShiftAddress: Shift &Address", "mnuSyntax: Syntax &Checker",
                                         "mnuUBar1: ", "mnuLineHighlight: &Highlight Line"}));
        // Indices 8, 9, 11 and 12 are the popup entries that the "popup:" rows of
        // ncMenuItemsRunTheirCommands_data trigger by name.
        for (int i : {8, 9, 11, 12})
            QVERIFY(window.mnuPEdit[static_cast<std::size_t>(i)]->isVisible());
    }

    // Each row holds an action's object name, the file bytes and the text expected after one
    // trigger. For "insert numbers", the start is 10 and the step is 10, written with three
    // digits. The existing N5 and N005 are replaced, and the blank line gets no number, giving
    // N010, N020, N030.
    void ncMenuItemsRunTheirCommands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const QByteArray program = "G91\r\nN5 G01 X1  Y1\r\n\r\nN005 X2\r\n";
        QTest::newRow("insert numbers") << "mnuInsertNumbers" << program
                                        << "N010G91\r\nN020G01 X1  Y1\r\n\r\nN030X2\r\n";
        QTest::newRow("remove numbers") << "mnuRemoveBlockNumbers" << program << "G91\r\nG01 X1  Y1\r\n\r\nX2\r\n";
        // Only the zeros after N go: N005 becomes N5, and N5 is left as it is.
        QTest::newRow("zeros") << "RemoveZeros" << program << "G91\r\nN5 G01 X1  Y1\r\n\r\nN5 X2\r\n";
        QTest::newRow("insert spaces") << "mnuSpaceInsert" << program << "G91\r\nN5 G01 X1 Y1\r\n\r\nN005 X2\r\n";
        QTest::newRow("remove spaces") << "mnuSpaceRemove" << program << "G91\r\nN5G01X1Y1\r\n\r\nN005X2\r\n";
        QTest::newRow("blank lines") << "mnuRemoveBlankLines" << program << "G91\r\nN5 G01 X1  Y1\r\nN005 X2\r\n";
        // Under G91 the values are moves already: a program that starts absolute is converted.
        QTest::newRow("incremental") << "mnuG91" << QByteArray("G90\r\nN5 G01 X1  Y1\r\n\r\nN005 X2\r\n")
                                     << "G90\r\nN5 G01 X1  Y1\r\n\r\nN005 X1.0000\r\n";
        // The program already starts in G91, so the second move adds up: X1 then X2 gives the
        // position X3.0000.
        QTest::newRow("absolute") << "mnuG90" << program << "G91\r\nN5 G01 X1  Y1\r\n\r\nN005 X3.0000\r\n";
        QTest::newRow("popup: insert numbers") << "mnuPEdit8" << program
                                               << "N010G91\r\nN020G01 X1  Y1\r\n\r\nN030X2\r\n";
        QTest::newRow("popup: remove numbers") << "mnuPEdit9" << program << "G91\r\nG01 X1  Y1\r\n\r\nX2\r\n";
        QTest::newRow("popup: remove spaces") << "mnuPEdit11" << program << "G91\r\nN5G01X1Y1\r\n\r\nN005X2\r\n";
        QTest::newRow("popup: insert spaces") << "mnuPEdit12" << program
                                              << "G91\r\nN5 G01 X1 Y1\r\n\r\nN005 X2\r\n";
    }
    // Triggers the action found by name and checks the written text and the modified mark. A
    // single EditUndo then restores the exact file bytes, which shows the command was one undo
    // step.
    void ncMenuItemsRunTheirCommands()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::ScriptedAnswers answers;
        QAction* action = window.findChild<QAction*>(item);
        QVERIFY(action != nullptr);

        action->trigger();

        QCOMPARE(window.Text1()->Text(), expected);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QVERIFY(FrameFixture::Modified(window));
        EditUndo();
        QCOMPARE(window.Text1()->Text().toUtf8(), file);
    }

    // Numbering the whole text must be one undo step, and the window must not track the selection
    // while the text is being replaced.
    void insertBlockNumbersIsOneUndoStep()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("%\r\nG00 X0\r\nN5 G01 X1\r\nM30"));
        platform::CodeMax& text = *window.Text1();
        text.SetSel({2, 3, 2, 3}, false);
        QApplication::processEvents();
        platform::ScriptedAnswers answers;
        // The document window ignores selection changes while the whole text is rewritten.
        platform::CodeMaxRange rangeAtWrite;
        // The lambda samples CurrentRange at the moment the text is written. If that equals the
        // selection from before the command, the window ignored the intermediate selection
        // changes.
        connect(&text, &platform::CodeMax::ContentChange, this,
                [&](platform::CodeMax*) { rangeAtWrite = window.CurrentRange; });

        window.mnuInsertNumbers->trigger();

        // The "%" line gets no number, so numbering starts at the first line after it.
        QCOMPARE(text.Text(), QStringLiteral("%\r\nN010G00 X0\r\nN020G01 X1\r\nN030M30"));
        QCOMPARE(rangeAtWrite, (platform::CodeMaxRange{2, 3, 2, 3}));
        // Then it follows the selection again: the caret is on the first line.
        QCOMPARE(window.CurrentRange, (platform::CodeMaxRange{0, 0, 0, 0}));
        QVERIFY(TextChanged);
        QVERIFY(FrameFixture::Modified(window));
        QVERIFY(FrameFixture::HasFocus(text));
        // One undo brings back the original, and CanUndo is then false, so the whole rewrite was a
        // single step.
        EditUndo();
        QCOMPARE(text.Text(), QStringLiteral("%\r\nG00 X0\r\nN5 G01 X1\r\nM30"));
        QVERIFY(!text.CanUndo());
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // After a failed numbering the window follows the selection again.
    void failedNumberingLeavesSelectionHandlingOn()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01\r\nG02\r\nG03\r\n"));
        platform::CodeMax& text = *window.Text1();
        // With a start of INT_MIN and a step of -1, numbering cannot proceed, so the command fails
        // with one critical message. Then it must still turn the selection handling back on.
        Startnumber = INT_MIN;
        Increment = -1;
        platform::ScriptedAnswers answers;

        InsertBlockNumbersCommand();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        // The mask keeps only the bits compared with vbCritical, so other style flags on the box
        // don't affect the check.
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, platform::vbCritical);
        QVERIFY(!TextChanged);
        // A new selection reaching CurrentRange after the failure shows that the window follows
        // selection changes again.
        text.SetSel({1, 1, 2, 2}, false);
        QApplication::processEvents();
        QCOMPARE(window.CurrentRange, (platform::CodeMaxRange{1, 1, 2, 2}));
        QCOMPARE(text.Text(), QStringLiteral("G01\r\nG02\r\nG03\r\n"));
    }

    // The G91 search reports through the window's not-found handling, once.
    void absoluteWithoutG91ReportsOnce()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G90\r\nX10\r\nX20\r\n"));
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;

        // The file has G90 but no G91, so the absolute conversion's search fails and produces
        // exactly one exclamation box, with nothing written.
        window.mnuG90->trigger();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("G91 was not found!"));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbExclamation);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
        QCOMPARE(text.Text(), QStringLiteral("G90\r\nX10\r\nX20\r\n"));
        QVERIFY(!text.CanUndo());
        // A later failed search says the usual thing.
        text.SetFindText(QStringLiteral("Q99"));
        text.ExecuteCmd(platform::CodeMaxCmd::FindMarkAll);
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[1].prompt, QStringLiteral("Data was not found!"));
    }

    void insertSpacesProgramErrorLeavesDocumentUnmodified()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01X1\r\n#1=5\r\n"));
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;

        window.mnuSpaceInsert->trigger();

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Program error at line #  2"));
        QCOMPARE(text.Text(), QStringLiteral("G01X1\r\n#1=5\r\n"));
        QVERIFY(!text.CanUndo());
        QVERIFY(!text.CanRedo());
        QVERIFY(!TextChanged);
        QVERIFY(!FrameFixture::Modified(window));
    }
};

REGISTER_TEST(TestFrameInDocumentWindow);

#include "DocumentWindowTests.moc"
