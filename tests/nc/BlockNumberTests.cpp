/*
 * Tests block-number handling of NC program text: RemoveBlockNumbers strips N-words,
 * InsertBlockNumbers numbers the whole text, NumberHighLightText numbers selected lines, and
 * RenumberText numbers a single line at a given number. Most slots are data-driven, pairing an
 * input byte string and a NumberingSettings with the exact bytes expected. With and SkipOnly build
 * the settings for each row. Besides plain output, the tests check that numbering twice equals
 * numbering once, that numbers leaving the 32-bit range fail with NumberOutOfRange on the right
 * line, and that CRLF, LF and mixed line breaks come through unchanged.
 */
#include "NcTestSupport.h"

#include "nc/MControl.h"
#include "nc/RenumberText.h"

#include <QTest>

#include <climits>
#include "support/TestRegistry.h"

namespace {

// Starts from a default-constructed NumberingSettings and applies one change, so each row states
// only how it differs from the defaults; the captureless lambdas in the rows convert to this
// function pointer.
NumberingSettings With(void (*change)(NumberingSettings&))
{
    NumberingSettings settings;
    change(settings);
    return settings;
}

// With the defaults, the "%", "O1000" and "(PART)" lines and the empty line come back unnumbered,
// and the old "N5" is replaced, giving N010, N020 and N030 on the three blocks.
const QByteArray NumberedProgram = "%\r\nO1000\r\n(PART)\r\nG00 X0\r\n\r\nN5 G01 X1\r\nM30";

}  // namespace

class BlockNumberTests : public QObject {
    Q_OBJECT

private slots:
    void removeBlockNumbers_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        // The N, its digits and exactly one following blank are removed.
        QTest::newRow("number and its blank") << QByteArray("N10 G01 X1.0") << QByteArray("G01 X1.0");
        QTest::newRow("comment after the number keeps its N") << QByteArray("N10 (FINISH PASS)")
                                                              << QByteArray("(FINISH PASS)");
        // Text after "(" is not scanned for numbers until a ")", even across line breaks, so "N20"
        // inside the open comment survives.
        QTest::newRow("unclosed comment keeps the rest") << QByteArray("N10 (OPEN\r\nN20 G01")
                                                         << QByteArray("(OPEN\r\nN20 G01");
        // Once ")" closes the comment, scanning resumes: "N30 C" on the third line becomes "C".
        QTest::newRow("comment spans lines") << QByteArray("N10 (A\r\nN20 B)\r\nN30 C")
                                             << QByteArray("(A\r\nN20 B)\r\nC");
        QTest::newRow("comments one after another") << QByteArray("N10 (A) N20 (B") << QByteArray("(A) (B");
        // Blanks between the N and its digits belong to the number, so "N 10 " goes whole.
        QTest::newRow("blanks and digits in any mix") << QByteArray("N 10 G01") << QByteArray("G01");
        // Digits after the blank that follows a number are the block's own text.
        QTest::newRow("digits after blanks after digits") << QByteArray("N10 20 G01") << QByteArray("20 G01");
        // A number in the middle of a block goes without any blank around it.
        QTest::newRow("inside a block") << QByteArray("G01N10X1") << QByteArray("G01X1");
        QTest::newRow("two numbers in a row") << QByteArray("N10N20 G01") << QByteArray("G01");
        QTest::newRow("after a block skip") << QByteArray("/N10 G01") << QByteArray("/G01");
        QTest::newRow("stray closing bracket") << QByteArray(")N10") << QByteArray(")");
        // Only a space counts as the blank after a number; a tab stays.
        QTest::newRow("tab is no blank") << QByteArray("N10\tG01") << QByteArray("\tG01");
        // A line that held only a number becomes empty, and its line break stays.
        QTest::newRow("line left empty") << QByteArray("N10\r\nG01") << QByteArray("\r\nG01");
        // Only an upper-case N starts a block number.
        QTest::newRow("lower-case n") << QByteArray("n10 G01") << QByteArray("n10 G01");
        QTest::newRow("no N, final break") << QByteArray("G01 X1\r\nG02 X2\r\n") << QByteArray("G01 X1\r\nG02 X2\r\n");
        QTest::newRow("no N, no final break") << QByteArray("G01 X1\r\nG02 X2") << QByteArray("G01 X1\r\nG02 X2");
        QTest::newRow("LF lines") << QByteArray("N10 G01\nN20 G02\n") << QByteArray("G01\nG02\n");
        QTest::newRow("mixed breaks kept") << QByteArray("N10 A\r\nN20 B\nN30 C") << QByteArray("A\r\nB\nC");
        // Empty input gives empty output.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void removeBlockNumbers()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(Bytes(RemoveBlockNumbers(View(input))), expected);
    }

    // Only an N that begins a block number goes: macro words and words such as NEXT stay whole.
    void keepsWordsWithN_data()
    {
        // Each row must come back unchanged: the N is not followed by digits, or it comes right
        // after another letter, as in "XN10".
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("NEXT") << QByteArray("NEXT");
        QTest::newRow("SIN and END") << QByteArray("#1=SIN[30]\r\nEND1");
        QTest::newRow("AND, ROUND, FIN") << QByteArray("IF[#1AND#2]GOTO5\r\n#3=ROUND[#4]\r\nFIN2");
        QTest::newRow("N followed by a word") << QByteArray("N G01");
        QTest::newRow("N at the end") << QByteArray("G01 N");
        QTest::newRow("N after a letter") << QByteArray("XN10");
    }
    void keepsWordsWithN()
    {
        QFETCH(QByteArray, input);
        QCOMPARE(Bytes(RemoveBlockNumbers(View(input))), input);
    }

    // The rows show the defaults: numbers start at 10, step by 10 and carry an N with no blank,
    // and lines led by "%", "O" or "(" stay unnumbered, as do empty lines.
    void insertBlockNumbers_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<NumberingSettings>("settings");
        QTest::addColumn<QByteArray>("expected");
        const NumberingSettings defaults;
        QTest::newRow("defaults") << NumberedProgram << defaults
                                  << QByteArray("%\r\nO1000\r\n(PART)\r\nN010G00 X0\r\n\r\nN020G01 X1\r\nN030M30");
        QTest::newRow("space") << NumberedProgram << With([](NumberingSettings& s) { s.Space = 1; })
                               << QByteArray("%\r\nO1000\r\n(PART)\r\nN010 G00 X0\r\n\r\nN020 G01 X1\r\nN030 M30");
        QTest::newRow("no N") << NumberedProgram << With([](NumberingSettings& s) { s.N = 0; })
                              << QByteArray("%\r\nO1000\r\n(PART)\r\n010G00 X0\r\n\r\n020G01 X1\r\n030M30");
        QTest::newRow("no N, space") << NumberedProgram << With([](NumberingSettings& s) { s.N = 0; s.Space = 1; })
                                     << QByteArray("%\r\nO1000\r\n(PART)\r\n010 G00 X0\r\n\r\n020 G01 X1\r\n030 M30");
        // With BlankLines set, the empty line takes a number of its own ("N020"), which moves
        // every later number on.
        QTest::newRow("blank lines numbered") << NumberedProgram << With([](NumberingSettings& s) { s.BlankLines = 1; })
                                              << QByteArray("%\r\nO1000\r\n(PART)\r\nN010G00 X0\r\nN020\r\nN030G01 X1\r\nN040M30");
        // With N set to 2, no number is written, and the text comes back as it was.
        QTest::newRow("other N option writes no number")
            << QByteArray("G01\r\nG02") << With([](NumberingSettings& s) { s.N = 2; }) << QByteArray("G01\r\nG02");
        // With RestartNum 30, the number after 30 would be 40, so numbering goes back to the
        // start: 10, 20, 30, 10, 20.
        QTest::newRow("restart") << QByteArray("G00 X0\r\nG01 X1\r\nG01 X2\r\nG01 X3\r\nM30\r\n")
                                 << With([](NumberingSettings& s) { s.RestartNum = 30; })
                                 << QByteArray("N010G00 X0\r\nN020G01 X1\r\nN030G01 X2\r\nN010G01 X3\r\nN020M30\r\n");
        // Padding as the rows show: a value below 10 gets two leading zeros (5 to "005", 0 to
        // "000", -5 to "00-5"), one below 100 gets one zero, and 100 or more gets none.
        QTest::newRow("start 5") << QByteArray("G01") << With([](NumberingSettings& s) { s.Startnumber = 5; })
                                 << QByteArray("N005G01");
        QTest::newRow("start 100") << QByteArray("G01") << With([](NumberingSettings& s) { s.Startnumber = 100; })
                                   << QByteArray("N100G01");
        // RestartNum is raised so that 1000 is written as "N1000" and is not restarted.
        QTest::newRow("start 1000") << QByteArray("G01")
                                    << With([](NumberingSettings& s) { s.Startnumber = 1000; s.RestartNum = 99999; })
                                    << QByteArray("N1000G01");
        QTest::newRow("start 0") << QByteArray("G01") << With([](NumberingSettings& s) { s.Startnumber = 0; })
                                 << QByteArray("N000G01");
        QTest::newRow("start -5") << QByteArray("G01") << With([](NumberingSettings& s) { s.Startnumber = -5; })
                                  << QByteArray("N00-5G01");
        // A negative Increment counts down through zero: 10, 0, -10 become "N010", "N000" and
        // "N00-10".
        QTest::newRow("counting down") << QByteArray("A\nB\nC")
                                       << With([](NumberingSettings& s) { s.Increment = -10; })
                                       << QByteArray("N010A\nN000B\nN00-10C");
        // Every old number in the line goes, not only the leading one.
        QTest::newRow("every old number goes") << QByteArray("N10 G01 N20 X1") << defaults << QByteArray("N010G01 X1");
        // A skip line is not numbered but still loses its old numbers; the blank before "N5"
        // remains.
        QTest::newRow("skip line loses its numbers unnumbered") << QByteArray("O1000 (MAIN) N5\r\nG01") << defaults
                                                                << QByteArray("O1000 (MAIN) \r\nN010G01");
        // A line of three blanks is numbered, and one more blank is written after the number,
        // giving four. A second numbering takes exactly that blank away again.
        QTest::newRow("blanks-only line is no empty line") << QByteArray("   \r\nG01") << defaults
                                                           << QByteArray("N010    \r\nN020G01");
        QTest::newRow("word with N keeps it") << QByteArray("NEXT\r\nG01") << defaults
                                              << QByteArray("N010NEXT\r\nN020G01");
        // Lines are judged on their own: "B)" lies inside the comment opened on the line above but
        // is still numbered.
        QTest::newRow("line inside a comment") << QByteArray("(A\r\nB)\r\nG01") << defaults
                                               << QByteArray("(A\r\nN010B)\r\nN020G01");
        // A last line left empty once its number goes gets no number, even with BlankLines set.
        QTest::newRow("last line only a number") << QByteArray("G01\r\nN10")
                                                 << With([](NumberingSettings& s) { s.BlankLines = 1; })
                                                 << QByteArray("N010G01\r\n");
        // " O " counts as "O", and "(%" makes both "(" and "%" skip characters; " O2" is led by a
        // blank, so it is numbered and gains the extra blank.
        QTest::newRow("skip entries trimmed, two characters")
            << QByteArray("O1\r\n(A)\r\n%\r\nG01\r\n O2") << SkipOnly({" O ", "(%"})
            << QByteArray("O1\r\n(A)\r\n%\r\nN010G01\r\nN020  O2");
        QTest::newRow("LF lines") << QByteArray("G00\nM30\n") << defaults << QByteArray("N010G00\nN020M30\n");
        QTest::newRow("mixed breaks kept") << QByteArray("G00\r\n\nM30\n") << defaults
                                           << QByteArray("N010G00\r\n\nN020M30\n");
        QTest::newRow("empty") << QByteArray() << defaults << QByteArray();
    }
    // The result must report ok() before its text is compared.
    void insertBlockNumbers()
    {
        QFETCH(QByteArray, input);
        QFETCH(NumberingSettings, settings);
        QFETCH(QByteArray, expected);
        const NcResult result = InsertBlockNumbers(View(input), settings);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // Numbering a numbered program again gives what numbering it once gave, also where a line
    // starts with a digit, with a blank after the number (the default of many shops) or without:
    // what numbering writes in front of a line (the number, its blank) is exactly what numbering
    // again takes away; blanks and tabs that lead a line stay after the number. The same for the
    // whole text and for selected lines.
    void numberingTwiceGivesNumberingOnce_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<NumberingSettings>("settings");
        QTest::addColumn<QByteArray>("once");
        const NumberingSettings defaults;
        const NumberingSettings space = With([](NumberingSettings& s) { s.Space = 1; });
        // "5" keeps a blank between it and the new number, so the digits never join it; without
        // that blank, a second numbering would take them as part of the old number.
        QTest::newRow("a line that is a number") << false << QByteArray("G1 X1\n5") << space
                                                 << QByteArray("N010 G1 X1\nN020 5");
        QTest::newRow("a line starting with a decimal") << false << QByteArray("0.5\r\nM30") << space
                                                        << QByteArray("N010 0.5\r\nN020 M30");
        QTest::newRow("a conversational block") << false << QByteArray("1 L X+10 FMAX") << space
                                                << QByteArray("N010 1 L X+10 FMAX");
        // "N 5 " is taken as the old number with its one blank. Then Space adds a blank, so "N10
        // 8" becomes "N020" plus one blank plus " 8", which is "N020  8".
        QTest::newRow("old numbers with blanks") << false << QByteArray("N 5 7 G1\nN10  8") << space
                                                 << QByteArray("N010 7 G1\nN020  8");
        QTest::newRow("no blank after the number") << false << QByteArray("G1 X1\nM30") << defaults
                                                   << QByteArray("N010G1 X1\nN020M30");
        // The faults: each of these lost or glued something the second time.
        QTest::newRow("line led by blanks") << false << QByteArray("  G1 X1\nM30") << defaults
                                            << QByteArray("N010   G1 X1\nN020M30");
        QTest::newRow("line led by blanks, space") << false << QByteArray("  G1 X1") << space
                                                   << QByteArray("N010   G1 X1");
        QTest::newRow("line led by a tab") << false << QByteArray("\tG1 X1\r\nM30") << defaults
                                           << QByteArray("N010\tG1 X1\r\nN020M30");
        QTest::newRow("comment line led by blanks") << false << QByteArray("G0\n  (ROUGH)\nG1\nM30") << defaults
                                                    << QByteArray("N010G0\nN020   (ROUGH)\nN030G1\nN040M30");
        QTest::newRow("blank-only line") << false << QByteArray("G0\r\n   \r\nM30") << defaults
                                         << QByteArray("N010G0\r\nN020    \r\nN030M30");
        QTest::newRow("blank-only line, space") << false << QByteArray("G0\r\n \r\nM30") << space
                                                << QByteArray("N010 G0\r\nN020  \r\nN030 M30");
        // Even with no Space, a line that starts with a digit gets a blank after the new number.
        QTest::newRow("a line that is a number, default setting") << false << QByteArray("G1 X1\n5") << defaults
                                                                  << QByteArray("N010G1 X1\nN020 5");
        QTest::newRow("a decimal, default setting") << false << QByteArray("G1 X1\n0.5") << defaults
                                                    << QByteArray("N010G1 X1\nN020 0.5");
        QTest::newRow("old number before a digit, default setting") << false << QByteArray("N5 6 X1") << defaults
                                                                    << QByteArray("N010 6 X1");
        // Inside the comment carried over from the line above, "N5 " at the start of the line is
        // still taken off.
        QTest::newRow("old number in a comment carried over") << false << QByteArray("G1 (A\nN5 B)\nM30")
                                                              << defaults << QByteArray("N010G1 (A\nN020B)\nN030M30");
        // Once "N2 " goes, the kept N stands before "1" and goes too, which leaves "G1 ".
        QTest::newRow("an N left before a number") << false << QByteArray("G1 N N2 1\nM30") << defaults
                                                   << QByteArray("N010G1 \nN020M30");
        const NumberingSettings skipsN = With([](NumberingSettings& s) { s.SkipChars = {"%", "(", "O", "N", "G"}; });
        QTest::newRow("two numbers in a comment carried over, N skips a line")
            << false << QByteArray("(\nN 7N2") << skipsN << QByteArray("(\n");
        QTest::newRow("two numbers in a comment carried over, then a block")
            << false << QByteArray("(\nN 7N2 X1)\nM30") << defaults << QByteArray("(\nN010X1)\nN020M30");
        QTest::newRow("selection: line led by blanks") << true << QByteArray("  G1 X1\r\nM30") << defaults
                                                       << QByteArray("N010   G1 X1\r\nN020M30");
        // Selection numbering takes leading digits and one blank as an old number, so "5 X1" loses
        // its "5 ", where whole-text numbering keeps a leading "5".
        QTest::newRow("selection: a line that is a number") << true << QByteArray("G1\n5 X1") << defaults
                                                            << QByteArray("N010G1\nN020X1");
        QTest::newRow("selection: blank-only line") << true << QByteArray("G0\n   ") << space
                                                    << QByteArray("N010 G0\nN020    ");
        // " G0" gains a blank after "010", and "0.5" loses its leading "0" as an old number, so it
        // becomes "020" followed by ".5".
        QTest::newRow("selection: without N") << true << QByteArray(" G0\n0.5")
                                              << With([](NumberingSettings& s) { s.N = 0; })
                                              << QByteArray("010  G0\n020.5");
    }
    // The first result must equal once, and numbering that output again must give the same bytes.
    void numberingTwiceGivesNumberingOnce()
    {
        QFETCH(bool, selection);
        QFETCH(QByteArray, input);
        QFETCH(NumberingSettings, settings);
        QFETCH(QByteArray, once);
        const auto number = [&](std::string_view text) {
            return selection ? NumberHighLightText(text, settings) : InsertBlockNumbers(text, settings);
        };
        const NcResult first = number(View(input));
        QVERIFY(first.ok());
        QCOMPARE(Bytes(first.text), once);
        const NcResult second = number(first.text);
        QVERIFY(second.ok());
        QCOMPARE(Bytes(second.text), once);
    }

    // Remove Block Numbers leaves no block number behind: an N kept as a word goes once a
    // number after it leaves it before digits.
    void removingLeavesNoBlockNumber()
    {
        // "N2 " goes first, which leaves "N 1" as a block number; that goes too. In "AN" the N
        // follows a letter and stays.
        QCOMPARE(RemoveBlockNumbers("G1 N N2 1 X1\nAN N2 1"), std::string("G1 X1\nAN 1"));
        // Each removal leaves the next N before digits: "N5 ", then "N 6 ", then "N 7 " go,
        // leaving "G1".
        QCOMPARE(RemoveBlockNumbers("N N N5 6 7 G1"), std::string("G1"));
    }

    // The "%" line put in front for the run is never numbered, so the first block gets
    // Startnumber even when "%" is not a skip character.
    void firstBlockGetsStartnumberWithoutPercentSkip()
    {
        // With only "(" and "O" as skip characters, the first block still gets 10, not 20.
        const NcResult result = InsertBlockNumbers("G00 X0\r\nM30\r\n", SkipOnly({"(", "O"}));
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("N010G00 X0\r\nN020M30\r\n"));
    }

    void numbersStayInThe32BitRange_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<NumberingSettings>("settings");
        QTest::addColumn<qint64>("line");
        QTest::newRow("whole text, counting down")
            << false << With([](NumberingSettings& s) { s.Startnumber = INT32_MIN + 5; s.Increment = -10; }) << qint64(2);
        QTest::newRow("selection, counting up")
            << true << With([](NumberingSettings& s) { s.Startnumber = INT32_MAX - 5; s.Increment = 10; }) << qint64(2);
    }
    void numbersStayInThe32BitRange()
    {
        QFETCH(bool, selection);
        QFETCH(NumberingSettings, settings);
        QFETCH(qint64, line);
        const std::string_view text = "G01\r\nG02\r\nG03";
        const NcResult result = selection ? NumberHighLightText(text, settings) : InsertBlockNumbers(text, settings);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind, NcErrorKind::NumberOutOfRange);
        QCOMPARE(result.error->line, line);
    }

    // Whole-text numbering restarts before it can overflow.
    void restartsAtTheTopOfTheRange()
    {
        // Every value is at the top of the range, so the next number always passes RestartNum and
        // numbering restarts at Startnumber; both lines get 2147483647.
        NumberingSettings settings;
        settings.Startnumber = INT32_MAX;
        settings.RestartNum = INT32_MAX;
        settings.Increment = INT32_MAX;
        const NcResult result = InsertBlockNumbers("A\nB", settings);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("N2147483647A\nN2147483647B"));
    }

    void numberHighLight_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<NumberingSettings>("settings");
        QTest::addColumn<QByteArray>("expected");
        const NumberingSettings defaults;
        // The empty line and the one-character line "X" get no number and use none up; the next
        // block gets 20.
        QTest::newRow("short lines use no number") << QByteArray("G0X1\r\n\r\nX\r\nG1X2\r\n") << defaults
                                                   << QByteArray("N010G0X1\r\n\r\nX\r\nN020G1X2\r\n");
        QTest::newRow("old number and one blank") << QByteArray("N5 G01 X1") << defaults << QByteArray("N010G01 X1");
        // Leading digits and one blank are taken as an old number, so of the two blanks one stays.
        QTest::newRow("digits and one blank") << QByteArray("123  X1") << defaults << QByteArray("N010  X1");
        QTest::newRow("word with N stays") << QByteArray("NEXT") << defaults << QByteArray("N010NEXT");
        QTest::newRow("blanks inside the old number") << QByteArray("N 5 G01") << defaults << QByteArray("N010G01");
        // Only a number at the line start goes: " N10" is led by a blank and stays, with the extra
        // blank written, and a trailing "N10" stays too.
        QTest::newRow("only at the line start") << QByteArray(" N10 G01\r\nG01 N10") << defaults
                                                << QByteArray("N010  N10 G01\r\nN020G01 N10");
        QTest::newRow("only an old number") << QByteArray("N10") << defaults << QByteArray("N010");
        // Selection numbering does not restart and pads nothing from 100 up, so 9990 is followed
        // by 10000 and 10010.
        QTest::newRow("no restart") << QByteArray("G1\r\nG2\r\nG3")
                                    << With([](NumberingSettings& s) { s.Startnumber = 9990; })
                                    << QByteArray("N9990G1\r\nN10000G2\r\nN10010G3");
        QTest::newRow("skip lines") << QByteArray("%\r\nO1\r\n(X)\r\nG1") << defaults
                                    << QByteArray("%\r\nO1\r\n(X)\r\nN010G1");
        // " O" counts as "O", so the blank-led " G1" is numbered.
        QTest::newRow("blank entries are no skip characters") << QByteArray(" G1") << SkipOnly({" O"})
                                                              << QByteArray("N010  G1");
        QTest::newRow("LF, no final break") << QByteArray("G1\nG2") << defaults << QByteArray("N010G1\nN020G2");
    }
    void numberHighLight()
    {
        QFETCH(QByteArray, lines);
        QFETCH(NumberingSettings, settings);
        QFETCH(QByteArray, expected);
        const NcResult result = NumberHighLightText(View(lines), settings);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // RenumberText takes the number to write (40) directly and reports through LineNumbered
    // whether it wrote one.
    void renumberTextReportsWhetherItNumbered()
    {
        const NumberingSettings settings;
        const SkipSet skip = SkipSet::FromSkipChars(settings.SkipChars);
        const RenumberedLine numbered = RenumberText("N5 G01", skip, 40, settings);
        QCOMPARE(numbered.text, std::string("N040G01"));
        QVERIFY(numbered.LineNumbered);
        // A skip line comes back unchanged, old number and all.
        const RenumberedLine skipped = RenumberText("(N5)", skip, 40, settings);
        QCOMPARE(skipped.text, std::string("(N5)"));
        QVERIFY(!skipped.LineNumbered);
        // A one-character line is not numbered, as in selection numbering.
        QVERIFY(!RenumberText("X", skip, 40, settings).LineNumbered);
    }
};

REGISTER_TEST(BlockNumberTests);

#include "BlockNumberTests.moc"
