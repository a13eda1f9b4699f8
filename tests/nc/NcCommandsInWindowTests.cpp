/*
 * Drives the NC editing commands through a document window's menu actions, then checks the
 * editor's bytes, the dialogs and message boxes shown, the caret, the modified flag and the undo
 * history. Each test opens a program through FrameFixture, sets a selection and queues answers on
 * a ScriptedAnswers object. It then triggers a QAction, and any queued input box answer or modal
 * script is consumed when the command asks for it. Data-driven tests pair a _data table with a
 * body that reads each row by QFETCH. cleanup runs after every test and data row, checking that no
 * shared flag, wait cursor or working form is left behind. Most bodies end with
 * ExpectEditorTakesShortcuts, which proves that the focus went back to the editor.
 */
#include "document/frmNotePad.h"
#include "nc/FrameFixture.h"
#include "nc/NcCommandFrame.h"
#include "nc/frmChangeValue.h"
#include "nc/frmShiftAddress.h"
#include "nc/frmSwitchXYZ.h"
#include "platform/forms/ScriptedAnswers.h"
#include "shell/MEditCommands.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

#include "support/TestRegistry.h"
#include "support/CodeMaxRangeType.h"

namespace {

// Compares the editor as raw bytes rather than as text, so line break kinds (CR LF, LF, CR alone)
// and the file's encoding are checked exactly.
QByteArray Bytes(platform::CodeMax& text)
{
    return QByteArray::fromStdString(text.DocumentBytes());
}

// An empty range whose start equals its end stands for a bare caret; tests compare GetSel against
// it when no selection should remain.
platform::CodeMaxRange Caret(int line, int column)
{
    return platform::CodeMaxRange{line, column, line, column};
}

// After a command the editor has the focus and takes the shortcuts again: Ctrl+S reaches Save.
void ExpectEditorTakesShortcuts(frmNotePad& window)
{
    platform::CodeMax& text = *window.Text1();
    // Checked through the fixture first and then directly, because the focus widget may be a child
    // of the editor rather than the editor itself.
    QVERIFY(FrameFixture::HasFocus(text));
    QWidget* focus = QApplication::focusWidget();
    // Either the editor or any descendant of it passes, so focus on an inner viewport still
    // counts.
    QVERIFY(focus != nullptr && (focus == &text || text.isAncestorOf(focus)));
    platform::ScriptedAnswers answers;  // the Save As dialog of an untitled document is cancelled
    // Counts triggers of Save so the shortcut is proven to reach the menu action, not just to be
    // swallowed by the editor.
    QSignalSpy save(window.mnuFSave, &QAction::triggered);
    // Sent to the widget that really holds the focus, so the shortcut is routed as a real key
    // press would be.
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    // Exactly one trigger: zero means the editor or a leftover dialog kept the shortcut, and two
    // would mean it fired twice.
    QCOMPARE(save.count(), 1);
}

// A scripted dialog is put on the screen and takes the focus, as the real one does, before the
// script presses its buttons.
void ShowAsModal(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // Waits until the window system activates the dialog; a failure here returns from this helper
    // only, though Qt still marks the test as failed.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

}  // namespace


// The block marks, time stamp, axis switch, Change Value, Shift Address and the syntax check, run
// from the document window's menus.
class TestNcCommandsInWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Every command must leave these shared globals cleared, so one test's leftover state
        // cannot change the next test's outcome.
        QVERIFY(!BulkEditRunning);
        QVERIFY(!DialogCancelled);
        QVERIFY(!platform::IsWaitCursor());
        // No working or progress form may still be loaded once a command has returned.
        QVERIFY(frmMsg::Loaded() == nullptr);
        // The shift globals are reset so each test starts from zero, whatever a Shift Address test
        // left in them.
        XShiftValue = YShiftValue = ZShiftValue = 0;
    }

    // Pins the names, captions and order of the NC items in three menus, from a given item to the
    // end of each menu.
    void menusAsListed()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01\r\n"));
        // Collects "objectName: text" for each non-separator item from the one named by from
        // onward; an empty from lists the whole menu.
        const auto items = [](const QMenu* menu, const QString& from) {
            QStringList listed;
            bool on = from.isEmpty();
            for (const QAction* item : menu->actions()) {
                // Once on is set it stays set, so every item after the first match is listed, and
                // an item added at the end would make the comparison fail.
                on = on || item->objectName() == from;
                if (on && !item->isSeparator())
                    listed.append(item->objectName() + ": " + item->text());
            }
            return listed;
        };
        // For the Insert menu, listing starts at mnuBlockSkips and must give exactly these four
        // items in this order.
        QCOMPARE(items(window.mnuInsert, QStringLiteral("mnuBlockSkips")),
                 (QStringList{"mnuBlockSkips: &Block Skips", "mnuComment: Co&mments", "mnuEndOFBlocks: &End of Blocks",
                              "mnuTime: &Time/Date"}));
        QCOMPARE(items(window.mnuEdit, QStringLiteral("mnuDelBlockSkips")),
                 (QStringList{"mnuDelBlockSkips: Remove &Block Skips", "mnuDelComments: Remove Co&mments",
                              "mnuDelEndBlocks: Remove End &Of Blocks"}));
        QCOMPARE(items(window.mnuUtilities, QStringLiteral("mnuSwitch")),
                 (QStringList{"mnuSwitch: &Switch XYZ...", "mnuChangeMain: Change &Value...",
                              "mnuShiftAddress: Shift &Address", "mnuSyntax: Syntax &Checker",
                              "mnuLineHighlight: &Highlight Line"}));
    }

    // ------------------------------------------------------------ block marks

    void markingCommands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<platform::CodeMaxRange>("selection");
        QTest::addColumn<QString>("answer");  // the end-of-block text typed
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("caretLine");  // -1: not checked
        const QByteArray program = "L0\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7";
        QTest::newRow("skips, no selection, caret mid-line")
            << "mnuBlockSkips" << QByteArray("G01 X1\r\nG02\r\n") << Caret(1, 2) << QString()
            << QByteArray("/G01 X1\r\n/G02\r\n") << 0;
        QTest::newRow("skips, selection inside one line")
            << "mnuBlockSkips" << QByteArray("A\r\nBCD\r\nE") << platform::CodeMaxRange{1, 1, 1, 2} << QString()
            << QByteArray("A\r\n/BCD\r\nE") << 0;
        QTest::newRow("skips, start of line 3 to start of line 6")
            << "mnuBlockSkips" << program << platform::CodeMaxRange{3, 0, 6, 0} << QString()
            << QByteArray("L0\r\nL1\r\nL2\r\n/L3\r\n/L4\r\n/L5\r\n/L6\r\nL7") << 0;
        // A backward selection, from (7,1) back to (6,1), marks the same lines as a forward one: 6
        // and 7.
        QTest::newRow("skips, backward selection to the last line")
            << "mnuBlockSkips" << program << platform::CodeMaxRange{7, 1, 6, 1} << QString()
            << QByteArray("L0\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\n/L6\r\n/L7") << 0;
        // Each line keeps its own break kind; the empty line between breaks is marked, and so is
        // the final line that has no break.
        QTest::newRow("skips, LF lines keep their breaks")
            << "mnuBlockSkips" << QByteArray("A\nB\r\n\nC") << Caret(0, 0) << QString()
            << QByteArray("/A\n/B\r\n/\n/C") << 0;
        QTest::newRow("skips, one line of a program broken by CR alone")
            << "mnuBlockSkips" << QByteArray("A\rB\rC") << platform::CodeMaxRange{1, 0, 1, 1} << QString()
            << QByteArray("A\r/B\rC") << 0;
        // Comments wrap each whole line in parentheses, even around existing ones, and add no
        // break after the last line; caretLine -1 leaves the caret unchecked.
        QTest::newRow("comments, no final break added")
            << "mnuComment" << QByteArray("G01 (X)\r\nM30") << Caret(0, 0) << QString()
            << QByteArray("(G01 (X))\r\n(M30)") << -1;
        QTest::newRow("comments, empty line in the selection")
            << "mnuComment" << QByteArray("A\r\n\r\nB\r\n") << platform::CodeMaxRange{0, 1, 1, 0} << QString()
            << QByteArray("(A)\r\n()\r\nB\r\n") << -1;
        // The answer " ; " is trimmed to ";" and appended after the line's own trailing blanks,
        // which are kept.
        QTest::newRow("end of blocks, blanks around the answer go")
            << "mnuEndOFBlocks" << QByteArray("G01  \r\nX1\r\n") << Caret(1, 1) << " ; "
            << QByteArray("G01  ;\r\nX1;\r\n") << 0;
        // A text of several characters is appended whole to every line, including the last line
        // with no break.
        QTest::newRow("end of blocks, several characters")
            << "mnuEndOFBlocks" << QByteArray("G01\r\nX1") << Caret(0, 0) << "EOB" << QByteArray("G01EOB\r\nX1EOB") << 0;
        // In a program read as UTF-8, appended text outside Latin-1 is written as UTF-8 bytes.
        QTest::newRow("end of blocks, text outside Latin-1 in a UTF-8 program")
            << "mnuEndOFBlocks" << QByteArray("\xc3\xa9\r\nX1") << Caret(0, 0) << QString::fromUtf8("\xe2\x82\xac")
            << QByteArray("\xc3\xa9\xe2\x82\xac\r\nX1\xe2\x82\xac") << 0;
    }
    void markingCommands()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, file);
        QFETCH(platform::CodeMaxRange, selection);
        QFETCH(QString, answer);
        QFETCH(QByteArray, expected);
        QFETCH(int, caretLine);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        text.SetSel(selection, false);
        // Lets the events queued by the selection change run before the command reads the
        // selection.
        QApplication::processEvents();
        platform::ScriptedAnswers answers;
        // Only end-of-block rows script an answer; for the other commands any input box would be
        // unscripted, and the unscripted count checked below must be zero.
        if (!answer.isEmpty())
            answers.answerInputBox(answer);

        // The action is found by object name, so one body serves every menu item in the table.
        window.findChild<QAction*>(item)->trigger();

        QCOMPARE(Bytes(text), expected);
        if (caretLine >= 0)
            QCOMPARE(text.GetSel(false), Caret(caretLine, 0));
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(answers.unscriptedCount(), 0);
        if (!answer.isEmpty()) {
            // The prompt, title and empty default are pinned for the end-of-block input box.
            QCOMPARE(answers.inputBoxes()[0].prompt, QStringLiteral("Enter End of Block Character"));
            QCOMPARE(answers.inputBoxes()[0].title, QStringLiteral("Talvex Editor"));
            QVERIFY(answers.inputBoxes()[0].defaultText.isEmpty());
            ExpectEditorTakesShortcuts(window);
        }
        // A single EditUndo must restore the original bytes and leave nothing more to undo, so
        // each command is exactly one undo step.
        QVERIFY(FrameFixture::Modified(window));
        EditUndo();
        QCOMPARE(Bytes(text), file);
        QVERIFY(!text.CanUndo());
    }

    void endOfBlocksCancelledChangesNothing()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01\r\nX1\r\n"));
        platform::CodeMax& text = *window.Text1();
        text.SetSel(Caret(1, 1), false);
        platform::ScriptedAnswers answers;
        // Answers are used in order: the first trigger meets a cancelled box, the second a box
        // answered with blanks only.
        answers.cancelInputBox();
        answers.answerInputBox(QStringLiteral("   "));

        window.mnuEndOFBlocks->trigger();
        window.mnuEndOFBlocks->trigger();  // blanks alone are no answer either

        QCOMPARE(Bytes(text), QByteArray("G01\r\nX1\r\n"));
        QVERIFY(!text.CanUndo());
        QVERIFY(!FrameFixture::Modified(window));
        // The caret is expected at (0,0) afterwards, although it started at (1,1) and no text
        // changed.
        QCOMPARE(text.GetSel(false), Caret(0, 0));
        ExpectEditorTakesShortcuts(window);
    }

    void endOfBlocksALatin1ProgramCannotHoldIsRefused()
    {
        FrameFixture fixture(MakeNotePad);
        // The byte that is not valid UTF-8 makes the program be read as Latin-1.
        frmNotePad& window = NotePad(fixture.Open("G01 \xe9\r\nX1\r\n"));  // not UTF-8: read as Latin-1
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;
        // An answer with a character outside Latin-1 cannot be stored in this program.
        answers.answerInputBox(QString::fromUtf8("\xe2\x82\xac"));

        window.mnuEndOFBlocks->trigger();

        // The refusal is one critical message box, with no edit and no undo step left behind.
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
        QCOMPARE(Bytes(text), QByteArray("G01 \xe9\r\nX1\r\n"));
        QVERIFY(!text.CanUndo());
        ExpectEditorTakesShortcuts(window);
    }

    void timeDateStamp()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01 ABC X1"));
        platform::CodeMax& text = *window.Text1();
        // Returns the stamps for the time just before the trigger and for the time just after it,
        // so a minute that rolls over during the command still passes.
        const auto stamps = [](const QDateTime& before) {
            return QStringList{TimeDateStamp(before, QLocale::system()),
                               TimeDateStamp(QDateTime::currentDateTime(), QLocale::system())};
        };

        // A selection is replaced by the stamp.
        text.SetSel({0, 4, 0, 7}, false);
        QDateTime before = QDateTime::currentDateTime();
        window.mnuTime->trigger();
        QString line = text.GetLine(0);
        // Drops "G01 " (4 characters) at the front and " X1" (3) at the end, so the 7 removed
        // leave the stamp with its parentheses.
        QString stamp = line.mid(4, line.size() - 7);
        QVERIFY2(stamps(before).contains(stamp), qPrintable(line));
        QVERIFY(line.startsWith(QLatin1String("G01 (")) && line.endsWith(QLatin1String(") X1")));

        // Without one, it goes in at the caret.
        text.SetSel(Caret(0, 0), false);
        before = QDateTime::currentDateTime();
        window.mnuTime->trigger();
        line = text.GetLine(0);
        // Takes as many characters as the first stamp had and expects one of the two possible
        // stamps there.
        QVERIFY2(stamps(before).contains(line.left(stamp.size())), qPrintable(line));
        QVERIFY(line.mid(stamp.size()).startsWith(QLatin1String("G01 (")));
    }

    void timeDateStampUsesShortFormsWithoutTimeZone()
    {
        const QDateTime when(QDate(2026, 3, 9), QTime(14, 5, 7));
        // For a German locale at 14:05:07 the stamp is short time then short date: hours and
        // minutes, a two-digit year and no seconds.
        QCOMPARE(TimeDateStamp(when, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("(14:05 09.03.26)"));
        // Each locale must give Qt's short time and short date joined by one space in parentheses.
        for (const QLocale& locale : {QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
            const QString stamp = TimeDateStamp(when, locale);
            QVERIFY2(!stamp.contains(QLatin1String("UTC")) && !stamp.contains(QLatin1String("GMT")) &&
                         !stamp.contains(QLatin1String("CET")),
                     qPrintable(stamp));
            QString expected = QStringLiteral("(") + locale.toString(QTime(14, 5, 7), QLocale::ShortFormat) +
                               QStringLiteral(" ") + locale.toString(QDate(2026, 3, 9), QLocale::ShortFormat) +
                               QStringLiteral(")");
            // The narrow and ordinary no-break spaces that some locales put in short formats are
            // expected as plain spaces in the stamp.
            expected.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
            QCOMPARE(stamp, expected);
            // The only whitespace character allowed in a stamp is the plain space.
            for (const QChar c : stamp)
                QVERIFY(!c.isSpace() || c == QLatin1Char(' '));
        }
    }

    // ------------------------------------------------------------ removals

    void removals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("expected");
        // Every slash is removed, including those inside the comment and in the expression, so
        // "(1/2)" becomes "(12)" and "#2/2" becomes "#22".
        QTest::newRow("block skips, everywhere") << "mnuDelBlockSkips" << QByteArray("G01 (12) #1=#22 $\r\nX1;$\r\n");
        // Only the parentheses go; the text inside them stays, so "(1/2)" becomes "1/2".
        QTest::newRow("comment brackets") << "mnuDelComments" << QByteArray("//G01 1/2 #1=#2/2 $\r\n/X1;$\r\n");
        // Only the dollar signs are removed; the semicolon after X1 stays.
        QTest::newRow("end of blocks: the dollar only") << "mnuDelEndBlocks"
                                                        << QByteArray("//G01 (1/2) #1=#2/2 \r\n/X1;\r\n");
    }
    void removals()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, expected);
        const QByteArray file = "//G01 (1/2) #1=#2/2 $\r\n/X1;$\r\n";
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        text.SetSel(Caret(1, 2), false);
        platform::ScriptedAnswers answers;

        window.findChild<QAction*>(item)->trigger();

        QCOMPARE(Bytes(text), expected);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QVERIFY(FrameFixture::Modified(window));
        // The caret stays where it was, as far as the line still reaches.
        QCOMPARE(text.GetSel(false).endLine, 1);
        EditUndo();
        QCOMPARE(Bytes(text), file);
        QVERIFY(!text.CanUndo());
    }

    void removalWithNothingToRemoveMakesNoEdit()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("G01 X1\r\n"));
        platform::CodeMax& text = *window.Text1();
        // The program has no slash, parenthesis or dollar, so each of the three removals finds
        // nothing.
        for (QAction* item : {window.mnuDelBlockSkips, window.mnuDelComments, window.mnuDelEndBlocks})
            item->trigger();
        // A removal with no match must leave no undo step and must not mark the window modified.
        QVERIFY(!text.CanUndo());
        QVERIFY(!FrameFixture::Modified(window));
    }

    // ------------------------------------------------------------ axis switch

    void switchAxes_data()
    {
        QTest::addColumn<QList<int>>("clicks");  // option clicks: axis * 3 + index
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        const QByteArray program = "G01 X1 Y2 Z3 (WHAT?)\r\nx1\r\n";
        // Click 1 is optX[1] and click 3 is optY[0]: X words become Y and Y words become X.
        QTest::newRow("X and Y") << QList<int>{1, 3} << QByteArray("G01 Y1 X2 Z3 (WHAT?)\r\nx1\r\n") << QString();
        QTest::newRow("X and Z") << QList<int>{2, 6} << QByteArray("G01 Z1 Y2 X3 (WHAT?)\r\nx1\r\n") << QString();
        QTest::newRow("Y and Z") << QList<int>{5, 7} << QByteArray("G01 X1 Z2 Y3 (WHAT?)\r\nx1\r\n") << QString();
        // Clicks 1, 5 and 6 map X to Y, Y to Z and Z to X.
        QTest::newRow("rotation") << QList<int>{1, 5, 6} << QByteArray("G01 Y1 Z2 X3 (WHAT?)\r\nx1\r\n")
                                  << QString();
        // Clicks 3 and 6 send Y and Z to X while X stays X, so all three share one axis and the
        // switch is refused.
        QTest::newRow("all to X") << QList<int>{3, 6} << program << "Must have different axis";
        // X goes to Y, but Y and Z both go to X, so two axes collide and the switch is refused.
        QTest::newRow("two to X") << QList<int>{1, 3, 6} << program << "Must have different axis";
        // Click 0 keeps X on X; the mapping stays the identity, so nothing changes and no message
        // is shown.
        QTest::newRow("unchanged after a click") << QList<int>{0} << program << QString();
    }
    void switchAxes()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        const QByteArray file = "G01 X1 Y2 Z3 (WHAT?)\r\nx1\r\n";
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        text.SetSel(Caret(1, 1), false);
        platform::ScriptedAnswers answers;
        // The OK button must be disabled when the dialog first appears, before any option is
        // clicked.
        bool okWasDisabled = false;
        // The queued script runs when the command shows its modal dialog.
        answers.scriptModal([&](QDialog& dialog) {
            auto& form = static_cast<frmSwitchXYZ&>(dialog);
            ShowAsModal(form);
            okWasDisabled = !form.cmdSwitch[0]->isEnabled();
            // Pointers to the three option arrays, indexed by axis, so a click number splits into
            // axis click/3 and option click%3.
            const std::array<std::array<QRadioButton*, 3>*, 3> options{&form.optX, &form.optY, &form.optZ};
            for (int click : clicks)
                (*options[static_cast<std::size_t>(click / 3)])[static_cast<std::size_t>(click % 3)]->click();
            // OK is pressed in every row, so refused rows also go through OK.
            form.cmdSwitch[0]->click();
        });

        window.mnuSwitch->trigger();

        QVERIFY(okWasDisabled);
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Switch"));
        QCOMPARE(Bytes(text), expected);
        if (message.isEmpty()) {
            QCOMPARE(answers.msgBoxes().size(), 0);
        } else {
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt, message);
            QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
            QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
            if (message.startsWith(QStringLiteral("Shift Address cannot change line "))) {
                const int line = QRegularExpression(QStringLiteral("line (\\d+),")).match(message).captured(1).toInt();
                QCOMPARE(text.GetSel(false).endLine, line - 1);
                QVERIFY(QTest::qWaitFor([&text] { return text.hasFocus(); }));
            }
        }
        // When the text changed, the caret must be back at (1,1), and one undo must restore the
        // file.
        if (expected != file) {
            QCOMPARE(text.GetSel(false), Caret(1, 1));
            EditUndo();
            QCOMPARE(Bytes(text), file);
        }
        QVERIFY(!text.CanUndo());
        ExpectEditorTakesShortcuts(window);
    }

    void switchCancelledOrClosedChangesNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void switchCancelledOrClosedChangesNothing()
    {
        QFETCH(bool, closeBox);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("X1 Y2\r\n"));
        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            auto& form = static_cast<frmSwitchXYZ&>(dialog);
            ShowAsModal(form);
            // These clicks make a valid swap, so the text would change if the dialog were
            // accepted.
            form.optX[1]->click();
            form.optY[0]->click();
            if (closeBox)
                form.close();
            else
                form.cmdSwitch[1]->click();
        });

        window.mnuSwitch->trigger();

        QCOMPARE(Bytes(*window.Text1()), QByteArray("X1 Y2\r\n"));
        QVERIFY(!window.Text1()->CanUndo());
        QCOMPARE(answers.msgBoxes().size(), 0);
        QVERIFY(!DialogCancelled);  // read and cleared
        ExpectEditorTakesShortcuts(window);
    }

    void switchOptionClickWritesTheWindowAtOnce()
    {
        // The dialog writes the axis choices through pointers to these caller-owned values.
        qint16 x = 0;
        qint16 y = 1;
        qint16 z = 2;
        frmSwitchXYZ form(SwitchValues{&x, &y, &z});
        QCOMPARE(form.windowTitle(), QStringLiteral("Switch"));
        QCOMPARE(form.fraAxis[1]->title(), QStringLiteral("Y="));
        // The initial checks follow the values 0, 1 and 2: optX[0], optY[1] and optZ[2].
        QVERIFY(form.optX[0]->isChecked() && form.optY[1]->isChecked() && form.optZ[2]->isChecked());
        // A click writes its value at once, before OK.
        form.optZ[0]->click();
        QCOMPARE(z, qint16(0));  // before OK
        QVERIFY(form.cmdSwitch[0]->isEnabled());
        form.optX[2]->setChecked(true);  // not clicked: only OK reads it
        QCOMPARE(x, qint16(0));
        form.cmdSwitch[0]->click();
        // OK reads every checked option, so x becomes 2 from the setChecked call, while y and z
        // keep their values.
        QCOMPARE(x, qint16(2));
        QCOMPARE(y, qint16(1));
        QCOMPARE(z, qint16(0));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!DialogCancelled);
    }

    // ------------------------------------------------------------ change value

    void changeValue_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray program = "X1 X15 X1.5 x1\r\n";
        // X1 is replaced inside X15 and X1.5 as well, but lowercase x1 is not, so the match is
        // plain and case-sensitive.
        QTest::newRow("inside longer words, case matters") << "X1" << "X2" << true << QByteArray("X2 X25 X2.5 x1\r\n");
        // One left-to-right pass: each X becomes XX once, and the inserted X is not searched
        // again.
        QTest::newRow("no rescanning") << "X" << "XX" << true << QByteArray("XX1 XX15 XX1.5 x1\r\n");
        // An empty change text leaves the program as it was, even though OK is pressed.
        QTest::newRow("empty change") << "X1" << "" << true << program;
        QTest::newRow("Cancel") << "X1" << "X2" << false << program;
    }
    void changeValue()
    {
        QFETCH(QString, find);
        QFETCH(QString, change);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        const QByteArray file = "X1 X15 X1.5 x1\r\n";
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            auto& form = static_cast<frmChangeValue&>(dialog);
            ShowAsModal(form);
            // Both fields start empty each time the dialog is shown.
            QVERIFY(form.txtFind->text().isEmpty() && form.txtChange->text().isEmpty());
            QTest::keyClicks(form.txtFind, find);
            // OK stays disabled while only Find has text.
            QVERIFY(!form.cmdChange[0]->isEnabled());
            // Typed and taken back again, "Change to:" still enables OK.
            QTest::keyClicks(form.txtChange, QStringLiteral("Q"));
            QTest::keyClick(form.txtChange, Qt::Key_Backspace);
            QTest::keyClicks(form.txtChange, change);
            QVERIFY(form.cmdChange[0]->isEnabled());
            // Index 0 is OK and index 1 is Cancel.
            form.cmdChange[ok ? 0 : 1]->click();
        });

        window.mnuChangeMain->trigger();

        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Change Value"));
        QCOMPARE(answers.modals()[0].result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(Bytes(text), expected);
        QCOMPARE(answers.msgBoxes().size(), 0);
        if (expected != file) {
            EditUndo();
            QCOMPARE(Bytes(text), file);
        }
        QVERIFY(!text.CanUndo());
        ExpectEditorTakesShortcuts(window);
    }

    void changeValueALatin1ProgramCannotHoldIsRefused()
    {
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("X1 \xe9\r\n"));  // not UTF-8: read as Latin-1
        platform::ScriptedAnswers answers;

        // ChangeValue is called directly: a replacement outside Latin-1 is refused with one
        // critical message.
        ChangeValue(QStringLiteral("X1"), QString::fromUtf8("X\xe2\x82\xac"));  // not in Latin-1
        // A find text outside Latin-1 cannot occur in a Latin-1 program, so it finds nothing and
        // raises no further message.
        ChangeValue(QString::fromUtf8("\xe2\x82\xac"), QStringLiteral("X2"));   // cannot be in it either

        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
        QCOMPARE(Bytes(*window.Text1()), QByteArray("X1 \xe9\r\n"));
        QVERIFY(!window.Text1()->CanUndo());
        // A Latin-1 character is found and replaced, so a program read as Latin-1 still takes
        // changes it can hold.
        ChangeValue(QString::fromLatin1("\xe9"), QStringLiteral("X2"));  // a Latin-1 character is found
        QCOMPARE(Bytes(*window.Text1()), QByteArray("X1 X2\r\n"));
    }

    void changeValueEnterMovesOn()
    {
        FrameFixture fixture(MakeNotePad);
        frmChangeValue form(&fixture.Main());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.focusWidget(), form.txtFind);
        // Enter in Find only moves the focus to Change.
        QTest::keyClick(form.txtFind, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.txtChange);
        // Enter in an empty Change box keeps the focus there and does not close the dialog.
        QTest::keyClick(form.txtChange, Qt::Key_Return);  // empty: stays
        QCOMPARE(form.focusWidget(), form.txtChange);
        QVERIFY(form.isVisible());
        QTest::keyClicks(form.txtChange, QStringLiteral("X2"));
        // With text in Change, Enter moves the focus to OK without pressing it, so the dialog
        // stays open.
        QTest::keyClick(form.txtChange, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.cmdChange[0]);
        QVERIFY(form.isVisible());
    }

    // ------------------------------------------------------------ shift address

    void shiftAddress_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        // X10 plus 5 gives X15; Y is untouched, and the X with no number after "(MAX)" is left as
        // it is.
        QTest::newRow("X only") << QStringList{"5", "", ""} << QByteArray("X10 Y20\r\n(MAX) X\r\n")
                                << QByteArray("X15 Y20\r\n(MAX) X\r\n") << QString();
        // A box accepts a comma as decimal separator, and results are written without a leading
        // zero: 10-10 gives X0, 0+0.5 gives Y.5 and 0-0.25 gives Z-.25.
        QTest::newRow("three axes, comma separator") << QStringList{"-10", "0,5", "-0.25"}
                                                     << QByteArray("X10Y0Z0") << QByteArray("X0Y.5Z-.25") << QString();
        // Three empty boxes shift nothing and show no message.
        QTest::newRow("all empty") << QStringList{"", "", ""} << QByteArray("X10") << QByteArray("X10") << QString();
        // A box that is not a number gives this message and no edit.
        QTest::newRow("bad box") << QStringList{"5", "abc", "1"} << QByteArray("X10 Y1 Z1") << QByteArray("X10 Y1 Z1")
                                 << "An error as occured";
        // A refusal names the line, its block and the word, and puts the caret on that line.
        QTest::newRow("value it cannot read")
            << QStringList{"1", "", ""} << QByteArray("X1\r\nX1,5\r\n") << QByteArray("X1\r\nX1,5\r\n")
            << "Shift Address cannot change line 2, \"X1,5\": the value of X1,5 is not one decimal number. The "
               "program was left unchanged.";
        QTest::newRow("sign apart from its number")
            << QStringList{"1", "", ""} << QByteArray("L X+10 FMAX 5\r\nG1 X1\r\nG1 X- 1\r\n")
            << QByteArray("L X+10 FMAX 5\r\nG1 X1\r\nG1 X- 1\r\n")
            << "Shift Address cannot change line 3, \"G1 X- 1\": the value of X- 1 is not one decimal number. The "
               "program was left unchanged.";
        // An unknown G code before the coordinates refuses the whole shift.
        QTest::newRow("G code it does not know")
            << QStringList{"1", "", ""} << QByteArray("G0 X0\r\nG7.1 X10 C5\r\n")
            << QByteArray("G0 X0\r\nG7.1 X10 C5\r\n")
            << "Shift Address cannot change line 2, \"G7.1 X10 C5\": G7.1 is a G code it does not know, so what "
               "the block's coordinates mean is not known. The program was left unchanged.";
        // G76 with an R word and no earlier G17 or G18 is refused, here with only the Z box
        // filled.
        QTest::newRow("mill or lathe cycle")
            << QStringList{"", "", "1"} << QByteArray("G0 Z5\r\nG76 X1 Z-5 R2 Q1\r\n")
            << QByteArray("G0 Z5\r\nG76 X1 Z-5 R2 Q1\r\n")
            << "Shift Address cannot change line 2, \"G76 X1 Z-5 R2 Q1\": G76 may be a mill's drilling cycle with an "
               "R plane or a lathe's cycle, and no G17 or G18 before it says which. The program was left unchanged.";
    }
    void shiftAddress()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            auto& form = static_cast<frmShiftAddress&>(dialog);
            ShowAsModal(form);
            // The focus starts in the X value box, whose axis letter box holds "X".
            QCOMPARE(form.focusWidget(), form.txtVX);
            QCOMPARE(form.txtAX->text(), QStringLiteral("X"));
            QCOMPARE(form.txtVX->font().family(), QStringLiteral("Arial"));
            QTest::keyClicks(form.txtVX, boxes[0]);
            QTest::keyClicks(form.txtVY, boxes[1]);
            QTest::keyClicks(form.txtVZ, boxes[2]);
            // cmdBut[0] is OK.
            form.cmdBut[0]->click();
        });

        window.mnuShiftAddress->trigger();

        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].windowTitle, QStringLiteral("Shift Address"));
        QCOMPARE(Bytes(text), expected);
        if (message.isEmpty()) {
            QCOMPARE(answers.msgBoxes().size(), 0);
        } else {
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt, message);
            QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
            QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
            // A refusal that names a line must put the caret on it; message lines count from 1 and
            // editor lines from 0, hence the minus one.
            if (message.startsWith(QStringLiteral("Shift Address cannot change line "))) {
                const int line = QRegularExpression(QStringLiteral("line (\\d+),")).match(message).captured(1).toInt();
                QCOMPARE(text.GetSel(false).endLine, line - 1);
                // Waits because the focus may come back to the editor only after queued events
                // run.
                QVERIFY(QTest::qWaitFor([&text] { return text.hasFocus(); }));
            }
        }
        if (expected != file) {
            // An edit made by the shift must set the shared TextChanged flag.
            QVERIFY(TextChanged);
            EditUndo();
            QCOMPARE(Bytes(text), file);
        }
        QVERIFY(!text.CanUndo());
        ExpectEditorTakesShortcuts(window);
    }

    // A shift once accepted is never applied again by a later Cancel, close box or bad box.
    void shiftNeverRepeatsAnEarlierOne_data()
    {
        QTest::addColumn<int>("how");  // 0 Cancel, 1 close box, 2 bad box
        QTest::newRow("Cancel") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("bad box") << 2;
    }
    void shiftNeverRepeatsAnEarlierOne()
    {
        QFETCH(int, how);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open("X10\r\n"));
        platform::ScriptedAnswers answers;
        // The first showing accepts a shift of 5, changing X10 to X15.
        answers.scriptModal([](QDialog& dialog) {
            auto& form = static_cast<frmShiftAddress&>(dialog);
            QTest::keyClicks(form.txtVX, QStringLiteral("5"));
            form.cmdBut[0]->click();
        });
        // The second showing ends by Cancel, the close box or an unreadable box, depending on the
        // row.
        answers.scriptModal([how](QDialog& dialog) {
            auto& form = static_cast<frmShiftAddress&>(dialog);
            ShowAsModal(form);
            QVERIFY(form.txtVX->text().isEmpty());  // each showing starts empty
            if (how == 0) {
                form.cmdBut[1]->click();
            } else if (how == 1) {
                form.close();
            } else {
                QTest::keyClicks(form.txtVX, QStringLiteral("1.2.3"));
                form.cmdBut[0]->click();
            }
        });

        window.mnuShiftAddress->trigger();
        window.mnuShiftAddress->trigger();

        // X15 and not X20: the earlier shift of 5 is applied once only.
        QCOMPARE(Bytes(*window.Text1()), QByteArray("X15\r\n"));
        // Only the unreadable box raises a message; Cancel and the close box raise none.
        QCOMPARE(answers.msgBoxes().size(), how == 2 ? 1 : 0);
        ExpectEditorTakesShortcuts(window);
    }

    // ------------------------------------------------------------ Enter on a button

    // In every dialog of these commands, Enter on the button that has the focus presses it.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray file = "X1 Y2\r\n";
        QTest::newRow("Switch, OK") << "mnuSwitch" << "cmdSwitch0" << QByteArray("Y1 X2\r\n");
        QTest::newRow("Switch, Cancel") << "mnuSwitch" << "cmdSwitch1" << file;
        QTest::newRow("Change Value, OK") << "mnuChangeMain" << "cmdChange0" << QByteArray("X5 Y2\r\n");
        QTest::newRow("Change Value, Cancel") << "mnuChangeMain" << "cmdChange1" << file;
        QTest::newRow("Shift Address, OK") << "mnuShiftAddress" << "cmdBut0" << QByteArray("X6 Y2\r\n");
        QTest::newRow("Shift Address, Cancel") << "mnuShiftAddress" << "cmdBut1" << file;
        // Numbering with a start of 100 puts N100 before the first block.
        QTest::newRow("numbering, OK") << "mnuInsertNumbers" << "cmdBut0" << QByteArray("N100X1 Y2\r\n");
        QTest::newRow("numbering, Cancel") << "mnuInsertNumbers" << "cmdBut1" << file;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, command);
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        const QByteArray file = "X1 Y2\r\n";
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        NumPopup = 1;
        platform::ScriptedAnswers answers;
        bool focused = false;
        answers.scriptModal([&](QDialog& dialog) {
            ShowAsModal(dialog);
            // Selects all first, so typing replaces whatever text the box starts with.
            const auto type = [&dialog](const char* box, const char* text) {
                auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(box));
                edit->selectAll();
                QTest::keyClicks(edit, QLatin1String(text));
            };
            // Swaps X and Y, so accepting the switch gives "Y1 X2".
            if (auto* form = qobject_cast<frmSwitchXYZ*>(&dialog)) {
                form->optX[1]->click();
                form->optY[0]->click();
            }
            if (qobject_cast<frmChangeValue*>(&dialog)) {
                type("txtFind", "X1");
                type("txtChange", "X5");
            }
            if (qobject_cast<frmShiftAddress*>(&dialog))
                type("txtVX", "5");
            // The numbering dialog is recognised by its txtStart box.
            if (dialog.findChild<QLineEdit*>(QStringLiteral("txtStart")))
                type("txtStart", "100");
            // Buttons are found by object name; a name ending in 0 is OK and one ending in 1 is
            // Cancel.
            auto* pressed = dialog.findChild<QPushButton*>(button);
            pressed->setFocus();
            // Recorded here and checked after the command, to prove that Enter went to the chosen
            // button.
            focused = dialog.focusWidget() == pressed;
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            // Still open: Enter did nothing; closed by the script's end, as nothing pressed.
            if (dialog.isVisible())
                dialog.done(-1);
        });

        window.findChild<QAction*>(command)->trigger();

        QVERIFY(focused);
        QCOMPARE(answers.modals().size(), 1);
        const bool ok = button.endsWith(QLatin1Char('0'));
        QCOMPARE(answers.modals()[0].result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(Bytes(*window.Text1()), expected);
        QCOMPARE(answers.msgBoxes().size(), 0);
        ExpectEditorTakesShortcuts(window);
    }

    // ------------------------------------------------------------ syntax check

    void syntaxCheck_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("line");
        QTest::newRow("clean") << QByteArray("G01 X1\r\nM30\r\n") << "No syntax errors found." << platform::vbOKOnly
                               << 0;
        QTest::newRow("empty document") << QByteArray() << "No syntax errors found." << platform::vbOKOnly << 0;
        QTest::newRow("first of two faults") << QByteArray("G01\r\n%G5\r\nG00 M13\r\nG5\r\n")
                                             << "Invalid MCode Number M13" << platform::vbOKOnly << 2;
        QTest::newRow("G code") << QByteArray("G01\nG5 X1\n") << "Invalid GCode Number G5" << platform::vbOKOnly << 1;
        // An unclosed bracket is reported with the exclamation style instead of OK only.
        QTest::newRow("brackets") << QByteArray("G01\r\nG01 X1. (GO HOME\r\n") << "Missed matched comment brackets."
                                  << platform::vbExclamation << 1;
    }
    void syntaxCheck()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(int, style);
        QFETCH(int, line);
        FrameFixture fixture(MakeNotePad);
        frmNotePad& window = NotePad(fixture.Open(file));
        platform::CodeMax& text = *window.Text1();
        // The selection covers every line, showing that it does not limit what is checked.
        text.SetSel({0, 0, text.LineCount() - 1, 0}, false);  // a selection does not narrow the check
        bool workingClosed = false;
        QStringList shown;
        // Any content change during the check fails the test.
        connect(&text, &platform::CodeMax::ContentChange, this, [] { QFAIL("the check changed the text"); });
        // Replaces the message box, records whether the working form had closed by the time the
        // message appeared, and answers OK.
        const auto previous = platform::SetMsgBoxHandler([&](const QString& prompt, int boxStyle, const QString& title) {
            workingClosed = frmMsg::Loaded() == nullptr;
            shown << prompt << QString::number(boxStyle) << title;
            return platform::vbOK;
        });

        window.mnuSyntax->trigger();

        // The earlier handler is put back so later tests see normal message boxes.
        platform::SetMsgBoxHandler(previous);
        QCOMPARE(shown, (QStringList{message, QString::number(style), QStringLiteral("Talvex Editor")}));
        QVERIFY(workingClosed);
        QCOMPARE(text.GetSel(false), Caret(line, 0));
        if (message != QLatin1String("No syntax errors found."))
            QCOMPARE(text.HighlightedLine(), line);
        QVERIFY(!FrameFixture::Modified(window));
        QVERIFY(!text.CanUndo());
        ExpectEditorTakesShortcuts(window);
    }
};

REGISTER_TEST(TestNcCommandsInWindow);

#include "NcCommandsInWindowTests.moc"
