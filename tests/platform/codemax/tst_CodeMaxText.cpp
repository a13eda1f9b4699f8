// Text, lines, ranges and selection of the editing control.

#include "support/TestRegistry.h"

#include "platform/codemax/CodeMax.h"
#include "platform/codemax/CodeMaxTextScan.h"
#include "platform/forms/Error.h"
#include "support/CodeMaxRangeType.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using platform::CodeMax;
using platform::CodeMaxPosition;
using platform::CodeMaxRange;


namespace {

// Counts the control's change events.
struct Events {
    // The lambdas capture `this`, so an Events object must stay where it was made and not be
    // copied or moved. Counting starts at construction: a call made before it, such as SetText, is
    // not counted.
    explicit Events(CodeMax& c)
    {
        QObject::connect(&c, &CodeMax::ContentChange, [this](CodeMax*) { ++content; });
        QObject::connect(&c, &CodeMax::SelectionChange, [this](CodeMax*) { ++selection; });
        QObject::connect(&c, &CodeMax::CaretNotify, [this](CodeMax*) { ++caret; });
    }
    int content = 0, selection = 0, caret = 0;
};

class TestCodeMaxText : public QObject {
    Q_OBJECT
private slots:
    // The kinds of line break a file uses, counted as it is read in pieces:
    // pieces of every size up to past the sixteen bytes counted side by
    // side, so that a CR LF and a run of bytes fall across every boundary.
    void lineBreaksCountedInPieces_data()
    {
        // Each row gives the expected numbers of CR LF pairs, lone LFs and lone CRs. In "mixed,
        // CRs in a row", "\r\n\n\r\r\n\r" scans as CR LF, LF, CR, CR LF, CR, giving 2, 1, 2. The
        // long-lines row has four CR LF and no lone break only if the 17 Z's CR is ignored; here
        // it counts as a lone CR, giving 3, 1, 1.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<long long>("crlf");
        QTest::addColumn<long long>("lf");
        QTest::addColumn<long long>("cr");
        QTest::newRow("CR LF") << QByteArray("N10 G0 X1\r\nN20 M30\r\n") << 2LL << 0LL << 0LL;
        QTest::newRow("LF, none at the end") << QByteArray("A\nB\nC") << 0LL << 2LL << 0LL;
        QTest::newRow("CR alone") << QByteArray("A\rB\r") << 0LL << 0LL << 2LL;
        QTest::newRow("mixed, CRs in a row") << QByteArray("\r\n\n\r\r\n\r") << 2LL << 1LL << 2LL;
        QTest::newRow("no break") << QByteArray("G1 X1 Y2 Z3 F100 S2000 M3 T1") << 0LL << 0LL << 0LL;
        QTest::newRow("long lines, mixed")
            << (QByteArray(40, 'X') + "\r\n" + QByteArray(33, 'Y') + "\n" + QByteArray(17, 'Z') + "\r"
                + QByteArray(15, 'W') + "\r\n\r\n")
            << 3LL << 1LL << 1LL;
        QByteArray many;
        for (int i = 0; i < 300; ++i)
            many += i % 3 == 0 ? "N1\r\n" : i % 3 == 1 ? "N2\n" : "N3\r";
        // The 300 lines cycle through three break kinds, 100 of each.
        QTest::newRow("many short lines") << many << 100LL << 100LL << 100LL;
    }
    void lineBreaksCountedInPieces()
    {
        QFETCH(QByteArray, text);
        QFETCH(long long, crlf);
        QFETCH(long long, lf);
        QFETCH(long long, cr);
        // For every piece size from 1 to 40 the text is fed in chunks, the last one shorter. A CR
        // ending one chunk and an LF starting the next must still count as one CR LF.
        for (qsizetype piece = 1; piece <= 40; ++piece) {
            platform::CodeMaxTextScan scan;
            for (qsizetype at = 0; at < text.size(); at += piece)
                scan.Feed(text.constData() + at, size_t(std::min(piece, text.size() - at)));
            // Finish() ends the input. The trailing CR in "A\rB\r" must then count as a lone CR.
            scan.Finish();
            const QString where = QStringLiteral("pieces of %1").arg(piece);
            QVERIFY2(scan.CrLfCount() == crlf && scan.LfCount() == lf && scan.CrCount() == cr,
                     qPrintable(where + QStringLiteral(": %1 %2 %3").arg(scan.CrLfCount()).arg(scan.LfCount()).arg(scan.CrCount())));
            // Every row is ASCII, so each scan ends as UTF-8.
            QVERIFY(scan.IsUtf8());
        }
    }

    void lineModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("lastLine");
        // An empty text is one empty line, and a final break adds an empty last line, so
        // "A\r\nB\r\n" has 3 lines.
        QTest::newRow("empty") << "" << 1 << "";
        QTest::newRow("one line") << "G01 X1" << 1 << "G01 X1";
        QTest::newRow("two lines") << "A\r\nB" << 2 << "B";
        QTest::newRow("final break") << "A\r\nB\r\n" << 3 << "";
        QTest::newRow("lone LF is a break") << "A\nB" << 2 << "B";
        QTest::newRow("non-ASCII") << "(\u00e9t\u00e9)\r\nX\u00b0" << 2 << "X\u00b0";
    }
    void lineModel()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, lastLine);
        CodeMax c;
        c.SetText(text);
        QCOMPARE(c.LineCount(), lines);
        QCOMPARE(c.GetLine(lines - 1), lastLine);
        QString expected = text;
        // CR LF is first folded to LF, and then every LF becomes CR LF. Lone LFs gain a CR without
        // existing pairs getting a second one.
        expected.replace("\r\n", "\n").replace("\n", "\r\n");
        QCOMPARE(c.Text(), expected);  // always CR LF
    }

    void lineOutsideTextIsRefused()
    {
        CodeMax c;
        c.SetText("A\r\nB");
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.GetLine(5));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.GetLine(-1));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.DeleteLine(2));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.SetSel({2, 0, 5, 0}, true));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.ReplaceText("x", {0, 0, 7, 0}));
        // None of the refused calls changed the text.
        QCOMPARE(c.Text(), QString("A\r\nB"));
    }

    void deleteLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("result");
        QTest::newRow("first") << "A\r\nB" << 0 << "B";
        QTest::newRow("middle") << "A\r\nB\r\nC" << 1 << "A\r\nC";
        QTest::newRow("empty last line takes the break before it") << "A\r\nB\r\n" << 2 << "A\r\nB";
        QTest::newRow("last line") << "A\r\nB" << 1 << "A";
        QTest::newRow("only line") << "A" << 0 << "";
    }
    void deleteLine()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, result);
        CodeMax c;
        c.SetText(text);
        // Made after SetText, so only the DeleteLine is counted.
        Events events(c);
        c.DeleteLine(line);
        QCOMPARE(c.Text(), result);
        QCOMPARE(events.content, 1);
    }

    void replaceTextIsOneUndoStep()
    {
        CodeMax c;
        c.SetText("L0\r\nL1\r\nL2");
        Events events(c);
        c.ReplaceText("X\r\n", {0, 0, 1, 2});
        QCOMPARE(c.Text(), QString("X\r\n\r\nL2"));
        QCOMPARE(c.GetSel(true), (CodeMaxRange{1, 0, 1, 0}));
        QCOMPARE(events.content, 1);
        QVERIFY(events.selection >= 1);
        c.Undo();
        QCOMPARE(c.Text(), QString("L0\r\nL1\r\nL2"));
        c.Undo();  // SetText was the first step
        // Two undos, one for the replace and one for SetText, empty the history.
        QVERIFY(!c.CanUndo());
    }

    void replaceWholeLargeTextIsOneUndoStep()
    {
        CodeMax c;
        QString text, renumbered;
        for (int i = 0; i < 20000; ++i) {
            text += QString("N%1 G01 X%2\r\n").arg(i).arg(i % 97);
            renumbered += QString("N%1 G01 X%2\r\n").arg(i * 10).arg(i % 97);
        }
        c.SetText(text);
        // The range ends at column 0 of the last line, the empty line after the final break, so
        // all 20000 lines are replaced in one step.
        c.ReplaceText(renumbered, {0, 0, c.LineCount() - 1, 0});
        QCOMPARE(c.Text(), renumbered);
        c.Undo();
        QCOMPARE(c.Text(), text);
    }

    void columnsClampToLineEnd()
    {
        CodeMax c;
        c.SetText("ABC\r\nDEF");
        c.ReplaceText("x", {0, 99, 1, 1});
        QCOMPARE(c.Text(), QString("ABCxEF"));
    }

    void columnsCountCharactersNotBytes()
    {
        CodeMax c;
        c.SetText("\u00e9\u00e9\u00e9XYZ\r\n\u20ac1");
        c.SetSel({0, 3, 0, 5}, false);
        QCOMPARE(c.SelText(), QString("XY"));
        c.SetSel({1, 2, 0, 1}, false);  // backwards
        // GetSel(false) returns the range as it was set. GetSel(true) orders it start before end.
        QCOMPARE(c.GetSel(false), (CodeMaxRange{1, 2, 0, 1}));
        QCOMPARE(c.GetSel(true), (CodeMaxRange{0, 1, 1, 2}));
        c.ReplaceText("E", {1, 0, 1, 1});
        QCOMPARE(c.GetLine(1), QString("E1"));
    }

    // A column that falls inside a character of two code units (the second
    // half of an emoji) means that character's start, never the line's end.
    void columnInsideACharacterSnapsToItsStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CodeMaxRange>("range");
        QTest::addColumn<QString>("selected");   // SelText after SetSel(range)
        QTest::addColumn<QString>("replaced");   // Text after ReplaceText("#", range)
        // The emoji takes two UTF-16 units, so its halves are columns 0 and 1 when it starts a
        // line. In "start inside", column 1 snaps to 0 and column 3 is after "A", selecting the
        // emoji and "A". In "after one- and two-byte characters", é and € are columns 0 and 1 and
        // the emoji is columns 2 and 3, so column 3 snaps to 2.
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("start inside") << smile + "AB" << CodeMaxRange{0, 1, 0, 3} << smile + "A" << "#B";
        QTest::newRow("start and end inside") << smile + "AB" << CodeMaxRange{0, 1, 0, 1} << "" << "#" + smile + "AB";
        QTest::newRow("end inside") << "x" + smile + "y" << CodeMaxRange{0, 0, 0, 2} << "x" << "#" + smile + "y";
        QTest::newRow("just after the character") << smile + "AB" << CodeMaxRange{0, 2, 0, 3} << "A" << smile + "#B";
        QTest::newRow("inside the second of two") << smile + smile << CodeMaxRange{0, 3, 0, 4} << smile << smile + "#";
        QTest::newRow("past the end clamps") << smile << CodeMaxRange{0, 1, 0, 9} << smile << "#";
        QTest::newRow("after one- and two-byte characters") << QStringLiteral("\u00e9\u20ac") + smile + "x"
            << CodeMaxRange{0, 3, 0, 5} << smile + "x" << QStringLiteral("\u00e9\u20ac#");
        QTest::newRow("second line, across lines") << "A\r\nB" + smile + "C" << CodeMaxRange{0, 1, 1, 2}
            << "\r\nB" << "A#" + smile + "C";
    }
    void columnInsideACharacterSnapsToItsStart()
    {
        QFETCH(QString, text);
        QFETCH(CodeMaxRange, range);
        QFETCH(QString, selected);
        QFETCH(QString, replaced);
        CodeMax c;
        c.SetText(text);
        c.SetSel(range, false);
        QCOMPARE(c.SelText(), selected);
        c.ReplaceText("#", range);
        QCOMPARE(c.Text(), replaced);
    }

    void selectionRanges()
    {
        CodeMax c;
        c.SetText("0\r\n1\r\n2\r\n3xyz\r\n4");
        c.SetSel({3, 2, 1, 0}, true);
        QCOMPARE(c.GetSel(false), (CodeMaxRange{3, 2, 1, 0}));
        QCOMPARE(c.GetSel(true), (CodeMaxRange{1, 0, 3, 2}));
        QCOMPARE(c.SelText(), QString("1\r\n2\r\n3x"));
        c.SetSel({2, 0, 2, 0}, false);
        QCOMPARE(c.SelText(), QString());
        QCOMPARE(c.GetSel(false), (CodeMaxRange{2, 0, 2, 0}));
    }

    void selTextAssignmentReplacesOrInserts()
    {
        CodeMax c;
        c.SetText("N10 X1\r\nN20");
        c.SetSel({0, 4, 0, 6}, false);
        c.SetSelText("Y2\r\nZ3");
        QCOMPARE(c.Text(), QString("N10 Y2\r\nZ3\r\nN20"));
        QCOMPARE(c.GetSel(false), (CodeMaxRange{1, 2, 1, 2}));
        c.SetSelText("!");  // nothing selected: goes in at the caret
        QCOMPARE(c.GetLine(1), QString("Z3!"));
        c.SetSel({0, 0, 0, 4}, false);
        // An empty string removes the selected "N10 ".
        c.SetSelText("");
        QCOMPARE(c.GetLine(0), QString("Y2"));
    }

    void addTextGoesInAtTheCaret()
    {
        CodeMax c;
        c.SetText("AB\r\nCD");
        // The selected "B\r\nC" stays. AddText puts its text at the caret (0,1) without removing
        // the selection, and the caret moves to after it, at (1,0).
        c.SetSel({1, 1, 0, 1}, false);  // caret at (0,1), a selection
        Events events(c);
        c.AddText("xy\r\n");
        QCOMPARE(c.Text(), QString("Axy\r\nB\r\nCD"));
        QCOMPARE(c.GetSel(false), (CodeMaxRange{1, 0, 1, 0}));
        QCOMPARE(events.content, 1);
    }

    void eventsComeBeforeTheCallReturns()
    {
        CodeMax c;
        Events events(c);
        c.SetText("A\r\nB");
        QCOMPARE(events.content, 1);
        // DocumentEnd moves the caret to (1,1), raising one selection and one caret event.
        c.ExecuteCmd(platform::CodeMaxCmd::DocumentEnd);
        QCOMPARE(events.selection, 1);
        QCOMPARE(events.caret, 1);
        // From (1,1) to (1,0): the caret moved, so there is a second selection event.
        c.ExecuteCmd(platform::CodeMaxCmd::LineStart);  // a plain caret move
        QCOMPARE(events.selection, 2);
        c.ExecuteCmd(platform::CodeMaxCmd::LineStart);  // no move: no event
        QCOMPARE(events.selection, 2);
        QCOMPARE(events.content, 1);
    }

    void editsFromOutsideRaiseContentChangeOnce()
    {
        // Edits the control did not make itself (a drop, an input method)
        // are reported once the edit is over.
        CodeMax c;
        c.SetText("AB");
        Events events(c);
        // Direct inserts on the pane bypass the control. The first puts "xy" at byte 1, giving
        // "AxyB", and the second puts "z" in front.
        c.ActivePane()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 1UL, "xy");
        c.ActivePane()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "z");
        // No event yet: the report comes only once the event loop runs, and then as one event for
        // both inserts.
        QCOMPARE(events.content, 0);
        QCoreApplication::processEvents();
        QCOMPARE(events.content, 1);
        QCOMPARE(c.Text(), QString("zAxyB"));
    }

    void mouseButtonsAndFocus()
    {
        CodeMax c;
        c.SetText("N10 X1");
        QList<int> downs, ups;
        int focus = 0;
        connect(&c, &CodeMax::MouseDown, [&](CodeMax*, int button, int, int, int) { downs.append(button); });
        connect(&c, &CodeMax::MouseUp, [&](CodeMax*, int button, int shift, int, int) { ups.append(button * 10 + shift); });
        connect(&c, &CodeMax::GotFocus, [&](CodeMax*) { ++focus; });
        // Focus and clicks need a shown, active window. QTRY_COMPARE waits because GotFocus
        // arrives through the event loop.
        c.show();
        c.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        c.SetFocus();
        QTRY_COMPARE(focus, 1);
        QWidget* viewport = c.ActivePane()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::ShiftModifier, QPoint(20, 5));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        QCOMPARE(downs, (QList<int>{2, 1}));
        // MouseUp is recorded as button times 10 plus the shift value. The right click with Shift
        // arrives as 21, and the left click without modifiers as 10.
        QCOMPARE(ups, (QList<int>{21, 10}));
    }

    void replaceWithSameTextChangesNothing()
    {
        CodeMax c;
        c.SetText("A\r\nB");
        Events events(c);
        // The replacement equals the text, so no ContentChange fires, but the caret still moves to
        // the range's end, (1,1).
        c.ReplaceText("A\r\nB", {0, 0, 1, 1});
        QCOMPARE(events.content, 0);
        QCOMPARE(c.GetSel(false), (CodeMaxRange{1, 1, 1, 1}));
    }

    void replaceKeepsBookmarksOfUnchangedLines()
    {
        CodeMax c;
        c.SetText("N1\r\nN2\r\nN3\r\nN4");
        c.SetSel({3, 0, 3, 0}, false);
        c.ExecuteCmd(platform::CodeMaxCmd::BookmarkToggle);
        c.ReplaceText("N1\r\nN22\r\nN3\r\nN4", {0, 0, 3, 2});  // a whole-text rewrite
        c.ExecuteCmd(platform::CodeMaxCmd::DocumentStart);
        c.ExecuteCmd(platform::CodeMaxCmd::BookmarkNext);
        QCOMPARE(c.GetSel(false).startLine, 3);
    }

    // The byte-level pair converts nothing: each line keeps its own break and a
    // Latin-1 document gives and takes its own bytes; one undo step, one event.
    void documentBytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CodeMaxRange>("range");
        QTest::addColumn<QByteArray>("inRange");
        QTest::addColumn<QByteArray>("saved");
        // Startline -1 marks the rows tested with the whole-document overloads (checked as `whole`
        // in the test).
        const CodeMaxRange whole{-1, -1, -1, -1};
        QTest::newRow("mixed breaks, whole")
            << QByteArray("A\r\nB\nC\r\n") << QByteArray("X\nY\r\nZ\n") << whole
            << QByteArray("A\r\nB\nC\r\n") << QByteArray("X\nY\r\nZ\n");
        // {1, 0, 2, 1} covers "B\nC", keeping the LF inside it. Its replacement keeps its own
        // breaks, while the CR LF after "A" and the LF after "D" stay as they were.
        QTest::newRow("mixed breaks, lines")
            << QByteArray("A\r\nB\nC\r\nD\n") << QByteArray("X\r\nY\nZ") << CodeMaxRange{1, 0, 2, 1}
            << QByteArray("B\nC") << QByteArray("A\r\nX\r\nY\nZ\r\nD\n");
        QTest::newRow("Latin-1, whole")
            << QByteArray("(\xC9)\nX\xB0\r\n") << QByteArray("(\xC9\xC9)\nX\xFF\r\n") << whole
            << QByteArray("(\xC9)\nX\xB0\r\n") << QByteArray("(\xC9\xC9)\nX\xFF\r\n");
        // Columns count characters, as for ReplaceText.
        QTest::newRow("UTF-8, columns")
            << QByteArray("(\xC3\xA9t\xC3\xA9)\nB\r\n") << QByteArray("E") << CodeMaxRange{0, 1, 0, 2}
            << QByteArray("\xC3\xA9") << QByteArray("(Et\xC3\xA9)\nB\r\n");
        // The first and the last byte both change: the whole text is replaced, never a character
        // or a CR LF pair cut in two on the way.
        QTest::newRow("every byte, CR LF last")
            << QByteArray("A\r\nB\r\n") << QByteArray("XX\nYY\r") << whole << QByteArray("A\r\nB\r\n")
            << QByteArray("XX\nYY\r");
        QTest::newRow("every byte, UTF-8 last")
            << QByteArray("A\r\n\xC3\xA9") << QByteArray("\xC3\xA8\r\nX\xC3\xA8") << whole
            << QByteArray("A\r\n\xC3\xA9") << QByteArray("\xC3\xA8\r\nX\xC3\xA8");
        QTest::newRow("every byte, one byte before") << QByteArray("A") << QByteArray("XYZ") << whole
                                                     << QByteArray("A") << QByteArray("XYZ");
        QTest::newRow("every byte, to one byte") << QByteArray("A\r\nB\r\nC") << QByteArray("X") << whole
                                                 << QByteArray("A\r\nB\r\nC") << QByteArray("X");
        QTest::newRow("every byte, to nothing") << QByteArray("AB") << QByteArray() << whole << QByteArray("AB")
                                                << QByteArray();
        // Far longer than the room the document had when opened.
        const QByteArray longer = "X" + QByteArray("G1 X1\r\n").repeated(100000) + "Y";
        QTest::newRow("every byte, far longer") << QByteArray("A\r\nB") << longer << whole << QByteArray("A\r\nB")
                                                << longer;
        QTest::newRow("lines, far longer")
            << QByteArray("A\r\nB\nC\r\nD\n") << longer << CodeMaxRange{1, 0, 2, 1} << QByteArray("B\nC")
            << QByteArray("A\r\n") + longer + QByteArray("\r\nD\n");
    }
    void documentBytesRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, bytes);
        QFETCH(CodeMaxRange, range);
        QFETCH(QByteArray, inRange);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.nc");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Saving with false leaves the modified flag alone. The empty result on a failed open
        // differs from every non-empty expected value.
        const auto savedBytes = [&](CodeMax& c) {
            c.SaveFile(path, false);
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        CodeMax c;
        c.OpenFile(path);
        const bool whole = range.startLine < 0;
        const std::string before = whole ? c.DocumentBytes() : c.DocumentBytes(range);
        QCOMPARE(QByteArray::fromStdString(before), inRange);
        // The view must hold the same bytes as the copy. It is read only here, before the document
        // changes.
        const std::string_view inPlace = whole ? c.DocumentView() : c.DocumentView(range);
        QCOMPARE(QByteArray(inPlace.data(), qsizetype(inPlace.size())), inRange);
        Events events(c);
        if (whole)
            c.ReplaceDocumentBytes(bytes.toStdString());
        else
            c.ReplaceDocumentBytes(bytes.toStdString(), range);
        QCOMPARE(events.content, 1);
        QCOMPARE(QByteArray::fromStdString(c.DocumentBytes()), saved);
        QCOMPARE(savedBytes(c), saved);
        // The file opened with no history and the replace is one step. After one Undo nothing is
        // left to undo, and after one Redo nothing to redo.
        c.Undo();
        QVERIFY(!c.CanUndo());
        QCOMPARE(savedBytes(c), file);
        c.Redo();
        QVERIFY(!c.CanRedo());
        QCOMPARE(savedBytes(c), saved);
        c.Undo();
        QCOMPARE(savedBytes(c), file);
    }

    // Read-only holds the user back, not the program: the programs make a
    // file read-only after opening it and then write into it (compare panes).
    void programEditsApplyWhenReadOnly_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("result");
        // Text "AB\r\nCD", "B" selected with the caret after it.
        QTest::newRow("SetText") << "SetText" << "X";
        QTest::newRow("SetSelText") << "SetSelText" << "AX\r\nCD";
        QTest::newRow("AddText") << "AddText" << "ABX\r\nCD";
        QTest::newRow("ReplaceText") << "ReplaceText" << "AB\r\nX";
        QTest::newRow("DeleteLine") << "DeleteLine" << "CD";
        QTest::newRow("InsertFile") << "InsertFile" << "AB\r\nX\r\nCD";
        QTest::newRow("ReplaceDocumentBytes") << "ReplaceDocumentBytes" << "X";
        QTest::newRow("ReplaceDocumentBytes range") << "ReplaceDocumentBytes range" << "AB\r\nX";
    }
    void programEditsApplyWhenReadOnly()
    {
        QFETCH(QString, call);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString file = dir.filePath("x.nc");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("X\r\n");
        }
        CodeMax c;
        c.SetText("AB\r\nCD");
        c.SetSel({0, 1, 0, 2}, false);
        c.SetReadOnly(true);
        QList<bool> readOnlyInEvent;
        // Records ReadOnly() inside each ContentChange, showing that handlers see the flag still
        // set during a program edit.
        connect(&c, &CodeMax::ContentChange, [&](CodeMax* control) { readOnlyInEvent.append(control->ReadOnly()); });
        if (call == "SetText")
            c.SetText("X");
        else if (call == "SetSelText")
            c.SetSelText("X");
        else if (call == "AddText")
            c.AddText("X");
        else if (call == "ReplaceText")
            c.ReplaceText("X", {1, 0, 1, 2});
        else if (call == "DeleteLine")
            c.DeleteLine(0);
        else if (call == "ReplaceDocumentBytes")
            c.ReplaceDocumentBytes("X");
        else if (call == "ReplaceDocumentBytes range")
            c.ReplaceDocumentBytes("X", {1, 0, 1, 2});
        else
            c.InsertFile(file, {1, 0});
        QCOMPARE(c.Text(), result);
        QCOMPARE(readOnlyInEvent, QList<bool>{true});  // one event, and still read-only in it
        QVERIFY(c.ReadOnly());

        // The user stays held back.
        c.SetSel({0, 0, 0, 0}, false);
        QTest::keyClicks(c.ActivePane(), "Z");
        QTest::keyClick(c.ActivePane(), Qt::Key_Delete);
        c.ExecuteCmd(platform::CodeMaxCmd::LineDelete);
        c.Undo();
        QCOMPARE(c.Text(), result);
        QCOMPARE(readOnlyInEvent.size(), 1);
    }
};

}  // namespace

REGISTER_TEST(TestCodeMaxText);
#include "tst_CodeMaxText.moc"
