// The computations of the plug-ins, without windows: the statistics
// scanner and the cutting-data arithmetic.

#include "plugins/calc/CuttingData.h"
#include "plugins/stats/MStats.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include "support/TestRegistry.h"

// Checks the plug-ins' computations directly, with no window or COM layer. These are the G-code
// scanner that finds an axis's smallest and largest position, and the cutting-data helpers that
// read typed numbers, round to whole numbers, format box text and compute SFM, RPM and feed rate.
// Each test is table-driven: a _data slot builds named rows and the test slot runs once per row.
// blanksAfterTheLetter and positionsTheProgramReaches reuse axisRanges as their body, which works
// because their tables declare the same column names and types. The number readers signal failure
// with NaN, while CLng and the formulas return an empty optional.
class PluginLogicTest : public QObject {
    Q_OBJECT

private slots:
    void axisRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("axis");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // A program may span several lines, and the range covers every counted word of the axis on
        // all of them.
        QTest::newRow("negative and positive") << "X-5.5 Y1\nX12.25" << QChar(u'X') << true << -5.5 << 12.25;
        QTest::newRow("only negative") << "X-10 Y-20\nX-50 Y-2" << QChar(u'X') << true << -50.0 << -10.0;
        QTest::newRow("Y axis") << "X-10 Y-20\nX-50 Y-2" << QChar(u'Y') << true << -20.0 << -2.0;
        QTest::newRow("Z axis") << "G0 Z5.\nG1 Z-1.25 F100\nZ.1" << QChar(u'Z') << true << -1.25 << 5.0;
        // 1,5 is not a G-code number, so the whole word is skipped rather than read as 1 or 1.5,
        // leaving only Z2.
        QTest::newRow("comma in the number is no coordinate") << "Z1,5 Z2" << QChar(u'Z') << true << 2.0 << 2.0;
        QTest::newRow("lower case is an axis") << "x5 X2" << QChar(u'X') << true << 2.0 << 5.0;
        QTest::newRow("point without leading digit") << "X.5 X-.25" << QChar(u'X') << true << -0.25 << 0.5;
        QTest::newRow("plus sign") << "X+5 X1" << QChar(u'X') << true << 1.0 << 5.0;
        // Likewise X1.2.3 is dropped whole, not read as 1.2.
        QTest::newRow("second point is no coordinate") << "X1.2.3 X4" << QChar(u'X') << true << 4.0 << 4.0;
        QTest::newRow("CR LF lines") << "X1\r\nX2\r\n" << QChar(u'X') << true << 1.0 << 2.0;
        // The X inside the comment word MAX must not start a coordinate.
        QTest::newRow("comment word is not counted") << "X5 (MAX)" << QChar(u'X') << true << 5.0 << 5.0;
        QTest::newRow("coordinate in a comment is not counted") << "X2 (X-100) X3" << QChar(u'X') << true << 2.0 << 3.0;
        // An unclosed parenthesis comments out only the rest of its line, so X1 on the next line
        // still counts.
        QTest::newRow("open comment ends at the line end") << "(X99 NO CLOSE\nX1" << QChar(u'X') << true << 1.0 << 1.0;
        QTest::newRow("semicolon comment is not counted") << "X10 ; X-999" << QChar(u'X') << true << 10.0 << 10.0;
        // X-3 before the semicolon counts and gives the minimum, while X-999 after the semicolon
        // does not.
        QTest::newRow("semicolon comment ends at the line end") << "X10 ; X-999\nX-3;\nX4" << QChar(u'X') << true << -3.0 << 10.0;
        QTest::newRow("letter at the end is no coordinate") << "G0 X5\nM30 X" << QChar(u'X') << true << 5.0 << 5.0;
        QTest::newRow("sign alone is no coordinate") << "X- X5 X+" << QChar(u'X') << true << 5.0 << 5.0;
        // Four hundred nines exceed the largest double (about 1.8e308), so that word is dropped
        // and X1 alone remains.
        QTest::newRow("absurd number is ignored") << QStringLiteral("X1 X") + QString(400, u'9') << QChar(u'X') << true << 1.0 << 1.0;
        // With no word for the axis found is false, and the minimum and maximum are not compared.
        QTest::newRow("axis missing") << "N10 G01 Y5" << QChar(u'X') << false << 0.0 << 0.0;
        QTest::newRow("empty program") << "" << QChar(u'X') << false << 0.0 << 0.0;
    }
    void axisRanges()
    {
        QFETCH(QString, text);
        QFETCH(QChar, axis);
        QFETCH(bool, found);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        // GetAxisRange takes a std::string, so the row text is converted to UTF-8 first.
        const std::string program = text.toStdString();
        // The QChar axis is narrowed to char; every row uses an ASCII letter.
        const AxisRange range = GetAxisRange(program, char(axis.unicode()));
        QCOMPARE(range.found, found);
        if (found) {
            QCOMPARE(range.minimum, minimum);
            QCOMPARE(range.maximum, maximum);
        }
    }

    // Some CAM posts write a blank between the letter and its number, which
    // controls read past: those values count toward the extents too. A letter
    // followed by blanks and no number is still no coordinate.
    void blanksAfterTheLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("axis");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // The same program is read for all three axes. For Z the values are 0.25, -0.003253 and
        // -0.01 (from Z -0.01), so the range is -0.01 to 0.25.
        const QString vcarve = QStringLiteral("G0 Z 0.25\nG1 X 0.027623 Y 0.096259 Z-0.003253\n"
                                              "G1 X 1.5 Y -0.5 Z -0.01\n");
        QTest::newRow("V-carve, X") << vcarve << QChar(u'X') << true << 0.027623 << 1.5;
        QTest::newRow("V-carve, Y") << vcarve << QChar(u'Y') << true << -0.5 << 0.096259;
        QTest::newRow("V-carve, Z") << vcarve << QChar(u'Z') << true << -0.01 << 0.25;
        QTest::newRow("only words with a blank") << "X 2 Y1 X 3" << QChar(u'X') << true << 2.0 << 3.0;
        // Blanks may be spaces or tabs in any mix: X   -5 gives the minimum and X\t7 the maximum.
        QTest::newRow("several spaces, tab") << "X1 X   -5\tX\t7 X \t 2" << QChar(u'X') << true << -5.0 << 7.0;
        QTest::newRow("point forms") << "X1 X .5 X -.25 X 3." << QChar(u'X') << true << -0.25 << 3.0;
        QTest::newRow("comma in the number is no coordinate") << "Z1 Z 1,5 Z\t-2,5 Z -2" << QChar(u'Z') << true << -2.0 << 1.0;
        // In G1 X Y-9 the X has only a blank before the next letter, so it has no number, and Y-9
        // is not an X value.
        QTest::newRow("letter, blanks, then nothing") << "X5\nG1 X Y-9\nX \nX " << QChar(u'X') << true << 5.0 << 5.0;
        // A comment after the blanks ends the word, so -100 and -200 are not read as X values.
        QTest::newRow("letter, blanks, comment") << "X5 X (-100) X ;-200" << QChar(u'X') << true << 5.0 << 5.0;
        QTest::newRow("letter, blanks, sign alone") << "X5 X - 9 X + 1" << QChar(u'X') << true << 5.0 << 5.0;
        QTest::newRow("letter ending a comment word") << "X5 (MAX 99)" << QChar(u'X') << true << 5.0 << 5.0;
    }
    // Runs the axisRanges checks on this slot's own table.
    void blanksAfterTheLetter() { axisRanges(); }

    // The positions the program reaches, read as the NC commands read them: moves under G91 add
    // to the position, machine positions and settings do not count, lower-case words do, words
    // of a longer word do not, and the sums are exact.
    void positionsTheProgramReaches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("axis");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // Trace: X0 sets 0, G91 X5 moves to 5, X5 still under G91 moves to 10, and G90 X-1 goes to
        // -1, so the range is -1 to 10.
        QTest::newRow("moves under G91") << "G90 X0\nG91 X5\nX5\nG90 X-1" << QChar(u'X') << true << -1.0 << 10.0;
        // Z-2 on the G28 G91 line is not a counted position, so only 5 and 1 count.
        QTest::newRow("reference return under G91") << "G0 Z5.\nG28 G91 Z-2.\nG90 Z1" << QChar(u'Z') << true << 1.0 << 5.0;
        // An incremental move with no known start is not counted, so X1 under G90 is the only
        // position.
        QTest::newRow("move before any position") << "G91 X50\nG90 X1" << QChar(u'X') << true << 1.0 << 1.0;
        // G53 moves in machine coordinates, which do not count, so Z-300 is left out.
        QTest::newRow("machine coordinates") << "G0 Z5\nG53 G0 Z-300" << QChar(u'Z') << true << 5.0 << 5.0;
        // The words on G10 and G92 lines set values rather than positions; only X1 counts.
        QTest::newRow("settings") << "G10 L2 P1 X-200\nG92 X900\nX1" << QChar(u'X') << true << 1.0 << 1.0;
        QTest::newRow("lower case in a lathe arc") << "G0 Z0\nG2 X2.0 z-6.268 I1.73205 K-1.0" << QChar(u'Z') << true
                                                   << -6.268 << 0.0;
        // IX, FMAX and DX are longer words that contain X; only the X+1 of L X+1 is an X word.
        QTest::newRow("letter glued to a letter") << "L X+1\nL IX+10 R0 FMAX5\nDX7" << QChar(u'X') << true << 1.0 << 1.0;
        QTest::newRow("named parameter") << "#<x1> = 9\nX1" << QChar(u'X') << true << 1.0 << 1.0;
        // X#1 cannot be read, so the position becomes unknown and the incremental X100 after it is
        // not counted; X2 under G90 makes the position known again.
        QTest::newRow("unreadable word leaves the position unknown") << "X1\nX#1\nG91 X100\nG90 X2" << QChar(u'X')
                                                                     << true << 1.0 << 2.0;
    }
    // Runs the axisRanges checks on the modal and incremental rows above.
    void positionsTheProgramReaches() { axisRanges(); }

    // Sums of moves and the extent are exact, not what adding doubles gives.
    void sumsAreExact()
    {
        // In doubles 0.1 + 0.2 is 0.30000000000000004, so an exact == 0.3 shows the G91 sum is not
        // plain double addition.
        const AxisRange range = GetXRange("X0\nG91\nX0.1\nX0.2");
        QVERIFY(range.found);
        QVERIFY(range.maximum == 0.3);
        const AxisRange extent = GetXRange("X0.1\nX0.3");
        // Likewise 0.3 - 0.1 in doubles is 0.19999999999999998, yet the extent must equal 0.2
        // exactly.
        QVERIFY(extent.Dimension() == 0.2);
    }

    // The extent along an axis is the distance between its extremes, also
    // when both lie on one side of zero.
    void dimensionIsLargestMinusSmallest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("dimension");
        // 12.25 - (-5.5) = 17.75; in the both-negative row, -10 - (-50) = 40.
        QTest::newRow("across zero") << "X-5.5 X12.25" << 17.75;
        QTest::newRow("both positive") << "X10 X50" << 40.0;
        QTest::newRow("both negative") << "X-50 X-10" << 40.0;
        // A single value is both extremes, so the extent is zero.
        QTest::newRow("one value") << "X7" << 0.0;
    }
    void dimensionIsLargestMinusSmallest()
    {
        QFETCH(QString, text);
        QFETCH(double, dimension);
        QCOMPARE(GetXRange(text.toStdString()).Dimension(), dimension);
    }

    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "1.5" << 1.5;
        // Comma and point are both read as the decimal separator, and ,5 reads as 0.5.
        QTest::newRow("comma") << "1,5" << 1.5;
        QTest::newRow("comma first") << ",5" << 0.5;
        // Blanks anywhere are dropped before reading, so " 2 000 " is 2000.
        QTest::newRow("blanks ignored") << " 2 000 " << 2000.0;
        QTest::newRow("negative") << "-0.125" << -0.125;
        QTest::newRow("plus") << "+3" << 3.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // QCOMPARE counts two NaNs as equal, so the NaN rows check that the text is rejected.
        QTest::newRow("letter without exponent digits") << "1e" << qQNaN();
        QTest::newRow("trailing words") << "12abc" << qQNaN();
        QTest::newRow("second separator") << "1.5.2" << qQNaN();
        // Mixing a group mark and a decimal mark is rejected here, whereas ReadWholeNumber reads
        // 1,200.5.
        QTest::newRow("thousands and decimals") << "1,000.50" << qQNaN();
        // A single separator is always decimal: three-decimal inch sizes.
        QTest::newRow("comma with three decimals") << "1,375" << 1.375;
        QTest::newRow("comma with three decimals, 2 1/8") << "2,125" << 2.125;
        // In a decimal box 1,000 is one, not a thousand.
        QTest::newRow("comma and three zeros") << "1,000" << 1.0;
        QTest::newRow("negative comma with three decimals") << "-12,345" << -12.345;
        QTest::newRow("comma after zero is decimal") << "0,125" << 0.125;
        QTest::newRow("comma with two decimals") << "1,25" << 1.25;
        QTest::newRow("point with three decimals") << "1.000" << 1.0;
        QTest::newRow("words") << "abc" << qQNaN();
        QTest::newRow("sign only") << "-" << qQNaN();
        // Empty or blank text reads as zero, not as a failure.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blank") << "  " << 0.0;
        QTest::newRow("many digits kept") << "0.1234567890123" << 0.1234567890123;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ReadNumber(text), value);
    }

    // Whole-number boxes (speeds): a comma before exactly three digits
    // groups thousands; any other comma is still the decimal point.
    void readWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // A comma followed by exactly three digits is a group mark here: 1,200 is 1200, where
        // ReadNumber reads 1.2.
        QTest::newRow("thousands") << "1,200" << 1200.0;
        QTest::newRow("thousands of a zero") << "1,000" << 1000.0;
        QTest::newRow("millions") << "12,000,000" << 12000000.0;
        QTest::newRow("negative") << "-2,292" << -2292.0;
        QTest::newRow("then decimals") << "1,200.5" << 1200.5;
        // One, two or four digits after the comma make it a decimal point: 1,2 and 1,2000 are both
        // 1.2.
        QTest::newRow("one decimal") << "1,2" << 1.2;
        QTest::newRow("two decimals") << "1,25" << 1.25;
        QTest::newRow("four digits") << "1,2000" << 1.2;
        // With no digit before it, the comma is not a group mark, so ,200 is 0.2.
        QTest::newRow("comma first") << ",200" << 0.2;
        // A group comma followed by a decimal comma is rejected.
        QTest::newRow("group then decimal comma") << "1,200,5" << qQNaN();
        // A point is never a group mark, so 1.200 is 1.2.
        QTest::newRow("point stays decimal") << "1.200" << 1.2;
        QTest::newRow("plain") << "2292" << 2292.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("words") << "1,200rpm" << qQNaN();
        QTest::newRow("empty") << "" << 0.0;
    }
    void readWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ReadWholeNumber(text), value);
    }

    void clngRoundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("result");
        // Exact halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2 and 196.5 to 196.
        QTest::newRow("2.5") << 2.5 << true << 2;
        QTest::newRow("3.5") << 3.5 << true << 4;
        QTest::newRow("-2.5") << -2.5 << true << -2;
        QTest::newRow("196.5") << 196.5 << true << 196;
        // The range is that of a 32-bit int: 2147483647.4 rounds down into it, while 2147483648
        // and -2147483649 lie outside and give no value.
        QTest::newRow("largest") << 2147483647.4 << true << 2147483647;
        QTest::newRow("overflow") << 2147483648.0 << false << 0;
        QTest::newRow("negative overflow") << -2147483649.0 << false << 0;
        // NaN gives no value either.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    }
    void clngRoundsHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(int, result);
        const std::optional<std::int32_t> rounded = CLng(value);
        QCOMPARE(rounded.has_value(), fits);
        if (fits)
            QCOMPARE(*rounded, result);
    }

    // What a box shows once left: rounded to the format's decimals, halves
    // away from zero as the typed digits read.
    void formatRoundsTheDisplay_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed pads") << 1.5 << int(InputFormat::Fixed) << "1.50";
        QTest::newRow("fixed whole") << 2.0 << int(InputFormat::Fixed) << "2.00";
        QTest::newRow("fixed rounds 1/8 up") << 0.125 << int(InputFormat::Fixed) << "0.13";
        // The double nearest 1.005 lies just below it, so rounding the stored value would give
        // 1.00; the expected 1.01 comes from rounding the decimal digits as typed.
        QTest::newRow("fixed rounds as typed, not as stored") << 1.005 << int(InputFormat::Fixed) << "1.01";
        QTest::newRow("fixed rounds down") << 0.994 << int(InputFormat::Fixed) << "0.99";
        QTest::newRow("fixed carries into the units") << 9.995 << int(InputFormat::Fixed) << "10.00";
        QTest::newRow("fixed negative half away from zero") << -0.125 << int(InputFormat::Fixed) << "-0.13";
        // A value that rounds to zero is shown without a minus sign, and so is -0.0.
        QTest::newRow("fixed tiny negative is zero") << -0.001 << int(InputFormat::Fixed) << "0.00";
        QTest::newRow("fixed negative zero") << -0.0 << int(InputFormat::Fixed) << "0.00";
        // UpToFour keeps up to four decimals and drops trailing zeros, so 0.005 stays 0.005 and
        // 2.0 becomes 2.
        QTest::newRow("four places") << 0.005 << int(InputFormat::UpToFour) << "0.005";
        QTest::newRow("four places rounds") << 0.12345 << int(InputFormat::UpToFour) << "0.1235";
        QTest::newRow("four places small feed") << 0.00025 << int(InputFormat::UpToFour) << "0.0003";
        QTest::newRow("four places to nothing") << 0.00004 << int(InputFormat::UpToFour) << "0";
        // 0.99996 rounds up to 1.0000, and the trailing zeros and point are dropped.
        QTest::newRow("four places carries") << 0.99996 << int(InputFormat::UpToFour) << "1";
        QTest::newRow("four places whole") << 2.0 << int(InputFormat::UpToFour) << "2";
        // None shows the value's digits without rounding.
        QTest::newRow("no format leaves the digits") << 0.12345 << int(InputFormat::None) << "0.12345";
    }
    void formatRoundsTheDisplay()
    {
        QFETCH(double, value);
        QFETCH(int, format);
        QFETCH(QString, text);
        QCOMPARE(FormatInput(value, InputFormat(format)), text);
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("result");   // "" for the calculation error
        QTest::newRow("sfm 2 x 1000") << "sfm" << 2.0 << 1000 << "524";
        // Per their names, this row and the next check that the result is rounded half to even.
        QTest::newRow("sfm half to even") << "sfm" << 1.0 << 750 << "196";
        QTest::newRow("sfm 1/8 inch at full precision") << "sfm" << 0.125 << 10000 << "328";
        QTest::newRow("sfm overflow") << "sfm" << 100000.0 << 100000 << "";
        QTest::newRow("rpm 300 sfm, 0.5 inch") << "rpm" << 0.5 << 300 << "2292";
        QTest::newRow("rpm half to even") << "rpm" << 1.0 << 75 << "286";
        QTest::newRow("rpm zero diameter") << "rpm" << 0.0 << 300 << "";
        // Zero for both inputs still fails, as a zero diameter alone already does.
        QTest::newRow("rpm nothing at all") << "rpm" << 0.0 << 0 << "";
        // 0.005 × 2292 = 11.46, and 0.00025 × 1000 = 0.25.
        QTest::newRow("ipm 0.005 x 2292") << "ipm" << 0.005 << 2292 << "11.46";
        QTest::newRow("ipm small feed kept") << "ipm" << 0.00025 << 1000 << "0.25";
    }
    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(double, first);
        QFETCH(int, second);
        QFETCH(QString, result);
        QString got;
        if (formula == u"sfm") {
            // SurfaceFeetPerMinute takes the diameter first and the rpm second.
            const auto sfm = SurfaceFeetPerMinute(first, second);
            got = sfm ? QString::number(*sfm) : QString();
        } else if (formula == u"rpm") {
            // RevolutionsPerMinute takes the surface speed first and the diameter second, the
            // reverse of the table's column order.
            const auto rpm = RevolutionsPerMinute(second, first);
            got = rpm ? QString::number(*rpm) : QString();
        } else {
            const auto ipm = FeedRate(first, second);
            // The feed rate is printed with FormatSingle, giving 11.46 in the first ipm row; the
            // other two results print through QString::number.
            got = ipm ? FormatSingle(*ipm) : QString();
        }
        QCOMPARE(got, result);
    }
};

REGISTER_TEST(PluginLogicTest);

#include "PluginLogicTest.moc"
