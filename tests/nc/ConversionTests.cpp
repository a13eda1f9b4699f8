#include "NcTestSupport.h"

#include "nc/MControl.h"
#include "nc/ShiftAddresses.h"
#include "plugins/stats/MStats.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include "support/TestRegistry.h"


namespace {

constexpr auto Inc = AxisConversion::ToIncremental;
constexpr auto Abs = AxisConversion::ToAbsolute;

// A coordinate word of a generated program: its axis and its value in millionths.
struct Word {
    char axis;
    std::int64_t millionths;
};

// The X, Y and Z words of every line of a program written as "G1 X.. Y.. Z..".
std::vector<std::vector<Word>> WordsOf(std::string_view program)
{
    std::vector<std::vector<Word>> blocks;
    std::size_t start = 0;
    while (start < program.size()) {
        std::size_t end = program.find('\n', start);
        if (end == std::string_view::npos)
            end = program.size();
        std::vector<Word> words;
        const std::string_view line = program.substr(start, end - start);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != 'X' && line[i] != 'Y' && line[i] != 'Z')
                continue;
            std::size_t j = i + 1;
            while (j < line.size() && line[j] != ' ')
                ++j;
            words.push_back(Word{line[i], MillionthsOf(line.substr(i + 1, j - i - 1))});
            i = j;
        }
        blocks.push_back(std::move(words));
        start = end + 1;
    }
    return blocks;
}

long long Power10(int k)
{
    long long p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// A value in units of the last of `decimals` decimals, written with all of them.
std::string Decimal(std::int64_t units, int decimals)
{
    std::int64_t scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const std::int64_t magnitude = units < 0 ? -units : units;
    char text[64];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%lld", units < 0 ? "-" : "", static_cast<long long>(magnitude));
    else
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "", static_cast<long long>(magnitude / scale),
                      decimals, static_cast<long long>(magnitude % scale));
    return text;
}

// A cutting program after a first block: moves in X and Y of up to `step` units of the last
// decimal, Z going down and up in steps of up to `zStep` units and now and then creeping in
// steps of a few units; some blocks move Z alone.
QByteArray GeneratedProgram(int decimals, int blocks, int step, int zStep, const char* firstBlock)
{
    std::mt19937 random(static_cast<unsigned>(decimals * 7919 + blocks));
    std::uniform_int_distribution<int> xy(-step, step);
    std::uniform_int_distribution<int> z(-zStep, zStep);
    std::uniform_int_distribution<int> creep(-40, 10);
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t depth = 0;
    std::string program = std::string(firstBlock) + "\n";
    for (int i = 0; i < blocks; ++i) {
        if (i % 50 < 10) {
            depth += creep(random);
            program += "G1 Z" + Decimal(depth, decimals) + "\n";
            continue;
        }
        x += xy(random);
        y += xy(random);
        depth += z(random);
        program += "G1 X" + Decimal(x, decimals) + " Y" + Decimal(y, decimals) + " Z" + Decimal(depth, decimals) + "\n";
    }
    return QByteArray::fromStdString(program);
}


// A program of six-decimal values with stretches under G91: absolute positions under G90, moves
// under G91 (the G91 and G90 words on lines of their own or in a block with moves), Z now and
// then creeping down in steps far below a ten-thousandth.
QByteArray ModalProgram(unsigned seed, int blocks)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-20000, 20000);
    std::uniform_int_distribution<int> creep(-40, 10);
    std::int64_t position[3] = {1234567, -7654321, 200000};
    std::string program = "G90 G0 X1.234567 Y-7.654321 Z0.200000\n";
    bool incremental = false;
    for (int i = 1; i <= blocks; ++i) {
        std::string block = "G1";
        if (i % 41 == 0) {
            incremental = !incremental;
            if (i % 3 == 0)
                program += incremental ? "G91\n" : "G90\n";
            else
                block = incremental ? "G91 G1" : "G90 G1";
        }
        const bool creeping = i % 50 < 8;
        for (int axis = creeping ? 2 : 0; axis < 3; ++axis) {
            const std::int64_t move = creeping ? creep(random) : step(random);
            position[axis] += move;
            block += std::string(" ") + static_cast<char>('X' + axis) +
                     Decimal(incremental ? move : position[axis], 6);
        }
        program += block + "\n";
    }
    return QByteArray::fromStdString(program);
}

// Where each word of each block takes its axis, in millionths. `modal`: as a control reads the
// program, values under G91 (from a G91 word until a G90) being moves; otherwise as the Part's
// absolute conversion takes a program: the first value of an axis is a position, every later one
// a move. `positions`: every value is a position.
enum class Reading { Modal, Moves, Positions };
std::vector<std::vector<Word>> PositionsOf(std::string_view program, Reading reading)
{
    std::vector<std::vector<Word>> blocks = WordsOf(program);
    std::int64_t position[3] = {};
    bool known[3] = {};
    bool incremental = false;
    std::size_t start = 0;
    for (std::vector<Word>& words : blocks) {
        std::size_t end = program.find('\n', start);
        if (end == std::string_view::npos)
            end = program.size();
        const std::string_view line = program.substr(start, end - start);
        start = end + 1;
        if (line.find("G91") != std::string_view::npos)
            incremental = true;
        if (line.find("G90") != std::string_view::npos)
            incremental = false;
        for (Word& word : words) {
            const int axis = word.axis - 'X';
            const bool move = reading == Reading::Modal ? incremental : reading == Reading::Moves && known[axis];
            position[axis] = move ? position[axis] + word.millionths : word.millionths;
            known[axis] = true;
            word.millionths = position[axis];
        }
    }
    return blocks;
}

// Every word of `result` takes its axis within `bound` millionths of where `original` takes it.
bool SamePositions(const std::vector<std::vector<Word>>& original, const std::vector<std::vector<Word>>& result,
                   std::int64_t bound, QByteArray& where)
{
    if (original.size() != result.size()) {
        where = "block count";
        return false;
    }
    for (std::size_t block = 0; block < original.size(); ++block) {
        if (original[block].size() != result[block].size()) {
            where = "words of block " + QByteArray::number(qulonglong(block + 1));
            return false;
        }
        for (std::size_t w = 0; w < original[block].size(); ++w) {
            if (std::abs(original[block][w].millionths - result[block][w].millionths) > bound) {
                where = "block " + QByteArray::number(qulonglong(block + 1)) + ", " + original[block][w].axis + ": " +
                        QByteArray::number(qlonglong(original[block][w].millionths)) + " became " +
                        QByteArray::number(qlonglong(result[block][w].millionths));
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class ConversionTests : public QObject {
    Q_OBJECT

private slots:
    void convertAxes_data()
    {
        QTest::addColumn<AxisConversion>("direction");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("to incremental") << Inc << QByteArray("G01 X10\r\nX20\r\nX25.5\r\nX20")
                                        << QByteArray("G01 X10\r\nX10.0000\r\nX5.5000\r\nX-5.5000");
        QTest::newRow("to absolute") << Abs << QByteArray("G01 X10\r\nX10\r\nX5.5\r\nX-5.5")
                                     << QByteArray("G01 X10\r\nX20.0000\r\nX25.5000\r\nX20.0000");
        QTest::newRow("block without the axis") << Inc << QByteArray("X10\r\nY5\r\nX20")
                                                << QByteArray("X10\r\nY5\r\nX10.0000");
        QTest::newRow("skip line, first value as written") << Inc << QByteArray("(X5)\r\nX10.\r\nX20")
                                                           << QByteArray("(X5)\r\nX10.\r\nX10.0000");
        QTest::newRow("three axes") << Inc << QByteArray("G01 X10 Y5 Z-1\r\nX20 Y10 Z-2")
                                    << QByteArray("G01 X10 Y5 Z-1\r\nX10.0000 Y5.0000 Z-1.0000");
        QTest::newRow("two in one block") << Inc << QByteArray("X10 X20") << QByteArray("X10 X10.0000");
        QTest::newRow("lower case is an axis, kept lower") << Inc << QByteArray("x10\r\nx20")
                                                           << QByteArray("x10\r\nx10.0000");
        QTest::newRow("axis without value") << Inc << QByteArray("X\r\nX10\r\nX20")
                                            << QByteArray("X\r\nX10\r\nX10.0000");
        QTest::newRow("value forms") << Inc << QByteArray("X10.\r\nX.5\r\nX+5\r\nX-.5")
                                     << QByteArray("X10.\r\nX-9.5000\r\nX4.5000\r\nX-5.5000");
        QTest::newRow("absolute from G91") << Abs << QByteArray("G91\r\nX1\r\nX1\r\nX1")
                                           << QByteArray("G91\r\nX1\r\nX2.0000\r\nX3.0000");
        QTest::newRow("absolute adds the moves exactly")
            << Abs << QByteArray("X0\r\nX0.00004\r\nX0.00004") << QByteArray("X0\r\nX0.0000\r\nX0.0001");
        QTest::newRow("rounds to four decimals") << Inc << QByteArray("X0\r\nX0.123456\r\nX0.5")
                                                 << QByteArray("X0\r\nX0.1235\r\nX0.3765");
        QTest::newRow("G words stay, a G91 block is a move already")
            << Inc << QByteArray("G90 X1\r\nG91 X3\r\nG90 X10") << QByteArray("G90 X1\r\nG91 X3\r\nG90 X6.0000");
        QTest::newRow("LF, mixed breaks kept") << Inc << QByteArray("X1\nX2\r\nX4\n")
                                               << QByteArray("X1\nX1.0000\r\nX2.0000\n");
        QTest::newRow("empty") << Inc << QByteArray() << QByteArray();
        // The bolt circle's holes with "Comma Separator" on.
        QTest::newRow("comma between words") << Inc << QByteArray("X0,Y0\r\nX50,Y0\r\nX0,Y50\r\nX-50,Y0")
                                             << QByteArray("X0,Y0\r\nX50.0000,Y0.0000\r\nX-50.0000,Y50.0000\r\n"
                                                           "X-50.0000,Y-50.0000");
        QTest::newRow("comma before a blank, at the line end") << Abs << QByteArray("X1, Y1,\r\nX2,\nX3,")
                                                              << QByteArray("X1, Y1,\r\nX3.0000,\nX6.0000,");
        QTest::newRow("semicolon comment") << Inc << QByteArray("G01 X10\r\nG01 X20 ;WAS X1,5 X15\r\nX30")
                                           << QByteArray("G01 X10\r\nG01 X10.0000 ;WAS X1,5 X15\r\nX10.0000");
        // Steps below half a unit of the fourth decimal: each move counts from the position the
        // moves before reach, so the depth is reached rather than every step lost to rounding.
        QTest::newRow("tiny steps, to incremental")
            << Inc << QByteArray("Z0\nZ-0.00003\nZ-0.00006\nZ-0.00009\nZ-0.00012\nZ-0.00015")
            << QByteArray("Z0\nZ0.0000\nZ-0.0001\nZ0.0000\nZ0.0000\nZ-0.0001");
        QTest::newRow("tiny steps, back to absolute")
            << Abs << QByteArray("Z0\nZ0.0000\nZ-0.0001\nZ0.0000\nZ0.0000\nZ-0.0001")
            << QByteArray("Z0\nZ0.0000\nZ-0.0001\nZ-0.0001\nZ-0.0001\nZ-0.0002");
        QTest::newRow("a half rounds away from zero") << Inc << QByteArray("X0\nX0.00005\nX-0.00005\nX-0.00005")
                                                      << QByteArray("X0\nX0.0001\nX-0.0002\nX0.0001");
        QTest::newRow("counts from a six-decimal first value")
            << Inc << QByteArray("X0.027623\nX0.100000\nX0.5\nX0.500049")
            << QByteArray("X0.027623\nX0.0724\nX0.4000\nX0.0000");
        QTest::newRow("nine decimals") << Inc << QByteArray("X0\nX0.000049999\nX0.000099999")
                                       << QByteArray("X0\nX0.0000\nX0.0001");
        QTest::newRow("six decimals, then seven, add up exactly")
            << Abs << QByteArray("X0.000049\nX0.0000001\nX0.0000009\nX0.000001")
            << QByteArray("X0.000049\nX0.0000\nX0.0001\nX0.0001");
        QTest::newRow("a sum just past 2^63 millionths")
            << Abs << QByteArray("X9223372036854.775807\nX0.000001\nX0.00005\nX-9223372036854")
            << QByteArray("X9223372036854.775807\nX9223372036854.7758\nX9223372036854.7759\nX0.7759");
        QTest::newRow("a first value of twenty digits")
            << Abs << QByteArray("X12345678901234567890\nX1\nX-12345678901234567891")
            << QByteArray("X12345678901234567890\nX12345678901234567891.0000\nX0.0000");
        QTest::newRow("absolute halves round away from zero")
            << Abs << QByteArray("X0\nX0.00005\nX-0.0001\nX-0.00005\nX0.00015")
            << QByteArray("X0\nX0.0001\nX-0.0001\nX-0.0001\nX0.0001");
        QTest::newRow("absolute sum crossing zero")
            << Abs << QByteArray("X1.5\nX-2.25\nX0.75\nX0.00004\nX-0.00008\nX-0.00001")
            << QByteArray("X1.5\nX-0.7500\nX0.0000\nX0.0000\nX0.0000\nX-0.0001");
    }
    void convertAxes()
    {
        QFETCH(AxisConversion, direction);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        const NumberingSettings settings;
        const NcResult result = ConvertAxes(View(input), settings, direction);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);

        // All axes in one pass give what the X, Y and Z passes give one after another.
        const bool inc = direction == Inc;
        const NcResult x = inc ? XToIncremental(View(input), settings) : XToAbsolute(View(input), settings);
        const NcResult y = inc ? YToIncremental(x.text, settings) : YToAbsolute(x.text, settings);
        const NcResult z = inc ? ZToIncremental(y.text, settings) : ZToAbsolute(y.text, settings);
        QVERIFY(x.ok() && y.ok() && z.ok());
        QCOMPARE(Bytes(z.text), expected);
    }

    // Some CAM posts write a blank between the letter and its number, which controls read past:
    // under G91 a value left absolute moves the machine elsewhere. Such values convert like any
    // other and keep their blanks; a letter followed by blanks and no number has no value.
    void blanksAfterTheLetter_data()
    {
        QTest::addColumn<AxisConversion>("direction");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        // A V-carve program's moves, to incremental, and its incremental form back to absolute.
        QTest::newRow("V-carve, to incremental")
            << Inc
            << QByteArray("G0 Z 0.25\nG1 X 0.027623 Y 0.096259 Z-0.003253\nG1 X 0.1 Y\t0.2 Z -0.01\nG1 X  0.5 Y 0.2\n")
            << QByteArray("G0 Z 0.25\nG1 X 0.027623 Y 0.096259 Z-0.2533\nG1 X 0.0724 Y\t0.1037 Z -0.0067\n"
                          "G1 X  0.4000 Y 0.0000\n");
        QTest::newRow("V-carve, to absolute")
            << Abs
            << QByteArray("G0 Z 0.25\nG1 X 0.027623 Y 0.096259 Z-0.2533\nG1 X 0.0724 Y\t0.1037 Z -0.0067\n"
                          "G1 X  0.4000 Y 0.0000\n")
            << QByteArray("G0 Z 0.25\nG1 X 0.027623 Y 0.096259 Z-0.0033\nG1 X 0.1000 Y\t0.2000 Z -0.0100\n"
                          "G1 X  0.5000 Y 0.2000\n");
        QTest::newRow("several spaces, tab") << Inc << QByteArray("X  10\r\nX\t20\r\nX \t 25")
                                             << QByteArray("X  10\r\nX\t10.0000\r\nX \t 5.0000");
        QTest::newRow("sign after the blank") << Abs << QByteArray("G91\nX -1\nX +3\nX\t-4")
                                              << QByteArray("G91\nX -1\nX 2.0000\nX\t-2.0000");
        QTest::newRow("point forms") << Inc << QByteArray("X 10.\r\nX .5\r\nX -.5\r\nX 2.25")
                                     << QByteArray("X 10.\r\nX -9.5000\r\nX -1.0000\r\nX 2.7500");
        QTest::newRow("letter, blanks, then nothing") << Inc << QByteArray("X1\r\nG1 X Y\r\nX \r\nX3 X ")
                                                      << QByteArray("X1\r\nG1 X Y\r\nX \r\nX2.0000 X ");
        QTest::newRow("letter, blanks, comment") << Inc << QByteArray("X1\nX (COMMENT 5)\nX ;5\nX3")
                                                 << QByteArray("X1\nX (COMMENT 5)\nX ;5\nX2.0000");
        QTest::newRow("comma after the number") << Inc << QByteArray("X 0, Y 0\r\nX 50, Y 5")
                                                << QByteArray("X 0, Y 0\r\nX 50.0000, Y 5.0000");
        QTest::newRow("skip line keeps its blanks") << Inc << QByteArray("(X 5)\nX 1\nX 2")
                                                    << QByteArray("(X 5)\nX 1\nX 1.0000");
    }
    void blanksAfterTheLetter() { convertAxes(); }

    // Shift Address, both conversions and the statistics agree on which X words hold a value. A
    // letter that ends a word ("FMAX", a macro's "MAX") takes no number after blanks; a sign or
    // point whose number follows after blanks is no value any of them can write back: the
    // commands refuse it at its line, and the statistics do not count it.
    void wordsReadAlikeEverywhere_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("shifted");      // X by 5; empty: refused
        QTest::addColumn<QByteArray>("incremental");  // empty: refused
        QTest::addColumn<QByteArray>("absolute");     // empty: refused
        QTest::addColumn<double>("minimum");          // the statistics' X extent
        QTest::addColumn<double>("maximum");
        QTest::newRow("FMAX of a conversational block")
            << QByteArray("L X+10 FMAX 5\nG1 X2") << QByteArray("L X15 FMAX 5\nG1 X7")
            << QByteArray("L X+10 FMAX 5\nG1 X-8.0000") << QByteArray("L X+10 FMAX 5\nG1 X12.0000") << 2.0 << 10.0;
        QTest::newRow("MAX of a macro expression")
            << QByteArray("#1 = [#2 MAX 5]\nG1 X2") << QByteArray("#1 = [#2 MAX 5]\nG1 X7")
            << QByteArray("#1 = [#2 MAX 5]\nG1 X2") << QByteArray("#1 = [#2 MAX 5]\nG1 X2") << 2.0 << 2.0;
        QTest::newRow("blank after the letter") << QByteArray("G1 X 10\nG1 X2") << QByteArray("G1 X 15\nG1 X7")
                                                << QByteArray("G1 X 10\nG1 X-8.0000")
                                                << QByteArray("G1 X 10\nG1 X12.0000") << 2.0 << 10.0;
        QTest::newRow("letter after a digit starts a word")
            << QByteArray("G1X 10\nG1X\t2") << QByteArray("G1X 15\nG1X\t7") << QByteArray("G1X 10\nG1X\t-8.0000")
            << QByteArray("G1X 10\nG1X\t12.0000") << 2.0 << 10.0;
        QTest::newRow("blank after the sign") << QByteArray("G1 X- 1\nG1 X2") << QByteArray() << QByteArray()
                                              << QByteArray() << 2.0 << 2.0;
        QTest::newRow("tab after the sign, later line") << QByteArray("G1 X2\nG1 X-\t1") << QByteArray()
                                                        << QByteArray() << QByteArray() << 2.0 << 2.0;
        QTest::newRow("blank after the point") << QByteArray("G1 X. 5\nG1 X2") << QByteArray() << QByteArray()
                                               << QByteArray() << 2.0 << 2.0;
    }
    void wordsReadAlikeEverywhere()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, shifted);
        QFETCH(QByteArray, incremental);
        QFETCH(QByteArray, absolute);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const NcResult results[] = {ShiftAddresses(View(program), AxisShift{5, 0, 0}),
                                    ConvertAxes(View(program), NumberingSettings(), Inc),
                                    ConvertAxes(View(program), NumberingSettings(), Abs)};
        const QByteArray expected[] = {shifted, incremental, absolute};
        const qint64 badLine = program.startsWith("G1 X2") ? 2 : 1;
        for (int k = 0; k < 3; ++k) {
            if (expected[k].isEmpty()) {
                QVERIFY(!results[k].ok());
                QCOMPARE(results[k].error->kind, NcErrorKind::UnreadableValue);
                QCOMPARE(results[k].error->line, badLine);
            } else {
                QVERIFY(results[k].ok());
                QCOMPARE(Bytes(results[k].text), expected[k]);
            }
        }
        const AxisRange range = GetXRange(View(program));
        QVERIFY(range.found);
        QCOMPARE(range.minimum, minimum);
        QCOMPARE(range.maximum, maximum);
    }

    void singleAxisLeavesTheOthers()
    {
        const NcResult result = XToIncremental("G01 X10 Y5 Z-1\r\nX20 Y10 Z-2", NumberingSettings());
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("G01 X10 Y5 Z-1\r\nX10.0000 Y10 Z-2"));
    }

    // A coordinate in a comment is no move: it neither changes nor becomes the previous value.
    void ignoresCoordinatesInComments()
    {
        const NcResult result =
            ConvertAxes("G01 X10\r\nG01 X20 (WAS X15)\r\nG01 X30 (OPEN X1", NumberingSettings(), Inc);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("G01 X10\r\nG01 X10.0000 (WAS X15)\r\nG01 X10.0000 (OPEN X1"));
    }

    void neverWritesNegativeZero()
    {
        const NcResult result = ConvertAxes("X10.00001\r\nX10", NumberingSettings(), Inc);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("X10.00001\r\nX0.0000"));
    }

    // A value that is no decimal number stops the conversion of every axis: nothing to write.
    void refusesUnreadableValues_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qint64>("line");
        QTest::newRow("sign only") << QByteArray("X10\r\nX-\r\nX20") << qint64(2);
        QTest::newRow("comma, first value") << QByteArray("X1,5") << qint64(1);
        QTest::newRow("slash") << QByteArray("X10\r\nX1/2") << qint64(2);
        QTest::newRow("two points, Z") << QByteArray("X10\r\nY1\r\nZ1.2.3") << qint64(3);
        QTest::newRow("two signs") << QByteArray("X10\nX+-5") << qint64(2);
        QTest::newRow("two points after a blank") << QByteArray("X10\r\nX 1.2.3") << qint64(2);
        QTest::newRow("comma after a tab, Y") << QByteArray("X10\nY\t1,5") << qint64(2);
        // Values a control reads that the conversions cannot: the position they leave is unknown.
        QTest::newRow("blanks both sides of the sign") << QByteArray("X1\nX - 5\nX3") << qint64(2);
        QTest::newRow("parameter") << QByteArray("G0 X1\nG1 X#1\nX3") << qint64(2);
        QTest::newRow("expression") << QByteArray("G0 X1 Y1\nG0 Y2\nG1 X[#1+2]") << qint64(3);
        QTest::newRow("assignment") << QByteArray("X=10\nX3") << qint64(1);
        QTest::newRow("lower case, parameter") << QByteArray("G0 Z1\nG1 z#3") << qint64(2);
        QTest::newRow("under G91") << QByteArray("X1\nG91 X#1") << qint64(2);
    }
    void refusesUnreadableValues()
    {
        QFETCH(QByteArray, input);
        QFETCH(qint64, line);
        for (AxisConversion direction : {Inc, Abs}) {
            const NcResult result = ConvertAxes(View(input), NumberingSettings(), direction);
            QVERIFY(!result.ok());
            QCOMPARE(result.error->kind, NcErrorKind::UnreadableValue);
            QCOMPARE(result.error->line, line);
        }
    }

    void unreadableTextOutsideMovesIsNoError()
    {
        const NcResult result = ConvertAxes("(X1,5)\r\nG01 (X-) X10\r\nX12", NumberingSettings(), Inc);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("(X1,5)\r\nG01 (X-) X10\r\nX2.0000"));
    }

    // Differences and sums are exact: toward incremental each difference of values of up to four
    // decimals, toward absolute the running sum of moves of up to five decimals, each position
    // rounded to four decimals only where it is written (a half away from zero).
    void exactSumsAndDifferences()
    {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<long long> digits(0, 99999999999LL);
        for (AxisConversion direction : {Inc, Abs}) {
            std::uniform_int_distribution<int> decimals(0, direction == Inc ? 4 : 5);
            std::string input;
            std::string expected;
            long long previous = 0;  // in units of the fifth decimal
            for (int i = 0; i < 3000; ++i) {
                const int d = decimals(random);
                long long magnitude = digits(random);
                for (int k = 11; k > 6 + d; --k)
                    magnitude /= 10;  // 6 + d digits at most: some values far past a million
                const long long units = (random() % 2 ? -magnitude : magnitude) * Power10(5 - d);
                const std::string value = Decimal(units / Power10(5 - d), d);
                input += "G01X" + value + "\n";
                if (i == 0) {
                    expected += "G01X" + value + "\n";
                    previous = units;
                    continue;
                }
                const long long result = direction == Inc ? units - previous : units + previous;
                const long long rounded = (result >= 0 ? result + 5 : result - 5) / 10;  // a half away from zero
                expected += "G01X" + Decimal(rounded, 4) + "\n";
                previous = direction == Inc ? units : result;
            }
            const NcResult result = ConvertAxes(input, NumberingSettings(), direction);
            QVERIFY(result.ok());
            QCOMPARE(result.text, expected);
        }
    }

    // Programs of thousands of blocks with more than four decimals: re-adding the moves of the
    // incremental program gives every block within half a unit of the fourth decimal of the
    // original, and the absolute program made from it gives every value back within that too
    // (plus what the first value holds past its fourth decimal: toward absolute the first sum is
    // written with four decimals and the later ones add to it as written).
    void keepsEveryBlockWithinHalfAUnit_data()
    {
        QTest::addColumn<QByteArray>("program");
        // An inch V-carve: six decimals, long runs of small steps, Z creeping down in steps
        // smaller than a ten-thousandth, starting from a whole position.
        QTest::newRow("inch, six decimals") << GeneratedProgram(6, 6000, 20000, 60, "G0 X0.000000 Y0.000000 Z0.200000");
        QTest::newRow("metric, five decimals") << GeneratedProgram(5, 3000, 500000, 900, "G0 X0.00000 Y0.00000 Z5.00000");
        QTest::newRow("first values with six decimals")
            << GeneratedProgram(6, 3000, 20000, 60, "G0 X0.027623 Y-0.096259 Z0.250049");
        QTest::newRow("metric, three decimals") << GeneratedProgram(3, 2000, 500000, 900, "G0 X0 Y0 Z5");
    }
    void keepsEveryBlockWithinHalfAUnit()
    {
        QFETCH(QByteArray, program);
        const NcResult incremental = ConvertAxes(View(program), NumberingSettings(), Inc);
        QVERIFY(incremental.ok());
        const NcResult absolute = ConvertAxes(incremental.text, NumberingSettings(), Abs);
        QVERIFY(absolute.ok());
        const std::vector<std::vector<Word>> original = WordsOf(View(program));
        const std::vector<std::vector<Word>> moves = WordsOf(incremental.text);
        const std::vector<std::vector<Word>> back = WordsOf(absolute.text);
        QCOMPARE(moves.size(), original.size());
        QCOMPARE(back.size(), original.size());

        constexpr std::int64_t half = 50;  // millionths: half a unit of the fourth decimal
        std::int64_t position[3] = {};
        std::int64_t firstRemainder[3] = {};
        bool seen[3] = {};
        for (std::size_t block = 0; block < original.size(); ++block) {
            QCOMPARE(moves[block].size(), original[block].size());
            QCOMPARE(back[block].size(), original[block].size());
            for (std::size_t w = 0; w < original[block].size(); ++w) {
                const int axis = original[block][w].axis - 'X';
                const std::int64_t value = original[block][w].millionths;
                if (!seen[axis]) {
                    seen[axis] = true;
                    QCOMPARE(moves[block][w].millionths, value);
                    QCOMPARE(back[block][w].millionths, value);
                    position[axis] = value;
                    const std::int64_t remainder = ((value % 100) + 100) % 100;
                    firstRemainder[axis] = std::min(remainder, 100 - remainder);
                    continue;
                }
                position[axis] += moves[block][w].millionths;
                const QByteArray where = "block " + QByteArray::number(qulonglong(block + 1)) + ", " +
                                         original[block][w].axis;
                QVERIFY2(std::abs(position[axis] - value) <= half, where.constData());
                QVERIFY2(std::abs(back[block][w].millionths - value) <= half + firstRemainder[axis],
                         where.constData());
            }
        }
    }

    // Every value written means on the machine what the program meant: moves under G91 stay
    // moves, machine positions and settings are left out, lower-case words count, words of a
    // longer word do not, and toward absolute the moves add up exactly.
    void keepsTheProgramsMeaning_data()
    {
        QTest::addColumn<AxisConversion>("direction");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QByteArray creep = "G91\nZ0\n";
        QByteArray crept = "G91\nZ0\n";
        for (int i = 1; i <= 20; ++i) {
            creep += "Z-0.00003\n";
            const int tenThousandths = (3 * i + 5) / 10;  // 3i hundred-thousandths, a half away from zero
            crept += (tenThousandths == 0 ? QByteArray("Z0.0000") : "Z-0.000" + QByteArray::number(tenThousandths)) + "\n";
        }
        QTest::newRow("tiny moves add up to absolute") << Abs << creep << crept;
        QTest::newRow("six-decimal moves add up exactly")
            << Abs << QByteArray("G91\nX0\nX0.123456\nX0.123456\nX0.123456")
            << QByteArray("G91\nX0\nX0.1235\nX0.2469\nX0.3704");
        QTest::newRow("G91 block written as it stands")
            << Inc << QByteArray("G90 X10 Y10\nG91 X5 Y5\nG90 X20 Y20")
            << QByteArray("G90 X10 Y10\nG91 X5 Y5\nG90 X5.0000 Y5.0000");
        // After a reference return or a machine move the text does not give where the tool is:
        // the next value is kept as written (the command asks first).
        QTest::newRow("reference return under G91")
            << Inc << QByteArray("G0 Z5.\nG28 G91 Z0.\nG90 G0 Z10.") << QByteArray("G0 Z5.\nG28 G91 Z0.\nG90 G0 Z10.");
        QTest::newRow("G91 stretch until G90")
            << Inc << QByteArray("X1\nG91\nX2.5\nX-1\nG90\nX10") << QByteArray("X1\nG91\nX2.5\nX-1\nG90\nX7.5000");
        QTest::newRow("G91 before any position") << Inc << QByteArray("G91 X5\nG90 X1\nX3")
                                                 << QByteArray("G91 X5\nG90 X1\nX2.0000");
        QTest::newRow("machine coordinates, to incremental")
            << Inc << QByteArray("G0 Z5\nG53 G0 Z0\nG0 Z10") << QByteArray("G0 Z5\nG53 G0 Z0\nG0 Z10");
        QTest::newRow("machine coordinates, to absolute")
            << Abs << QByteArray("G91\nZ5\nG53 Z0\nZ1") << QByteArray("G91\nZ5\nG53 Z0\nZ1");
        QTest::newRow("offset setting of another system") << Inc << QByteArray("G54 X10\nG10 L2 P2 X-200\nX20")
                                        << QByteArray("G54 X10\nG10 L2 P2 X-200\nX10.0000");
        QTest::newRow("position setting") << Abs << QByteArray("G91 X10\nG92 X0\nX20")
                                          << QByteArray("G91 X10\nG92 X0\nX20.0000");
        QTest::newRow("lower case in a lathe arc")
            << Inc << QByteArray("G0 X0 Z0\nG2 X2.0 z-6.268 I1.73205 K-1.0\nG1 Z-7.")
            << QByteArray("G0 X0 Z0\nG2 X2.0000 z-6.2680 I1.73205 K-1.0\nG1 Z-0.7320");
        QTest::newRow("lower case, to absolute") << Abs << QByteArray("G91\nx1 y1\nx2 Y2")
                                                 << QByteArray("G91\nx1 y1\nx3.0000 Y3.0000");
        QTest::newRow("letter glued to a letter")
            << Inc << QByteArray("L X+0 Y+0\nL IX+10 R0\nL X+20 FMAX")
            << QByteArray("L X+0 Y+0\nL IX+10 R0\nL X20.0000 FMAX");
        QTest::newRow("FMAX with a number") << Inc << QByteArray("X1\nG1 X2 FMAX5\nX4")
                                            << QByteArray("X1\nG1 X1.0000 FMAX5\nX2.0000");
        QTest::newRow("glued words, to absolute") << Abs << QByteArray("G91\nX1\nDX5 IX2\nX1")
                                                  << QByteArray("G91\nX1\nDX5 IX2\nX2.0000");
        QTest::newRow("named parameter") << Inc << QByteArray("X1\n#<x1> = 7\nX2")
                                         << QByteArray("X1\n#<x1> = 7\nX1.0000");
    }
    void keepsTheProgramsMeaning()
    {
        QFETCH(AxisConversion, direction);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        const NcResult result = ConvertAxes(View(input), NumberingSettings(), direction);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    // On programs of six decimals with stretches under G91: a shift by +d and then by -d puts
    // every block back where it was exactly, and each conversion keeps every block within half
    // a unit of the fourth decimal of where the original takes it.
    void keepsEveryPositionOfModalPrograms_data()
    {
        QTest::addColumn<QByteArray>("program");
        for (unsigned seed : {1u, 2u, 3u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << ModalProgram(seed, 3000);
    }
    void keepsEveryPositionOfModalPrograms()
    {
        QFETCH(QByteArray, program);
        const std::vector<std::vector<Word>> original = PositionsOf(View(program), Reading::Modal);
        QByteArray where;

        const AxisShift plus{1.234567, -2.5, 0.0127};
        const NcResult shifted = ShiftAddresses(View(program), plus);
        QVERIFY(shifted.ok());
        std::vector<std::vector<Word>> moved = original;
        for (std::vector<Word>& words : moved)
            for (Word& word : words)
                word.millionths += word.axis == 'X' ? 1234567 : word.axis == 'Y' ? -2500000 : 12700;
        QVERIFY2(SamePositions(moved, PositionsOf(shifted.text, Reading::Modal), 0, where), where.constData());
        const NcResult back = ShiftAddresses(shifted.text, AxisShift{-plus.X, -plus.Y, -plus.Z});
        QVERIFY(back.ok());
        QVERIFY2(SamePositions(original, PositionsOf(back.text, Reading::Modal), 0, where), where.constData());

        constexpr std::int64_t half = 50;  // millionths: half a unit of the fourth decimal
        const NcResult incremental = ConvertAxes(View(program), NumberingSettings(), Inc);
        QVERIFY(incremental.ok());
        QVERIFY2(SamePositions(original, PositionsOf(incremental.text, Reading::Moves), half, where), where.constData());

        // Toward absolute the blocks under G90 hold positions and those under G91 moves.
        const NcResult absolute = ConvertAxes(View(program), NumberingSettings(), Abs);
        QVERIFY(absolute.ok());
        QVERIFY2(SamePositions(original, PositionsOf(absolute.text, Reading::Positions), half, where),
                 where.constData());
    }

    // A long difference is longer than the values it came from.
    // Short values written with four decimals take several times their room: a long program
    // crosses many stretches of the output buffer and a move of the buffer, and every line
    // comes through whole.
    void longProgramGrowsPastItsRoom_data()
    {
        QTest::addColumn<AxisConversion>("direction");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("expected");
        constexpr int Lines = 200000;
        QByteArray moves;
        QByteArray positions("X1\n");
        for (int i = 0; i < Lines; ++i) {
            moves += i % 2 ? "X1\n" : "X0\n";
            if (i > 0)
                positions += "X" + QByteArray::number(i + 1) + ".0000\n";
        }
        QByteArray alternating("X0\n");
        for (int i = 1; i < Lines; ++i)
            alternating += i % 2 ? "X1.0000\n" : "X-1.0000\n";
        QByteArray allOnes;
        for (int i = 0; i < Lines; ++i)
            allOnes += "X1\n";
        QTest::newRow("to incremental") << Inc << moves << alternating;
        QTest::newRow("to absolute") << Abs << allOnes << positions;
    }

    void longProgramGrowsPastItsRoom()
    {
        QFETCH(AxisConversion, direction);
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, expected);
        const NcResult result = ConvertAxes(View(program), NumberingSettings(), direction);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    void growsPastItsFirstEstimate()
    {
        const NcResult result = ConvertAxes("X100000000000000000000\nX1", NumberingSettings(), Inc);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), QByteArray("X100000000000000000000\nX-99999999999999999999.0000"));
    }
};

REGISTER_TEST(ConversionTests);

#include "ConversionTests.moc"
