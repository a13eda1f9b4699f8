/*
 * Tests the NC text tools through their public calls: ShiftAddresses adding an AxisShift to axis
 * words, ConvertAxes switching between absolute and incremental values, ReadShiftValue reading the
 * shift boxes, and FindSyntaxFault with IsValidGCode and IsValidMCode for the syntax check. Most
 * slots are data-driven: a _data slot builds rows of input text, parameters and expected bytes,
 * and its twin fetches them by column name, makes one call and compares byte for byte through View
 * and Bytes. Some slots reuse shifts() as their body, so their tables keep its three columns. The
 * fuzzer's property check is run again over its seed files. Both classes are registered at the
 * end, and the moc include supplies their Q_OBJECT code.
 */
#include "NcTestSupport.h"
#include "NcTextFuzzCheck.h"

#include "nc/MControl.h"
#include "nc/ShiftAddresses.h"
#include "nc/SyntaxCheck.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include "support/TestRegistry.h"

#include <cmath>


// Tests of ShiftAddresses, ConvertAxes and ReadShiftValue; a slot with a _data twin runs once per
// row, and QFETCH gives it that row's columns by name.
class ShiftAddressTests : public QObject {
    Q_OBJECT

private slots:
    // Each row holds an input, a shift per axis and the exact bytes expected, so the rows fix the
    // number format as much as the arithmetic. X10 + 5 gives X15, and X0 + 0.5 gives X.5 with no
    // zero before the point. Trailing zeros, leading zeros and a plus sign are never written back.
    void shifts_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<AxisShift>("shift");
        QTest::addColumn<QByteArray>("expected");
        const AxisShift x5{5, 0, 0};
        const AxisShift x1{1, 0, 0};
        // Only the X shift is non-zero here, so Y20 and the blank before it come through as
        // written.
        QTest::newRow("X only, blank kept") << QByteArray("X10 Y20") << x5 << QByteArray("X15 Y20");
        QTest::newRow("to zero") << QByteArray("X10") << AxisShift{-10, 0, 0} << QByteArray("X0");
        QTest::newRow("no zero before the point") << QByteArray("X0") << AxisShift{0.5, 0, 0} << QByteArray("X.5");
        QTest::newRow("negative below one") << QByteArray("X0") << AxisShift{-0.25, 0, 0} << QByteArray("X-.25");
        QTest::newRow("no trailing zeros") << QByteArray("X1.001") << x1 << QByteArray("X2.001");
        QTest::newRow("leading zeros go") << QByteArray("X010") << x5 << QByteArray("X15");
        QTest::newRow("plus sign goes") << QByteArray("X+5") << x5 << QByteArray("X10");
        QTest::newRow("two addresses together") << QByteArray("X10X20") << x5 << QByteArray("X15X25");
        // The last word has no line break after it and must still be read to its end: 7 + 1 gives
        // X8.
        QTest::newRow("last value without a break") << QByteArray("G01\r\nX7") << x1 << QByteArray("G01\r\nX8");
        // In doubles 0.1 + 0.2 is 0.30000000000000004; the expected X.3 shows that the sum is made
        // on the decimal digits as written.
        QTest::newRow("binary noise hidden") << QByteArray("X0.1") << AxisShift{0.2, 0, 0} << QByteArray("X.3");
        QTest::newRow("three axes, one pass") << QByteArray("X10Y20Z30") << AxisShift{5, -20, 0.5}
                                              << QByteArray("X15Y0Z30.5");
        // -0.5 + 0.5 is zero and is written without a sign. The point stays because X-0.5 was
        // written with one, unlike "to zero" above, where X10 had none.
        QTest::newRow("never minus zero") << QByteArray("X-0.5") << AxisShift{0.5, 0, 0} << QByteArray("X0.");
        QTest::newRow("lower case moves too, kept lower") << QByteArray("x10 X10") << x5 << QByteArray("x15 X15");
        // MAX ends in X and the last X has no number, so neither is a value and nothing moves.
        QTest::newRow("letter without a number") << QByteArray("MAX DEPTH X") << x5 << QByteArray("MAX DEPTH X");
        QTest::newRow("bracket comment") << QByteArray("X1 (X1 MAX) X2") << x1 << QByteArray("X2 (X1 MAX) X3");
        QTest::newRow("unclosed bracket ends at the line end")
            << QByteArray("(X1 NOTE\r\nX1") << x1 << QByteArray("(X1 NOTE\r\nX2");
        // A semicolon comment runs to the line end and hides the bracket inside it. Only the word
        // before the ";" and the one on the next line move.
        QTest::newRow("semicolon comment") << QByteArray("X1 ;X1 (X1)\nX1") << x1 << QByteArray("X2 ;X1 (X1)\nX2");
        // X1.2.3 cannot be read, but with a zero X shift it is not touched, so the call succeeds
        // and Y moves. The same text fails in refusesWhatItCannotRead, where X is shifted.
        QTest::newRow("zero shift leaves bad values alone") << QByteArray("X1.2.3 Y1") << AxisShift{0, 1, 0}
                                                            << QByteArray("X1.2.3 Y2");
        // 1e-20 is written with all twenty decimals and 1e20 with all twenty-one digits; neither
        // falls back to exponent form.
        QTest::newRow("tiny sum, no exponent") << QByteArray("X0") << AxisShift{1e-20, 0, 0}
                                               << QByteArray("X.00000000000000000001");
        QTest::newRow("huge sum, no exponent") << QByteArray("X0") << AxisShift{1e20, 0, 0}
                                               << QByteArray("X100000000000000000000");
        // The shift is the double nearest one third. It enters as its shortest round-trip decimal,
        // sixteen threes, and the sum keeps all of them.
        QTest::newRow("a shift of many digits, exactly") << QByteArray("X0") << AxisShift{1.0 / 3, 0, 0}
                                                         << QByteArray("X.3333333333333333");
        QTest::newRow("many decimals read") << QByteArray("X1.23456789") << x1 << QByteArray("X2.23456789");
        QTest::newRow("nothing to shift") << QByteArray("X1") << AxisShift{} << QByteArray("X1");
        // Most values move in one signed 64-bit sum; values near its bounds and shifts with more
        // decimals than the value take the exact way.
        QTest::newRow("across zero, up") << QByteArray("X-1.25") << AxisShift{2, 0, 0} << QByteArray("X.75");
        QTest::newRow("across zero, down") << QByteArray("X1.25") << AxisShift{-2, 0, 0} << QByteArray("X-.75");
        QTest::newRow("more decimals in the shift") << QByteArray("X1.5 Y-3") << AxisShift{0.125, 0.001, 0}
                                                    << QByteArray("X1.625 Y-2.999");
        // 4611686018427387903 is 2^62 - 1. These two rows move values across 2^62, upward and back
        // down, with both signs, so the last digit must come out exact on either side of that
        // bound.
        QTest::newRow("just below 2^62") << QByteArray("X4611686018427387903 Y-4611686018427387903")
                                         << AxisShift{1, -1, 0}
                                         << QByteArray("X4611686018427387904 Y-4611686018427387904");
        QTest::newRow("2^62") << QByteArray("X4611686018427387904 Y-4611686018427387904") << AxisShift{-1, 1, 0}
                              << QByteArray("X4611686018427387903 Y-4611686018427387903");
        // Nineteen decimals plus a shift of one decimal: 0.1234567890123456789 + 0.5 keeps every
        // digit.
        QTest::newRow("19 decimals, shifted") << QByteArray("X.1234567890123456789") << AxisShift{0.5, 0, 0}
                                              << QByteArray("X.6234567890123456789");
        // A whole result keeps the point its value was written with: a control reads "Y-10" as
        // -0.01 mm. A value written without one is written as before.
        QTest::newRow("point kept, to a whole number") << QByteArray("G0 Y0.") << AxisShift{0, -10, 0}
                                                       << QByteArray("G0 Y-10.");
        // 1.000 + 1 is 2. The zeros after the point go but the point itself stays, giving X2.
        QTest::newRow("point kept, trailing zeros go") << QByteArray("X1.000") << x1 << QByteArray("X2.");
        QTest::newRow("point kept at zero") << QByteArray("X10. Y.5") << AxisShift{-10, -0.5, 0}
                                            << QByteArray("X0. Y0.");
        // 1.23456789 + 0.76543211 is exactly 2.00000000, so all eight decimals vanish and X2.
        // remains.
        QTest::newRow("point kept, many decimals") << QByteArray("X1.23456789") << AxisShift{0.76543211, 0, 0}
                                                   << QByteArray("X2.");
        QTest::newRow("point kept, huge") << QByteArray("X0.") << AxisShift{1e20, 0, 0}
                                          << QByteArray("X100000000000000000000.");
        QTest::newRow("no point, none added") << QByteArray("X10 Y0") << AxisShift{-10, 2.5, 0}
                                              << QByteArray("X0 Y2.5");
        // The bolt circle's holes with "Comma Separator" on: the comma separates the words.
        QTest::newRow("comma before a letter") << QByteArray("X50,Y0\r\nX-50,Y0") << AxisShift{5, 1, 0}
                                               << QByteArray("X55,Y1\r\nX-45,Y1");
        // A comma after a number stays in place whatever follows it: a blank, a line break or the
        // end of the text. Only X moves here, so Y2 keeps its text.
        QTest::newRow("comma before a blank, a break, the end") << QByteArray("X1, Y2,\r\nX3,\nX4,")
                                                                << x1 << QByteArray("X2, Y2,\r\nX4,\nX5,");
    }
    // Shared body for every table with the input, shift and expected columns. A refused program
    // fails at QVERIFY before any text is compared.
    void shifts()
    {
        QFETCH(QByteArray, input);
        QFETCH(AxisShift, shift);
        QFETCH(QByteArray, expected);
        const NcResult result = ShiftAddresses(View(input), shift);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // Some CAM posts write a blank between the letter and its number, which controls read past:
    // such a value is shifted like any other and its blanks stay as written. A letter followed by
    // blanks and no number stays a letter without one.
    void blanksAfterTheLetter_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<AxisShift>("shift");
        QTest::addColumn<QByteArray>("expected");
        const AxisShift x5{5, 0, 0};
        const AxisShift all{1, -1, 0.5};
        QTest::newRow("space") << QByteArray("G1 X 10 Y20") << x5 << QByteArray("G1 X 15 Y20");
        QTest::newRow("several spaces") << QByteArray("X   10") << x5 << QByteArray("X   15");
        // X\t-0.25 + 1 = 0.75: the sign and digits after the tab are replaced, and the tab stays.
        QTest::newRow("tab, sign after it") << QByteArray("X\t-0.25") << AxisShift{1, 0, 0} << QByteArray("X\t.75");
        QTest::newRow("blanks and tabs mixed") << QByteArray("X \t 1\r\nY\t 2") << AxisShift{1, 1, 0}
                                               << QByteArray("X \t 2\r\nY\t 3");
        QTest::newRow("point forms") << QByteArray("X .5 Y 10. Z -.25") << all << QByteArray("X 1.5 Y 9. Z .25");
        QTest::newRow("plus sign") << QByteArray("X +5") << x5 << QByteArray("X 10");
        // Each axis moves by its own amount. 0.027623 + 1 gives 1.027623, 0.096259 - 1 gives
        // -.903741 after its blank, and -0.003253 + 0.5 gives .496747, still glued to Z.
        QTest::newRow("V-carve block") << QByteArray("G1 X 0.027623 Y 0.096259 Z-0.003253") << all
                                       << QByteArray("G1 X 1.027623 Y -.903741 Z.496747");
        QTest::newRow("comma after the number") << QByteArray("X 50, Y 0") << AxisShift{5, 1, 0}
                                                << QByteArray("X 55, Y 1");
        // X followed by blanks and then Y is a letter without a number. The 5 belongs to Y and
        // becomes 6.
        QTest::newRow("letter, blanks, then another word") << QByteArray("G1 X Y 5") << AxisShift{5, 1, 0}
                                                           << QByteArray("G1 X Y 6");
        QTest::newRow("letter, blanks, line end") << QByteArray("X \r\nX\t\nX 1\nX ") << x5
                                                  << QByteArray("X \r\nX\t\nX 6\nX ");
        // Both 5s sit inside comments, so neither X has a number and nothing changes.
        QTest::newRow("letter, blanks, comment") << QByteArray("X (COMMENT 5) X ;5") << x5
                                                 << QByteArray("X (COMMENT 5) X ;5");
        QTest::newRow("letter ending a comment word") << QByteArray("X1 (MAX 5) X 2") << AxisShift{1, 0, 0}
                                                      << QByteArray("X2 (MAX 5) X 3");
        // Only axis words move; M, S and F keep their values and their blanks.
        QTest::newRow("other letters keep their blanks") << QByteArray("M 3 S 1000 F 100 X 1") << all
                                                         << QByteArray("M 3 S 1000 F 100 X 2");
    }
    // Runs shifts() on this slot's rows. QFETCH reads the current row by column name, so this
    // table only needs the same three columns.
    void blanksAfterTheLetter() { shifts(); }

    // Every value written means on the machine what the program meant: the exact sum in the
    // shortest form, moves under G91 and machine positions or settings left, a drilling cycle's
    // R plane moved with Z, lower-case words shifted, words of a longer word left.
    void keepsTheProgramsMeaning_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<AxisShift>("shift");
        QTest::addColumn<QByteArray>("expected");
        const AxisShift x5{5, 0, 0};
        const AxisShift z5{0, 0, 5};
        const AxisShift xz10{10, 0, 10};
        QTest::newRow("exact sum, V-carve value") << QByteArray("G1 X-5.073134") << x5 << QByteArray("G1 X-.073134");
        // -0.013473 + 0.0127 = -0.000773, although the shift has fewer decimals than the value.
        QTest::newRow("exact sum, small depth") << QByteArray("G1 Z-0.013473") << AxisShift{0, 0, 0.0127}
                                                << QByteArray("G1 Z-.000773");
        // 123456789.1234567 has sixteen significant digits, and 123456794.1234567 must come out
        // with all of them.
        QTest::newRow("exact sum, more digits than a double holds")
            << QByteArray("X123456789.1234567") << x5 << QByteArray("X123456794.1234567");
        // Under G91 an X word is a distance, not a position, so it is left as written.
        QTest::newRow("incremental block stays") << QByteArray("G91 G01 X5") << AxisShift{10, 0, 0}
                                                 << QByteArray("G91 G01 X5");
        // G28 with G91 on the same line leaves Z0. alone. The G90 on the third line makes Z10. a
        // position again, so it moves to Z15.
        QTest::newRow("reference return under G91")
            << QByteArray("G0 Z50.\nG28 G91 Z0.\nG90 G0 Z10.") << z5 << QByteArray("G0 Z55.\nG28 G91 Z0.\nG90 G0 Z15.");
        QTest::newRow("G91 until G90") << QByteArray("X1\nG91\nX5\nX-2\nG90 X3") << x5
                                       << QByteArray("X6\nG91\nX5\nX-2\nG90 X8");
        // G91.1 is a different code from G91: absolute mode stays on and X5 moves to X10.
        QTest::newRow("G91.1 is no G91") << QByteArray("G91.1\nX5") << x5 << QByteArray("G91.1\nX10");
        // The G53 line's Z0 stays, and the next line's Z moves again.
        QTest::newRow("machine coordinates") << QByteArray("G53 G0 Z0\nG0 Z1") << z5 << QByteArray("G53 G0 Z0\nG0 Z6");
        // Values in a G10 or G92 line are settings, so they stay; the words on the following line
        // move.
        QTest::newRow("offset setting") << QByteArray("G10 L2 P1 X-200 Z-300\nX1") << xz10
                                        << QByteArray("G10 L2 P1 X-200 Z-300\nX11");
        QTest::newRow("position setting") << QByteArray("G92 X0 Z0\nX1 Z1") << xz10
                                          << QByteArray("G92 X0 Z0\nX11 Z11");
        // Only Z is shifted. While the cycle is active, Z-14 + 5 = -9 and R2 + 5 = 7. After G80
        // ends the cycle, the R2. on the last line stays.
        QTest::newRow("drilling cycle's R plane moves with Z")
            << QByteArray("G83 X15. Y-15. Z-14. R2. Q3. F100\nX30.\nG80\nG0 Z10. R2.") << z5
            << QByteArray("G83 X15. Y-15. Z-9. R7. Q3. F100\nX30.\nG80\nG0 Z15. R2.");
        // The cycle carries over to the second line, so r.5 + 10 gives r10.5. The g1 ends the
        // cycle, so the r1 on the third line stays. Lower-case words move and keep their case.
        QTest::newRow("cycle R in a later block, lower case")
            << QByteArray("g81 x1 z-3 r1\nx2 r.5\ng1 x3 r1") << xz10 << QByteArray("g81 x11 z7 r11\nx12 r10.5\ng1 x13 r1");
        // An R in an arc block is a radius and stays, even with a Z shift of 10.
        QTest::newRow("arc radius stays") << QByteArray("G2 X10 Y0 R5\nG3 X0 R5 Z1") << xz10
                                          << QByteArray("G2 X20 Y0 R5\nG3 X10 R5 Z11");
        // The cycle's R moves only with the Z shift, which is zero here.
        QTest::newRow("cycle R only with a Z shift") << QByteArray("G81 X1 Z-3 R1") << x5
                                                     << QByteArray("G81 X6 Z-3 R1");
        // Under G91 the cycle's Z and R are incremental too, so all of its words stay.
        QTest::newRow("cycle under G91 stays") << QByteArray("G91 G81 X5 Z-3 R-1") << xz10
                                               << QByteArray("G91 G81 X5 Z-3 R-1");
        // X has no shift here, so X2.0 keeps its trailing zero. Only z moves, from -6.268 to
        // -5.268.
        QTest::newRow("lower case in a lathe arc")
            << QByteArray("G2 X2.0 z-6.268 I1.73205 K-1.0") << AxisShift{0, 0, 1}
            << QByteArray("G2 X2.0 z-5.268 I1.73205 K-1.0");
        // IX, FMAX5, DX5 and max are words of more than one letter and are left whole. The lone
        // X+10 loses its plus sign and becomes X15.
        QTest::newRow("letter glued to a letter") << QByteArray("L IX+10 R0\nL X+10 FMAX5 DX5 max") << x5
                                                  << QByteArray("L IX+10 R0\nL X15 FMAX5 DX5 max");
        // A letter right after digits starts a new word: N10X5 moves to X10.
        QTest::newRow("letter after digits") << QByteArray("G1X10\nN10X5") << x5 << QByteArray("G1X15\nN10X10");
        // Letters inside #<...> form a parameter's name, not addresses, so only the G1 line's X
        // moves.
        QTest::newRow("named parameter") << QByteArray("#<x1> = 5 #<z> = 2\nG1 X1") << AxisShift{5, 0, 1}
                                         << QByteArray("#<x1> = 5 #<z> = 2\nG1 X6");
    }
    void keepsTheProgramsMeaning() { shifts(); }

    // Every line comes through whole, also when the shifted text outgrows the room first made
    // for it many times over: a megabyte-long program crosses many stretches of the output
    // buffer and a move of the buffer.
    void longTextShiftedCompletely_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("wholeShift");  // the shift is this plus 0.25
        QTest::newRow("a few thousand lines") << 3000 << 2;
        // 200,000 lines of about 17 bytes make a program of some 3.5 MB. Each X grows from up to
        // six digits to a seven-digit whole part with ".25" after it.
        QTest::newRow("past its first room many times over") << 200000 << 1234567;
    }

    // 0.25 is exact in binary, so the double shift wholeShift + 0.25 agrees with the expected text
    // built as i + wholeShift followed by ".25". For example, with a shift of 2.25, "G01 X0 Y1.5"
    // becomes "G01 X2.25 Y1.5".
    void longTextShiftedCompletely()
    {
        QFETCH(int, lines);
        QFETCH(int, wholeShift);
        QByteArray program;
        QByteArray expected;
        for (int i = 0; i < lines; ++i) {
            program += "G01 X" + QByteArray::number(i) + " Y1.5\r\n";
            expected += "G01 X" + QByteArray::number(i + wholeShift) + ".25 Y1.5\r\n";
        }
        const NcResult result = ShiftAddresses(View(program), AxisShift{wholeShift + 0.25, 0, 0});
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // Values longer than a 64-bit integer holds, or than 128 bits hold, are read and added
    // exactly: nothing is rounded to what a double holds (the sanitizer tree halts on a read
    // past 64 or 128 bits on the way).
    void valuesOfManyDigits_data()
    {
        // "shift" adds 1 on X; "incremental" and "absolute" choose the ConvertAxes direction, with
        // default NumberingSettings.
        QTest::addColumn<QByteArray>("procedure");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray forty = "1234567890123456789012345678901234567890";
        // 999999999999999999 + 1 carries through all eighteen nines, giving 1 followed by eighteen
        // zeros.
        QTest::newRow("18 digits") << QByteArray("shift") << QByteArray("X999999999999999999")
                                   << QByteArray("X1000000000000000000");
        QTest::newRow("19 digits") << QByteArray("shift") << QByteArray("X9999999999999999999")
                                   << QByteArray("X10000000000000000000");
        // -9999999999999999999 + 1 = -9999999999999999998: the value's size shrinks, so no carry
        // runs and only the last digit changes.
        QTest::newRow("19 digits, minus") << QByteArray("shift") << QByteArray("X-9999999999999999999")
                                          << QByteArray("X-9999999999999999998");
        QTest::newRow("20 digits, plus") << QByteArray("shift") << QByteArray("X+12345678901234567890")
                                         << QByteArray("X12345678901234567891");
        // forty ends in 0, so adding 1 gives its first 39 digits followed by "1".
        QTest::newRow("40 digits") << QByteArray("shift") << "X" + forty << "X" + forty.left(39) + "1";
        // -forty + 1 is -(forty - 1), so the final "90" becomes "89".
        QTest::newRow("40 digits, minus") << QByteArray("shift") << "X-" + forty << "X-" + forty.left(38) + "89";
        QTest::newRow("19 digits and decimals") << QByteArray("shift") << QByteArray("X9999999999999999999.25")
                                                << QByteArray("X10000000000000000000.25");
        QTest::newRow("18 digits with the point among them") << QByteArray("shift")
                                                             << QByteArray("X99999999999999999.9")
                                                             << QByteArray("X100000000000000000.9");
        // -0.9999999999999999999 + 1 leaves only the nineteenth decimal, written
        // .0000000000000000001.
        QTest::newRow("19 decimals") << QByteArray("shift") << QByteArray("X-.9999999999999999999")
                                     << QByteArray("X.0000000000000000001");
        // The twenty whole digits end in 0 and become ...91 after adding 1. The fraction's final 0
        // is a trailing zero and goes, leaving its first 19 digits.
        QTest::newRow("40 digits with a point") << QByteArray("shift") << "X" + forty.left(20) + "." + forty.mid(20)
                                                << "X" + forty.left(19) + "1." + forty.mid(20, 19);
        // ConvertAxes writes its results with four decimals, unlike the shift. The first X0 stays,
        // and the second X becomes its distance from the first.
        QTest::newRow("to incremental, 19 digits") << QByteArray("incremental")
                                                   << QByteArray("X0\r\nX9999999999999999999")
                                                   << QByteArray("X0\r\nX9999999999999999999.0000");
        // Going from X-forty to X0 is a distance of +forty, written without a sign and with four
        // decimals.
        QTest::newRow("to incremental, 40 digits first") << QByteArray("incremental") << "X-" + forty + "\nX0"
                                                         << "X-" + forty + "\nX" + forty + ".0000";
        // To absolute, each value is added to the position before it: 1 +
        // (-99999999999999999999.5) = -99999999999999999998.5.
        QTest::newRow("to absolute, 20 digits") << QByteArray("absolute")
                                                << QByteArray("X1\r\nX-99999999999999999999.5")
                                                << QByteArray("X1\r\nX-99999999999999999998.5000");
        // Past 128 bits: rounded to four decimals in decimal, a half away from zero.
        QTest::newRow("to absolute, 43 digits, a half up")
            << QByteArray("absolute") << QByteArray("X1\nX12345678901234567890123456789012345678.00005")
            << QByteArray("X1\nX12345678901234567890123456789012345679.0001");
        // 1 + ...678.00005 is ...679.00005, exactly a half at the fifth decimal, so it rounds up
        // to .0001. In the negative row, -1 plus the all-nines value carries into a new leading 1,
        // and .99995 rounds away from zero to a whole 1.
        QTest::newRow("to absolute, 43 digits, a half down, negative")
            << QByteArray("absolute") << QByteArray("X-1\nX-99999999999999999999999999999999999999.99995")
            << QByteArray("X-1\nX-100000000000000000000000000000000000001.0000");
        // .000049 is below a half at four decimals and is cut to .0000; the distance from X0 keeps
        // its minus sign.
        QTest::newRow("to incremental, 44 digits below a half")
            << QByteArray("incremental") << QByteArray("X0\nX-12345678901234567890123456789012345678.000049")
            << QByteArray("X0\nX-12345678901234567890123456789012345678.0000");
    }
    void valuesOfManyDigits()
    {
        QFETCH(QByteArray, procedure);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // The procedure column chooses the call; the shift is always +1 on X.
        const NcResult result = procedure == "shift" ? ShiftAddresses(View(input), AxisShift{1, 0, 0})
                                : procedure == "incremental"
                                    ? ConvertAxes(View(input), NumberingSettings{}, AxisConversion::ToIncremental)
                                    : ConvertAxes(View(input), NumberingSettings{}, AxisConversion::ToAbsolute);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // The fuzzer's seeds and a few long values keep what the fuzzer checks (a shift undone, an
    // axis switch undone, numbering stable), in this tree and its sanitizers too.
    void fuzzSeedsKeepTheProperties()
    {
        // The seed directory is found from a source-directory variable in the environment. The
        // empty-listing check makes a missing directory fail instead of passing with nothing
        // checked.
        const QDir seeds(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/nc/fuzz/seeds"));
        const QStringList names = seeds.entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        QList<QByteArray> inputs;
        for (const QString& name : names) {
            QFile file(seeds.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            inputs << file.readAll();
        }
        // The explicit length of 7 keeps the zero bytes inside the header; the char-pointer
        // constructor alone would stop at the first one.
        const QByteArray header("\x10\x27\0\0\x07\x03\x01", 7);  // 1.0000 on X, Y and Z
        // Two extra inputs behind the same header: a value with ten whole digits and four
        // decimals, and one of twenty digits.
        inputs << header + "X9999999999.9999 Y-9999999999 Z.0001\nN5 X1 (X2)\n"
               << header + "G01 X99999999999999999999 Y1\n";
        // No verdict is taken in this loop; each property is checked inside CheckInput.
        for (const QByteArray& input : inputs)
            ncfuzz::CheckInput(input.constData(), static_cast<std::size_t>(input.size()));
    }

    // Each row is a program the shift cannot read, with the line of its first bad value. Lines
    // count from 1 here, unlike SyntaxFault lines.
    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("line");
        QTest::newRow("two points") << QByteArray("G01\r\nX1.2.3") << qint64(2);
        QTest::newRow("comma") << QByteArray("X1\nX2\nG01 X1,5 Y2") << qint64(3);
        QTest::newRow("second sign") << QByteArray("X1-2") << qint64(1);
        QTest::newRow("Z on a later line") << QByteArray("X1\r\n(X1.2.3)\r\nZ--1") << qint64(3);
        QTest::newRow("two points after a blank") << QByteArray("X1\nY 1.2.3") << qint64(2);
        QTest::newRow("comma after a tab") << QByteArray("Z\t1,5") << qint64(1);
        QTest::newRow("sign or point without a digit") << QByteArray("G0 X1\nX- X. X,") << qint64(2);
        // A value a control reads that the shift cannot: the position it leaves is unknown.
        QTest::newRow("blanks both sides of the sign") << QByteArray("X1\nG1 X - 5 Y1") << qint64(2);
        QTest::newRow("blanks after a point") << QByteArray("X . 5") << qint64(1);
        QTest::newRow("parameter") << QByteArray("G0 X1\nG1 X#1") << qint64(2);
        QTest::newRow("expression") << QByteArray("G1 X[#1+2] Y1") << qint64(1);
        QTest::newRow("assignment") << QByteArray("G1 Y1\nX=10") << qint64(2);
        QTest::newRow("lower case, parameter") << QByteArray("G1 X1\nG1 z#3") << qint64(2);
        // Values under G91 are otherwise left as written, yet one that cannot be read still stops
        // the whole shift.
        QTest::newRow("under G91 too") << QByteArray("G91\nG1 X#1") << qint64(2);
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, line);
        // All three axes are shifted, so a bad value on any of them is reached.
        const NcResult result = ShiftAddresses(View(input), AxisShift{1, 1, 1});
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind, NcErrorKind::UnreadableValue);
        QCOMPARE(result.error->line, line);
        // A refusal returns no text at all, not even the part shifted before the fault.
        QVERIFY(result.text.empty());
    }

    // Reads what is typed into a shift box. Nothing or only blanks means 0, a point or a comma is
    // the decimal separator, and anything else gives no value.
    void readsTheBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("blanks") << "  " << true << 0.0;
        QTest::newRow("point") << "1.5" << true << 1.5;
        QTest::newRow("comma") << "-1,25" << true << -1.25;
        QTest::newRow("three decimals after a comma") << "1,375" << true << 1.375;
        QTest::newRow("blanks around") << " +2 " << true << 2.0;
        QTest::newRow("two separators") << "1,000.5" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("two numbers") << "1 2" << false << 0.0;
    }
    void readsTheBoxes()
    {
        QFETCH(QString, box);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::string text = box.toStdString();
        const std::optional<double> read = ReadShiftValue(text);
        QCOMPARE(read.has_value(), valid);
        // QCOMPARE on doubles compares fuzzily, and these expected values are exact binary
        // fractions anyway.
        if (valid)
            QCOMPARE(*read, value);
    }
};

class SyntaxCheckTests : public QObject {
    Q_OBJECT

private slots:
    // A row with an empty message expects no fault; its line value is then not compared.
    void firstFault_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("message");  // empty: no fault
        QTest::addColumn<qint64>("line");
        QTest::newRow("empty document") << QByteArray() << QString() << qint64(0);
        QTest::newRow("percent line skipped") << QByteArray("% G5\r\nG01") << QString() << qint64(0);
        QTest::newRow("G0 to G4, G05") << QByteArray("G0 G1 G2 G3 G4 G05 G09") << QString() << qint64(0);
        // G5 is invalid while G05 is valid, so the one-digit and two-digit forms are judged
        // separately.
        QTest::newRow("G5") << QByteArray("G01\r\nG5") << "Invalid GCode Number G5" << qint64(1);
        QTest::newRow("M5, M05, M900, M901") << QByteArray("M5 M05 M900 M901 M30") << QString() << qint64(0);
        QTest::newRow("M13") << QByteArray("M13") << "Invalid MCode Number M13" << qint64(0);
        QTest::newRow("words run together") << QByteArray("G01G02X1.") << QString() << qint64(0);
        // A word's number stops at the point, so G1.5 is checked as G1. After a sign or a blank
        // the word has no digits and is reported as a bare G.
        QTest::newRow("G1.5 reads as G1") << QByteArray("G1.5") << QString() << qint64(0);
        QTest::newRow("G-1 reads as G") << QByteArray("G-1") << "Invalid GCode Number G" << qint64(0);
        QTest::newRow("blank after the letter") << QByteArray("G 01") << "Invalid GCode Number G" << qint64(0);
        QTest::newRow("G after a comment") << QByteArray("(G5) G5") << "Invalid GCode Number G5" << qint64(0);
        QTest::newRow("G past a comment") << QByteArray("G01 (X) G5") << "Invalid GCode Number G5" << qint64(0);
        QTest::newRow("G inside a second comment") << QByteArray("G01 (A) X1 (G5)") << QString() << qint64(0);
        QTest::newRow("M past a comment") << QByteArray("M03 (SPINDLE) M13") << "Invalid MCode Number M13"
                                          << qint64(0);
        QTest::newRow("M inside a comment") << QByteArray("M03 (SPINDLE M13) M5") << QString() << qint64(0);
        // The bracket fault is reported rather than the invalid G5 before it.
        QTest::newRow("unclosed bracket first") << QByteArray("G5 X1. (GO HOME") << "Missed matched comment brackets."
                                                << qint64(0);
        QTest::newRow("closing bracket alone") << QByteArray("G01 X1 )") << "Missed matched comment brackets."
                                               << qint64(0);
        // Brackets are only counted: one of each on a line passes in any order, while a single one
        // fails.
        QTest::newRow("brackets in any order") << QByteArray(") G01 (") << QString() << qint64(0);
        QTest::newRow("semicolon comment") << QByteArray("G01 ; G5 (") << QString() << qint64(0);
        // A semicolon inside brackets starts no comment; the bracket closes and G5 is checked.
        QTest::newRow("semicolon inside brackets") << QByteArray("(A;B) G5") << "Invalid GCode Number G5"
                                                   << qint64(0);
        // G words are checked before M words on the same line, whatever their order.
        QTest::newRow("G before M on a line") << QByteArray("M13 G5") << "Invalid GCode Number G5" << qint64(0);
        QTest::newRow("first faulty line only") << QByteArray("G01\r\nM13\nG5") << "Invalid MCode Number M13"
                                                << qint64(1);
        QTest::newRow("invalid two- and three-digit words") << QByteArray("G100") << "Invalid GCode Number G100"
                                                            << qint64(0);
        QTest::newRow("G06") << QByteArray("G06") << "Invalid GCode Number G06" << qint64(0);
        QTest::newRow("G88") << QByteArray("G88") << "Invalid GCode Number G88" << qint64(0);
        QTest::newRow("G93") << QByteArray("G93") << "Invalid GCode Number G93" << qint64(0);
        QTest::newRow("M10") << QByteArray("M10") << "Invalid MCode Number M10" << qint64(0);
        // GOTO10 starts with G, so it reads as a G without digits. A G inside a word, as in SIGN
        // below, is not read.
        QTest::newRow("macro word") << QByteArray("GOTO10") << "Invalid GCode Number G" << qint64(0);
        QTest::newRow("lower case passes") << QByteArray("g01 m03") << QString() << qint64(0);
        QTest::newRow("lower case reported as capital") << QByteArray("g5") << "Invalid GCode Number G5"
                                                        << qint64(0);
        QTest::newRow("repeated letters end") << QByteArray("GGGG") << "Invalid GCode Number G" << qint64(0);
        QTest::newRow("LF lines") << QByteArray("G01\nG02\nM7\nG24\n") << "Invalid GCode Number G24" << qint64(3);
        QTest::newRow("nothing after the final break") << QByteArray("G01\r\n") << QString() << qint64(0);
        // Words are read as the NC commands read them.
        QTest::newRow("G inside a longer word") << QByteArray("#1 = SIGN[#2]\nG01") << QString() << qint64(0);
        QTest::newRow("M inside a longer word") << QByteArray("G01 (A)\nTRIM13 G01") << QString() << qint64(0);
        QTest::newRow("named parameter") << QByteArray("#<g5> = 1\n#<m13> = #<g5>\nG01") << QString() << qint64(0);
        QTest::newRow("after a named parameter") << QByteArray("#<a> = 1 G5") << "Invalid GCode Number G5"
                                                 << qint64(0);
        // A comment or a parameter that runs to the line end ends there: the next line is read.
        QTest::newRow("semicolon comment ends with its line") << QByteArray("G01 ; A\r\nG5")
                                                              << "Invalid GCode Number G5" << qint64(1);
        QTest::newRow("open bracket ends with its line") << QByteArray("G01 (A)\n(B\r\nG01")
                                                         << "Missed matched comment brackets." << qint64(1);
        QTest::newRow("named parameter ends with its line") << QByteArray("#<a = 1\nG5") << "Invalid GCode Number G5"
                                                            << qint64(1);
        // A percent anywhere on a line, even inside a comment, skips that line, so neither its G5
        // nor its open bracket is checked.
        QTest::newRow("percent inside a comment") << QByteArray("G5 (%)\nG01") << QString() << qint64(0);
        QTest::newRow("percent with a bracket fault") << QByteArray("% (\r\nM13 %\nG01") << QString() << qint64(0);
        QTest::newRow("percent on the line before") << QByteArray("%\nG5") << "Invalid GCode Number G5" << qint64(1);
        QTest::newRow("fault on the last line, no break") << QByteArray("G01\nX1 Y2 Z3 G01 M13")
                                                          << "Invalid MCode Number M13" << qint64(1);
    }
    void firstFault()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, message);
        QFETCH(qint64, line);
        const std::optional<SyntaxFault> fault = FindSyntaxFault(View(program));
        // A fault is expected exactly when the row has a message, and the line is only compared
        // when there is one.
        QCOMPARE(fault.has_value(), !message.isEmpty());
        if (fault) {
            QCOMPARE(QString::fromStdString(SyntaxFaultMessage(*fault)), message);
            QCOMPARE(fault->line, line);
        }
    }

    void codeTables()
    {
        // Every one- and two-digit word against the lists of valid codes.
        const QList<int> validG{0,  1,  2,  3,  4,  5,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 64, 65, 66, 67, 68, 69, 70,
                                71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 89, 90, 91,
                                92, 94, 95, 96, 97, 98, 99};
        const QList<int> validM{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 19, 20, 21, 22, 23,
                                24, 25, 26, 28, 29, 30, 41, 42, 53, 58, 60, 61, 62, 66, 67, 85,
                                86, 97, 98, 99};
        int g = 0;
        int m = 0;
        // Each code from 0 to 99 is asked in its two-digit form, 5 as "05", and compared with the
        // lists.
        for (int code = 0; code < 100; ++code) {
            const std::string two = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')).toStdString();
            QCOMPARE(IsValidGCode(two), validG.contains(code));
            QCOMPARE(IsValidMCode(two), validM.contains(code));
            g += IsValidGCode(two);
            m += IsValidMCode(two);
        }
        // One-digit forms are only counted. For G they must add 5 to the 87 valid two-digit codes
        // (G0 to G4, which firstFault accepts) to reach 92. For M all ten are valid.
        for (char digit = '0'; digit <= '9'; ++digit) {
            g += IsValidGCode(std::string(1, digit));
            m += IsValidMCode(std::string(1, digit));
        }
        QCOMPARE(g, 92);
        // 36 two-digit M codes, ten one-digit ones, M900 and M901 make 48.
        QCOMPARE(m + int(IsValidMCode("900")) + int(IsValidMCode("901")), 48);
        // Other three-digit words are refused, as are empty ones.
        QVERIFY(!IsValidMCode("902"));
        QVERIFY(!IsValidGCode("000"));
        QVERIFY(!IsValidGCode(""));
        QVERIFY(!IsValidMCode(""));
    }

    void megabyteLineEnds()
    {
        // Linear whatever the line: letters, digits and comments of a megabyte each.
        std::string line(1 << 20, 'G');
        // A line of one mebibyte of G letters: the first G has no digits and is the fault.
        QCOMPARE(FindSyntaxFault(line)->word, std::string("G"));
        // Built by append: GCC 12 at -O3 misreads "G" + std::string(...) as out of bounds.
        const std::string spaces = std::string("G01").append(1 << 20, ' ').append("M13");
        // A mebibyte of blanks separates G01 from M13, which must still be reached.
        QCOMPARE(FindSyntaxFault(spaces)->word, std::string("M13"));
        const std::string digits = std::string("G").append(1 << 20, '1');
        // The reported word is cut after 40 digits and ends in "...", however long the number.
        QCOMPARE(FindSyntaxFault(digits)->word, std::string("G").append(40, '1').append("..."));
        // 100,000 closed comments make 400,000 bytes on one line. Every G5 is inside brackets, so
        // there is no fault.
        std::string comments;
        for (int i = 0; i < 100000; ++i)
            comments += "(G5)";
        QVERIFY(!FindSyntaxFault(comments));
    }
};

REGISTER_TEST(ShiftAddressTests);
REGISTER_TEST(SyntaxCheckTests);

#include "ShiftAndSyntaxTests.moc"
