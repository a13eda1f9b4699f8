/*
 * Tests that a block reader gives each axis word of an NC program its role, and that the shift,
 * incremental and absolute conversions and axis-range statistics act on those roles rather than on
 * letters. Qt data slots feed table rows to each test slot of the same name. Helpers in the
 * anonymous namespace print the roles of a block, write millionths as six-decimal text, generate
 * long seeded programs, and trace the positions a program reaches. The generated-program test
 * traces the original program and each command's output, using the reading that suits each output,
 * and compares the traces position by position within a bound.
 */
#include "NcTestSupport.h"

#include "nc/MControl.h"
#include "nc/NcBlockReader.h"
#include "nc/ShiftAddresses.h"
#include "plugins/stats/MStats.h"

#include <QFile>
#include <QTest>
#include "support/TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace {

using ncinternal::AxisWord;
using ncinternal::Block;
using ncinternal::BlockReader;
using ncinternal::Role;

// Maps each role to the short label the roles table expects after an axis letter; a value that no
// case names falls through to "?".
const char* RoleName(Role role)
{
    switch (role) {
    case Role::Position: return "position";
    case Role::Move: return "move";
    case Role::ArcCentre: return "centre";
    case Role::CycleR: return "R plane";
    case Role::CycleDepth: return "depth";
    case Role::Intermediate: return "intermediate";
    case Role::SetPosition: return "set";
    case Role::LocalOffset: return "offset";
    case Role::NoPosition: return "none";
    case Role::Unknown: return "unknown";
    }
    return "?";
}

// The roles of the last block of `program`, "X position, Z depth", and the axes known after it ("XY").
QByteArray RolesOfLastBlock(std::string_view program, QByteArray& known)
{
    // A single reader reads every line in order, so whatever it carries from block to block
    // reaches the last one.
    BlockReader reader;
    const char* p = program.data();
    const char* const end = p + program.size();
    QByteArray roles;
    // The `p <= end` condition lets an empty final line after a trailing newline still be read.
    // The loop then ends at the break, because no newline is left.
    while (p <= end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* last = lf ? lf : end;
        // Read gets the block's start, its end before the newline, and the end of the whole text.
        const Block& block = reader.Read(p, last, end);
        // Only the last block's roles and known axes survive, because both are rebuilt for every
        // block.
        roles.clear();
        for (const AxisWord& w : block.words) {
            if (!roles.isEmpty())
                roles += ", ";
            // Clearing bit 0x20 upper-cases an ASCII letter, so a word written 'x' (0x78) prints
            // as 'X' (0x58).
            roles += static_cast<char>(*w.letter & ~0x20);
            roles += ' ';
            roles += RoleName(w.role);
        }
        known.clear();
        // Bits 0, 1 and 2 of knownAfter stand for X, Y and Z. For example, a mask of 5 gives "XZ".
        for (int a = 0; a < 3; ++a)
            if (block.knownAfter & (1u << a))
                known += static_cast<char>('X' + a);
        // A block with no newline after it was the last one; otherwise the next block starts just
        // past the newline.
        if (!lf)
            break;
        p = lf + 1;
    }
    return roles;
}

// A value in millionths written with six decimals.
std::string Micro(std::int64_t units)
{
    char text[40];
    // Magnitude and sign are split so that -1500 prints as -0.001500, with the minus before the
    // whole number, and 25000000 prints as 25.000000.
    const std::int64_t m = units < 0 ? -units : units;
    std::snprintf(text, sizeof text, "%s%lld.%06lld", units < 0 ? "-" : "", static_cast<long long>(m / 1000000),
                  static_cast<long long>(m % 1000000));
    return text;
}

// A program of six-decimal values with stretches under G91, dwells, G92, G53 and G28 each followed
// by a position, and G98 and G99 drilling cycles in the G90 stretches.
QByteArray RichProgram(unsigned seed, int blocks)
{
    // A fixed seed makes each program the same on every run, so a failing row can be reproduced.
    std::mt19937 random(seed);
    // Each step is at most 0.02 in either direction, given in millionths.
    std::uniform_int_distribution<int> step(-20000, 20000);
    // The start position in millionths, which matches the text of the first block.
    std::int64_t position[3] = {1234567, -7654321, 25000000};
    std::string program = "G90 G0 X1.234567 Y-7.654321 Z25.000000\n";
    bool incremental = false;
    for (int i = 1; i <= blocks; ++i) {
        // Every 41st block flips between G91 and G90, written on its own line before the block's
        // own content.
        if (i % 41 == 0) {
            incremental = !incremental;
            program += incremental ? "G91\n" : "G90\n";
        }
        // The checks run in order, so a number that is a multiple of several picks the first. For
        // example, block 2627 is 37 × 71, so it dwells instead of drilling.
        if (i % 37 == 0) {
            program += "G04 X0.5\n";
        } else if (i % 53 == 0) {
            // G92 picks new coordinates for all three axes, multiples of 7 millionths within
            // ±0.14, and writes them. Trace records a set as no reached position.
            for (std::int64_t& p : position)
                p = step(random) * 7;
            program += "G92 X" + Micro(position[0]) + " Y" + Micro(position[1]) + " Z" + Micro(position[2]) + "\n";
        } else if (i % 61 == 0 || i % 67 == 0) {
            // G53 or G28 leaves Z unknown, so an absolute Z move follows to make Z known again.
            // That block's G90 also ends any G91 stretch, which is why incremental is reset.
            program += i % 61 == 0 ? "G53 G0 Z0\n" : "G91 G28 Z0\n";
            // The new Z is around 25 units, which keeps the cycles' R plane 20 units below it.
            position[2] = 25000000 + step(random);
            program += "G90 G0 Z" + Micro(position[2]) + "\n";
            incremental = false;
        } else if (i % 71 == 0 && !incremental) {
            // Even block numbers get G99, which leaves Z at R. Odd ones get G98, which returns to
            // the initial level, so position[2] stays as it was.
            const bool toR = i % 2 == 0;
            const std::int64_t r = position[2] - 20000000 + step(random);
            const std::int64_t bottom = r - 5000000 + step(random);
            position[0] += step(random);
            position[1] += step(random);
            program += std::string(toR ? "G99" : "G98") + " G81 X" + Micro(position[0]) + " Y" + Micro(position[1]) +
                       " Z" + Micro(bottom) + " R" + Micro(r) + " F100\n";
            position[0] += step(random);
            // A second hole moves only X, and then G80 ends the cycle.
            program += "X" + Micro(position[0]) + "\nG80\n";
            if (toR)
                position[2] = r;
        } else {
            // The usual block moves all three axes by a step. It writes the step under G91 and the
            // new position under G90.
            std::string block = "G1";
            for (int axis = 0; axis < 3; ++axis) {
                const std::int64_t move = step(random);
                position[axis] += move;
                block += std::string(" ") + static_cast<char>('X' + axis) + Micro(incremental ? move : position[axis]);
            }
            program += block + "\n";
        }
    }
    return QByteArray::fromStdString(program);
}

// How a program is read: as a control reads it (G90 and G91 as written), every value a move (the
// first one of an axis, and the first after the text stops giving the position, a position), or
// every value a position.
enum class TraceReading { Modal, Moves, Positions };

// The positions the machine reaches, block by block, where the text gives them: the words' axes
// with their values in millionths, and for a cycle's hole its R plane ('R'), bottom ('B') and
// return level ('z'). Dwells are no position, G92 sets the position, G53 and G28 leave Z unknown.
std::vector<std::pair<char, std::int64_t>> Trace(std::string_view program, TraceReading reading)
{
    // Each entry pairs an axis letter, or 'R', 'B' or 'z' for a cycle, with a value in millionths,
    // in the order the text reaches them.
    std::vector<std::pair<char, std::int64_t>> reached;
    // Holds the position of each axis and whether the text has given it yet. A value on an axis
    // not yet known is always taken as a position.
    std::int64_t position[3] = {};
    bool known[3] = {};
    bool incremental = false;
    // Cycle state: whether the cycle ends at R, the Z level it started from, and the R level last
    // computed.
    bool toR = false;
    std::int64_t initial = 0;
    std::int64_t rLevel = 0;
    std::size_t start = 0;
    // Lines are split on '\n'. A trailing newline adds no empty last line, because start then
    // equals the size.
    while (start < program.size()) {
        std::size_t end = program.find('\n', start);
        if (end == std::string_view::npos)
            end = program.size();
        const std::string_view line = program.substr(start, end - start);
        start = end + 1;
        // Codes are matched as substrings of the line, so "G91 G28 Z0" both selects G91 and counts
        // as a G28 line.
        const auto has = [&line](std::string_view code) { return line.find(code) != std::string_view::npos; };
        // G90 and G91 are checked before the skips below, so the mode still changes on a G28 or
        // dwell line.
        if (has("G90"))
            incremental = false;
        if (has("G91"))
            incremental = true;
        // A dwell's X is a time, not a position, so the whole line is skipped.
        if (has("G04"))
            continue;
        // Only Z becomes unknown; X and Y keep their values, and the line records nothing.
        if (has("G53") || has("G28")) {
            known[2] = false;
            continue;
        }
        const bool set = has("G92");
        const bool cycle = has("G81");
        // The cycle's Z word is a depth, and the level the cycle starts from is the Z before the
        // block.
        if (cycle) {
            toR = has("G99");
            initial = position[2];
        }
        // Slots 0 to 2 hold X, Y and Z, and slot 3 holds R.
        std::int64_t value[4] = {};
        bool given[4] = {};
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // 'R' maps to 3 and 'X' to 'Z' map to 0 to 2. Every other character, including G
            // codes' digits and F, is skipped, and a value runs up to the next blank.
            const int k = c == 'R' ? 3 : c >= 'X' && c <= 'Z' ? c - 'X' : -1;
            if (k < 0)
                continue;
            std::size_t j = i + 1;
            while (j < line.size() && line[j] != ' ')
                ++j;
            value[k] = MillionthsOf(line.substr(i + 1, j - i - 1));
            given[k] = true;
            // The index jumps to the blank so that the value's characters are not scanned as
            // letters.
            i = j;
        }
        // A word counts as a move only once its axis is known and the reading says so: always
        // under Moves, only in G91 under Modal, and never under Positions.
        const auto moves = [&](int k) {
            return known[k] && (reading == TraceReading::Moves || (reading == TraceReading::Modal && incremental));
        };
        for (int k = 0; k < 3; ++k) {
            // A cycle's Z is handled below as the bottom, not as a position of the Z axis.
            if (!given[k] || (cycle && k == 2))
                continue;
            // A G92 word always sets the value. For example, with X known at 1.0, X0.5 gives 1.5
            // under Moves and 0.5 under Positions.
            position[k] = set || !moves(k) ? value[k] : position[k] + value[k];
            known[k] = true;
            // A set is not a position the machine travels to, so it changes the position without
            // being recorded.
            if (!set)
                reached.emplace_back(static_cast<char>('X' + k), position[k]);
        }
        // With Z unknown the cycle's levels cannot be followed, so nothing is recorded for them.
        if (cycle && known[2]) {
            // When read incrementally, R counts from the initial level and the bottom from R. For
            // example, from Z25, R-23 gives 2 and Z-7 then gives -5.
            const bool inc = reading == TraceReading::Moves || (reading == TraceReading::Modal && incremental);
            rLevel = inc ? initial + value[3] : value[3];
            const std::int64_t bottom = inc ? rLevel + value[2] : value[2];
            reached.emplace_back('R', rLevel);
            reached.emplace_back('B', bottom);
            // G99 leaves Z at the R plane and G98 at the initial level. A later hole line has no
            // G81, so it is read as plain X and Y moves.
            position[2] = toR ? rLevel : initial;
            reached.emplace_back('z', position[2]);
        }
    }
    return reached;
}

// The traces agree, each position within `bound` millionths.
bool SameTrace(const std::vector<std::pair<char, std::int64_t>>& a, const std::vector<std::pair<char, std::int64_t>>& b,
               std::int64_t bound, QByteArray& where)
{
    // Different lengths are reported first, because a missing or extra position would shift every
    // later pair.
    if (a.size() != b.size()) {
        where = "count " + QByteArray::number(qulonglong(a.size())) + " vs " + QByteArray::number(qulonglong(b.size()));
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Letters must match exactly, and values may differ by at most `bound`. The first mismatch
        // is written to `where` and ends the check.
        if (a[i].first != b[i].first || std::abs(a[i].second - b[i].second) > bound) {
            where = "position " + QByteArray::number(qulonglong(i)) + " " + a[i].first + ": " +
                    QByteArray::number(qlonglong(a[i].second)) + " became " + b[i].first +
                    QByteArray::number(qlonglong(b[i].second));
            return false;
        }
    }
    return true;
}

}  // namespace

// The reader gives each axis word the role a control of the RS274/NGC and Fanuc family gives it,
// and the commands act on roles: each row below is a program whose words mean on the machine
// something else than a letter-by-letter rule makes of them.
class BlockReaderTests : public QObject {
    Q_OBJECT

private slots:
    void roles_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("roles");  // of the last block
        QTest::addColumn<QByteArray>("known");  // axes whose position the text gives after it
        QTest::newRow("positions") << QByteArray("G90 G0 X1 Y2 Z3") << QByteArray("X position, Y position, Z position")
                                   << QByteArray("XYZ");
        // Under G91 with no earlier position, the X word is a move and X stays unknown.
        QTest::newRow("move from nowhere known") << QByteArray("G91 G1 X1") << QByteArray("X move") << QByteArray();
        // A G and 91 written apart still select incremental mode.
        QTest::newRow("G 91 with a blank") << QByteArray("G0 X1\nG 91 X2") << QByteArray("X move") << QByteArray("X");
        QTest::newRow("dwell") << QByteArray("G0 X1\nG04 X2.") << QByteArray("X none") << QByteArray("X");
        QTest::newRow("position set after a move") << QByteArray("G91 X1\nG92 X0") << QByteArray("X set")
                                                   << QByteArray("X");
        // Only the last block, G10 L20, is compared: its X is a set, and X counts as known after
        // it.
        QTest::newRow("G10 L20 sets, L2 does not") << QByteArray("G54\nG10 L2 P1 X1\nG10 L20 P1 X0")
                                                   << QByteArray("X set") << QByteArray("X");
        QTest::newRow("local offset") << QByteArray("G52 X10 Y10") << QByteArray("X offset, Y offset") << QByteArray();
        // Macro arguments are not positions, and after the call no axis is known, although X and Y
        // were known before it.
        QTest::newRow("macro arguments, then not known") << QByteArray("G0 X0 Y0\nG65 P9010 X1. Y2.")
                                                         << QByteArray("X none, Y none") << QByteArray();
        // G28's Z is an intermediate point, so Z becomes unknown while X stays known.
        QTest::newRow("reference return") << QByteArray("G0 X0 Z5\nG91 G28 Z0") << QByteArray("Z intermediate")
                                          << QByteArray("X");
        QTest::newRow("machine coordinates") << QByteArray("G0 X0 Z5\nG53 G0 Z0") << QByteArray("Z none")
                                             << QByteArray("X");
        // In a cycle, Z is the depth and R is the R plane, and all three axes end up known.
        QTest::newRow("G98 cycle returns to the initial level")
            << QByteArray("G0 X0 Y0 Z25.\nG98 G81 X1 Y1 Z-5. R2.") << QByteArray("X position, Y position, Z depth, R R plane")
            << QByteArray("XYZ");
        // With Z never given, the G91 cycle's X is a move and only X is known afterwards.
        QTest::newRow("G99 cycle under G91 from an unknown level")
            << QByteArray("G0 X0\nG91 G99 G81 X1 Z-5. R-2.") << QByteArray("X move, Z depth, R R plane") << QByteArray("X");
        QTest::newRow("arc centres under G90.1") << QByteArray("G90.1 G0 X0 Y0\nG2 X10 Y0 I5 J0 R5")
                                                 << QByteArray("X position, Y position, I centre, J centre")
                                                 << QByteArray("XY");
        QTest::newRow("arc centres under G91.1") << QByteArray("G0 X0 Y0\nG2 X10 Y0 I5 J0")
                                                 << QByteArray("X position, Y position") << QByteArray("XY");
        // Under G18, G76 is the lathe threading cycle, and its X and Z are positions.
        QTest::newRow("lathe threading cycle under G18") << QByteArray("G18 G0 X1 Z1\nG76 X0.9 Z-0.5 P50 R2.0")
                                                         << QByteArray("X position, Z position") << QByteArray("XZ");
        // With no plane written, both words are marked unknown and no axis stays known.
        QTest::newRow("G76 with no plane written") << QByteArray("G0 X1 Z1\nG76 X0.9 Z-0.5 R2.0")
                                                   << QByteArray("X unknown, Z unknown") << QByteArray();
        // An o-word line gives no axis words and leaves no axis known.
        QTest::newRow("o-word name") << QByteArray("G0 X1\no<x1> call [2]") << QByteArray() << QByteArray();
        // An unknown G code makes its X unknown and leaves no axis known.
        QTest::newRow("G code it does not know") << QByteArray("G0 X1 Y1\nG7.1 X1") << QByteArray("X unknown")
                                                 << QByteArray();
        // After the switch to G55, only X is known, the one axis the new block gives.
        QTest::newRow("new work coordinate system") << QByteArray("G54 G0 X1 Y1 Z1\nG55 G0 X2")
                                                    << QByteArray("X position") << QByteArray("X");
    }
    void roles()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, roles);
        QFETCH(QByteArray, known);
        QByteArray knownAfter;
        // The helper fills knownAfter during the same read, so both comparisons come from one
        // pass.
        QCOMPARE(RolesOfLastBlock(View(program), knownAfter), roles);
        QCOMPARE(knownAfter, known);
    }

    // Shift Address moves positions, arc centres under G90.1, G28 points and a mill cycle's R
    // plane under G90; it leaves moves, dwells, settings, arguments and machine coordinates.
    void shiftActsOnRoles_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<AxisShift>("shift");
        QTest::addColumn<QByteArray>("expected");
        // Shifts are given per axis in program units, in the order X, Y, Z.
        const AxisShift x5{5, 0, 0};
        const AxisShift z5{0, 0, 5};
        // Only the block before the G92 moves. After it the new frame already carries the shift,
        // so G1 X5 stays as written.
        QTest::newRow("G92 after a move: the frame carries the shift")
            << QByteArray("G1 X10\nG92 X0\nG1 X5") << x5 << QByteArray("G1 X15\nG92 X0\nG1 X5");
        QTest::newRow("lathe, lower case g92") << QByteArray("g1 z10\ng92 z0\ng1 z5") << z5
                                               << QByteArray("g1 z15\ng92 z0\ng1 z5");
        QTest::newRow("G10 L20 after a move") << QByteArray("G54 G1 X10\nG10 L20 P1 X0\nG1 X5") << x5
                                              << QByteArray("G54 G1 X15\nG10 L20 P1 X0\nG1 X5");
        // With no move before it, the G92 comes ahead of any shifted position, so the later X1
        // shifts to 6 as usual.
        QTest::newRow("G92 before any move, as before") << QByteArray("G92 X0\nG1 X1") << x5
                                                        << QByteArray("G92 X0\nG1 X6");
        // G92.1 cancels the set frame, so X20 shifts again, to 25.
        QTest::newRow("G92.1 takes the frame back") << QByteArray("G1 X10\nG92 X0\nG1 X5\nG92.1\nG1 X20") << x5
                                                    << QByteArray("G1 X15\nG92 X0\nG1 X5\nG92.1\nG1 X25");
        // The G92 on Z stops only the Z shift, so X still shifts from 5 to 10.
        QTest::newRow("G92 in another axis only") << QByteArray("G1 X10 Z1\nG92 Z0\nG1 X5 Z2") << AxisShift{5, 0, 5}
                                                  << QByteArray("G1 X15 Z6\nG92 Z0\nG1 X10 Z2");
        QTest::newRow("dwell X") << QByteArray("G04 X2.\nG1 X1") << x5 << QByteArray("G04 X2.\nG1 X6");
        // P and U on a dwell are times. The bare X1 that follows is still a position and becomes
        // 6.
        QTest::newRow("dwell with P, lathe U") << QByteArray("G4 P500\nG04 U1.5\nX1") << x5
                                               << QByteArray("G4 P500\nG04 U1.5\nX6");
        QTest::newRow("local offset G52") << QByteArray("G52 X10 Y10\nG1 X1") << x5
                                          << QByteArray("G52 X10 Y10\nG1 X6");
        QTest::newRow("macro call arguments") << QByteArray("G65 P9010 X1. Y2.\nG21 G90 G1 X1") << x5
                                              << QByteArray("G65 P9010 X1. Y2.\nG21 G90 G1 X6");
        QTest::newRow("modal macro arguments") << QByteArray("G66 P9011 X1.\nG1 X1\nG67") << x5
                                               << QByteArray("G66 P9011 X1.\nG1 X6\nG67");
        QTest::newRow("G 91 with a blank") << QByteArray("G1 X1\nG 91\nG1 X5") << x5
                                           << QByteArray("G1 X6\nG 91\nG1 X5");
        // The x1 and z2 inside o-word names are not axis words, so only the final X shifts.
        QTest::newRow("o-word names") << QByteArray("o<x1> call [1]\nO<z2> sub\nG21 G90 G1 X1") << AxisShift{5, 0, 5}
                                      << QByteArray("o<x1> call [1]\nO<z2> sub\nG21 G90 G1 X6");
        QTest::newRow("arc centres under G90.1") << QByteArray("G90.1\nG17 G2 X10 Y0 I5 J0") << x5
                                                 << QByteArray("G90.1\nG17 G2 X15 Y0 I10 J0");
        QTest::newRow("arc centres under G91.1 stay") << QByteArray("G91.1 G2 X10 Y0 I5 J0") << x5
                                                      << QByteArray("G91.1 G2 X15 Y0 I5 J0");
        // The first G76 has no axis words, and in the second one R is no plane, so only Z shifts,
        // from -0.5 to 4.5.
        QTest::newRow("lathe G76 under G18: R is no plane")
            << QByteArray("G18\nG76 P011060 Q100 R0.05\nG76 X0.9 Z-0.5 P50 Q100 R2.0 F0.1") << z5
            << QByteArray("G18\nG76 P011060 Q100 R0.05\nG76 X0.9 Z4.5 P50 Q100 R2.0 F0.1");
        // Neither G73 block has an X or Z word, so nothing changes.
        QTest::newRow("lathe G73 under G18") << QByteArray("G18\nG73 U1. W1. R3\nG73 P10 Q20 U.2 W.1") << z5
                                             << QByteArray("G18\nG73 U1. W1. R3\nG73 P10 Q20 U.2 W.1");
        // Under G17, G76 is a mill cycle and its R plane shifts with Z: Z-5 becomes 0 and R2
        // becomes 7.
        QTest::newRow("mill G76 under G17") << QByteArray("G17\nG76 X1 Y1 Z-5 R2 Q.1") << z5
                                            << QByteArray("G17\nG76 X1 Y1 Z0 R7 Q.1");
        QTest::newRow("G28 point under G90") << QByteArray("G28 X10 Y0") << x5 << QByteArray("G28 X15 Y0");
    }
    void shiftActsOnRoles()
    {
        QFETCH(QByteArray, input);
        QFETCH(AxisShift, shift);
        QFETCH(QByteArray, expected);
        const NcResult result = ShiftAddresses(View(input), shift);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
    }

    void conversionsActOnRoles_data()
    {
        QTest::addColumn<AxisConversion>("direction");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("noted");  // the line the command asks about; 0: none
        constexpr auto Inc = AxisConversion::ToIncremental;
        constexpr auto Abs = AxisConversion::ToAbsolute;
        // G92's X is kept as written. The next X5 is already in the new frame, so it converts to a
        // step of 5 from the set 0.
        QTest::newRow("G92 after a move, to incremental")
            << Inc << QByteArray("G0 X10\nG92 X0\nG1 X5") << QByteArray("G0 X10\nG92 X0\nG1 X5.0000") << qint64(0);
        QTest::newRow("G92 after a move, to absolute")
            << Abs << QByteArray("G90 G0 X10\nG92 X0\nG91 G1 X5") << QByteArray("G90 G0 X10\nG92 X0\nG91 G1 X5.0000")
            << qint64(0);
        QTest::newRow("G10 L20, to incremental") << Inc << QByteArray("G54 G0 X10\nG10 L20 P1 X0\nG1 X5")
                                                 << QByteArray("G54 G0 X10\nG10 L20 P1 X0\nG1 X5.0000") << qint64(0);
        // The dwell's X is skipped, so X12 becomes a step of 2 from X10.
        QTest::newRow("dwell, to incremental") << Inc << QByteArray("G0 X10\nG04 X2.\nG1 X12")
                                               << QByteArray("G0 X10\nG04 X2.\nG1 X2.0000") << qint64(0);
        QTest::newRow("dwell first, to incremental") << Inc << QByteArray("G04 X2.\nG0 X10\nX12")
                                                     << QByteArray("G04 X2.\nG0 X10\nX2.0000") << qint64(0);
        // Under G91, X10 followed by X1 adds up to 11, and the dwell adds nothing.
        QTest::newRow("dwell, to absolute") << Abs << QByteArray("G91\nG0 X10\nG04 X2.\nX1")
                                            << QByteArray("G91\nG0 X10\nG04 X2.\nX11.0000") << qint64(0);
        QTest::newRow("local offset, to incremental") << Inc << QByteArray("G0 X10\nG52 X10\nG1 X5")
                                                      << QByteArray("G0 X10\nG52 X10\nG1 X5") << qint64(2);
        QTest::newRow("local offset, to absolute") << Abs << QByteArray("G90 G0 X10\nG52 X10\nG91 X5")
                                                   << QByteArray("G90 G0 X10\nG52 X10\nG91 X5") << qint64(2);
        QTest::newRow("macro call, to incremental") << Inc << QByteArray("G0 X1\nG65 P9010 X1. Y2.\nG0 X3")
                                                    << QByteArray("G0 X1\nG65 P9010 X1. Y2.\nG0 X3") << qint64(3);
        // From Z25, a G98 cycle with R2 and Z-5 converts to R-23 from the initial level and Z-7
        // from R. The G98 return puts Z back at 25, so the later G0 Z25 is a step of 0.
        QTest::newRow("G98 cycle, to incremental")
            << Inc << QByteArray("G0 X0 Y0 Z25.\nG90 G98 G81 X1 Y1 Z-5. R2. F100\nX2\nG80 G0 Z25.\nX5")
            << QByteArray("G0 X0 Y0 Z25.\nG90 G98 G81 X1.0000 Y1.0000 Z-7.0000 R-23.0000 F100\nX1.0000\n"
                          "G80 G0 Z0.0000\nX3.0000")
            << qint64(0);
        // G99 ends at R2, so the later Z25 is a step of 23.
        QTest::newRow("G99 cycle, to incremental")
            << Inc << QByteArray("G0 X0 Y0 Z25.\nG99 G83 X1 Y1 Z-5. R2. Q1.\nG80 G0 Z25.")
            << QByteArray("G0 X0 Y0 Z25.\nG99 G83 X1.0000 Y1.0000 Z-7.0000 R-23.0000 Q1.\nG80 G0 Z23.0000") << qint64(0);
        // In reverse, R-23 from 25 gives 2 and Z-7 from 2 gives -5. X1 after X1 gives 2, and Z-5
        // from the G98 return level of 25 gives 20.
        QTest::newRow("G98 cycle, to absolute")
            << Abs << QByteArray("G90 G0 X0 Y0 Z25.\nG91 G98 G81 X1 Y1 Z-7. R-23.\nX1\nG80 G0 Z-5.")
            << QByteArray("G90 G0 X0 Y0 Z25.\nG91 G98 G81 X1.0000 Y1.0000 Z-5.0000 R2.0000\nX2.0000\nG80 G0 Z20.0000")
            << qint64(0);
        // G99 ends on the R plane at 2, so the later Z5 reaches 7.
        QTest::newRow("G99 cycle, to absolute")
            << Abs << QByteArray("G90 G0 X0 Y0 Z25.\nG91 G99 G81 X1 Y1 Z-7. R-23.\nG80 G0 Z5.")
            << QByteArray("G90 G0 X0 Y0 Z25.\nG91 G99 G81 X1.0000 Y1.0000 Z-5.0000 R2.0000\nG80 G0 Z7.0000") << qint64(0);
        QTest::newRow("cycle from an unknown level, to incremental")
            << Inc << QByteArray("G0 Z5\nG28 G91 Z0\nG90 G98 G81 X1 Y1 Z-5. R2.")
            << QByteArray("G0 Z5\nG28 G91 Z0\nG90 G98 G81 X1 Y1 Z-5. R2.") << qint64(3);
        QTest::newRow("G53 then an absolute move") << Inc << QByteArray("G0 X1 Z5\nG53 G0 Z0\nG0 X2 Z10")
                                                   << QByteArray("G0 X1 Z5\nG53 G0 Z0\nG0 X1.0000 Z10") << qint64(2);
        QTest::newRow("G28 then an absolute move") << Inc << QByteArray("G0 Z5.\nG28 G91 Z0.\nG90 G0 Z10.")
                                                   << QByteArray("G0 Z5.\nG28 G91 Z0.\nG90 G0 Z10.") << qint64(3);
        QTest::newRow("G53 then a move, to absolute") << Abs << QByteArray("G91\nZ5\nG53 Z0\nZ1")
                                                      << QByteArray("G91\nZ5\nG53 Z0\nZ1") << qint64(4);
        QTest::newRow("G 91 with a blank") << Inc << QByteArray("G0 X1\nG 91\nG1 X5\nX5")
                                           << QByteArray("G0 X1\nG 91\nG1 X5\nX5") << qint64(0);
        // Only the G91 block changes: 10 plus 5 gives 15.
        QTest::newRow("mixed G90 and G91, to absolute")
            << Abs << QByteArray("G90 G0 X10\nG91 G1 X5\nG90 G1 X20")
            << QByteArray("G90 G0 X10\nG91 G1 X15.0000\nG90 G1 X20") << qint64(0);
        QTest::newRow("o-word call") << Inc << QByteArray("G0 X1\no<x1> call\nG0 X3")
                                     << QByteArray("G0 X1\no<x1> call\nG0 X3") << qint64(3);
        QTest::newRow("G code it does not know") << Inc << QByteArray("G0 X1\nG7.1 X5\nG0 X3")
                                                 << QByteArray("G0 X1\nG7.1 X5\nG0 X3") << qint64(2);
    }
    void conversionsActOnRoles()
    {
        QFETCH(AxisConversion, direction);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, noted);
        ConversionNotes notes;
        // "XYZ" is passed as the axes argument, and the notes receive the line the command asks
        // about, if any.
        const NcResult result = ConvertAxes(View(input), NumberingSettings(), direction, "XYZ", &notes);
        QVERIFY(result.ok());
        QCOMPARE(Bytes(result.text), expected);
        // An empty note compares as 0, the value the table uses for none.
        QCOMPARE(notes.line.value_or(0), noted);
    }

    // Where the text leaves a word's meaning open, the commands refuse, naming the line and the word.
    void refusesWhatTheTextLeavesOpen_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<NcErrorKind>("kind");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("shift, G76 with no plane") << QByteArray("shift") << QByteArray("G0 Z5\nG76 X1 Z-5 R2")
                                                  << NcErrorKind::AmbiguousCycle << qint64(2) << QByteArray("G76");
        QTest::newRow("shift, a later block of such a cycle") << QByteArray("shift") << QByteArray("G0 Z5\nG73\nX1 Z-2 R1")
                                                         << NcErrorKind::AmbiguousCycle << qint64(3) << QByteArray("X1");
        // The word is reported as written, keeping the lower case and the blank.
        QTest::newRow("shift, G code it does not know") << QByteArray("shift") << QByteArray("G0 X1\ng 7.1 z1")
                                                        << NcErrorKind::UnknownCode << qint64(2) << QByteArray("g 7.1");
        QTest::newRow("incremental, lathe G76") << QByteArray("incremental")
                                                << QByteArray("G18 G0 X1 Z1\nG76 X0.9 Z-0.5 P50 Q100 R2.0 F0.1")
                                                << NcErrorKind::LatheCycle << qint64(2) << QByteArray("G76");
        QTest::newRow("absolute, G73 with no plane") << QByteArray("absolute") << QByteArray("G91\nG73 X1 Z-2 R1 Q.5")
                                                     << NcErrorKind::AmbiguousCycle << qint64(2) << QByteArray("G73");
        // The later hole gives R3. with no Z, and the refusal names that R word.
        QTest::newRow("incremental, R without its depth")
            << QByteArray("incremental") << QByteArray("G0 Z25.\nG81 X1 Y1 Z-5. R2.\nX2 R3.")
            << NcErrorKind::CycleRWithoutDepth << qint64(3) << QByteArray("R3.");
    }
    void refusesWhatTheTextLeavesOpen()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, input);
        QFETCH(NcErrorKind, kind);
        QFETCH(qint64, line);
        QFETCH(QByteArray, word);
        // Any nonzero shift will do here, because only the error is checked.
        const NcResult result =
            command == "shift" ? ShiftAddresses(View(input), AxisShift{1, 1, 1})
                               : ConvertAxes(View(input), NumberingSettings(),
                                             command == "incremental" ? AxisConversion::ToIncremental
                                                                      : AxisConversion::ToAbsolute);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind, kind);
        QCOMPARE(result.error->line, line);
        QCOMPARE(QByteArray::fromStdString(result.error->word), word);
        // The error's block is the full text of the named line, with lines counted from 1.
        QCOMPARE(QByteArray::fromStdString(result.error->block), input.split('\n')[int(line - 1)]);
    }

    // The statistics count the positions the machine reaches and say where the text does not tell.
    void statisticsCountWhatTheMachineReaches_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<char>("axis");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // G92 sets X to 0 without counting it, and the G91 steps that follow reach 1 and then 3.
        QTest::newRow("G92 then G91 moves") << QByteArray("G92 X0 Y0\nG91 G1 X1 Y2\nX2 Y-1") << 'X' << true << 1.0 << 3.0;
        // Z25, then the cycle's R at 2 and bottom at -5, then the G98 return to 25, give a range
        // of -5 to 25.
        QTest::newRow("G91 cycle: R from the initial level, bottom from R")
            << QByteArray("G90 G0 X0 Y0 Z25.\nG91 G98 G81 X1 Y1 Z-7. R-23.\nG80") << 'Z' << true << -5.0 << 25.0;
        // G99 ends at R 2, so the later G1 Z-1, still under G91, reaches 1, inside the range.
        QTest::newRow("G99 cycle ends on its R plane")
            << QByteArray("G90 G0 Z25.\nG91 G99 G81 X1 Z-7. R-23.\nG80 G1 Z-1.") << 'Z' << true << -5.0 << 25.0;
        QTest::newRow("dwell is no position") << QByteArray("G0 X1\nG04 X5.\nG0 X2") << 'X' << true << 1.0 << 2.0;
        QTest::newRow("macro arguments are none") << QByteArray("G0 X1\nG65 P9010 X9.\nG21 G90 G0 X2") << 'X' << true << 1.0
                                                  << 2.0;
        // After G53 the G91 step starts from an unknown level, so only 5 counts and the axis is
        // reported as not known.
        QTest::newRow("G91 moves after G53: not known") << QByteArray("G0 Z5\nG53 Z0\nG91 Z-1") << 'Z' << false << 5.0
                                                        << 5.0;
        // G28 comes before any position, and the later G90 positions make Z known again.
        QTest::newRow("reference return first, then positions")
            << QByteArray("G91 G28 Z0\nG90 G0 Z5\nG1 Z-1") << 'Z' << true << -1.0 << 5.0;
    }
    void statisticsCountWhatTheMachineReaches()
    {
        QFETCH(QByteArray, program);
        QFETCH(char, axis);
        QFETCH(bool, known);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const AxisRange range = GetAxisRange(View(program), axis);
        QVERIFY(range.found);
        QCOMPARE(range.known, known);
        QCOMPARE(range.minimum, minimum);
        QCOMPARE(range.maximum, maximum);
    }

    // On generated programs with G91 stretches, dwells, G92, G53 and G28, and drilling cycles:
    // Shift +d then -d gives every position back exactly, and each conversion keeps every position
    // the text gives within half a unit of the fourth decimal.
    void keepsEveryPositionOfRichPrograms_data()
    {
        QTest::addColumn<QByteArray>("program");
        // Three seeds give three programs of 3000 blocks each.
        for (unsigned seed : {11u, 12u, 13u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << RichProgram(seed, 3000);
    }
    void keepsEveryPositionOfRichPrograms()
    {
        QFETCH(QByteArray, program);
        const auto original = Trace(View(program), TraceReading::Modal);
        // Most generated blocks record three positions, so a trace longer than 6000 shows the
        // program has real content to compare.
        QVERIFY(original.size() > 6000);
        QByteArray where;

        // The shift amounts have six, one and four decimals.
        const AxisShift plus{1.234567, -2.5, 0.0127};
        const NcResult shifted = ShiftAddresses(View(program), plus);
        QVERIFY(shifted.ok());
        const NcResult back = ShiftAddresses(shifted.text, AxisShift{-plus.X, -plus.Y, -plus.Z});
        QVERIFY(back.ok());
        // Shifting and then shifting back must give every traced position back exactly, with a
        // bound of 0.
        QVERIFY2(SameTrace(original, Trace(back.text, TraceReading::Modal), 0, where), where.constData());

        constexpr std::int64_t half = 50;  // millionths: half a unit of the fourth decimal
        const NcResult incremental = ConvertAxes(View(program), NumberingSettings(), AxisConversion::ToIncremental);
        QVERIFY(incremental.ok());
        // Incremental output is traced reading every value as a move, and absolute output is
        // traced reading every value as a position, each within 50 millionths.
        QVERIFY2(SameTrace(original, Trace(incremental.text, TraceReading::Moves), half, where), where.constData());
        const NcResult absolute = ConvertAxes(View(program), NumberingSettings(), AxisConversion::ToAbsolute);
        QVERIFY(absolute.ok());
        QVERIFY2(SameTrace(original, Trace(absolute.text, TraceReading::Positions), half, where), where.constData());
    }

    // The commands' shared fixtures, in the styles of common CAM posts: Shift Address by +d and
    // then -d gives each back exactly; the conversions convert them, ask about the line named or
    // refuse a lathe's cycle; the statistics know every axis.
    void fixtures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("incrementalNoted");  // 0: no question
        QTest::addColumn<qint64>("absoluteNoted");
        QTest::addColumn<qint64>("refusedAt");         // both conversions; 0: converted
        QTest::addColumn<qint64>("shiftRefusedAt");    // 0: shifted
        QTest::newRow("mill, G54 G43 G83 G80 G28") << "mill_cam.nc" << qint64(21) << qint64(0) << qint64(0)
                                                   << qint64(0);
        QTest::newRow("lathe, G96 G71 G70 G76") << "lathe_cam.nc" << qint64(0) << qint64(0) << qint64(10) << qint64(0);
        // The body's first Z runs in the caller's G90 or G91, and so does the move after each call.
        QTest::newRow("LinuxCNC, o-words and named parameters") << "linuxcnc_owords.ngc" << qint64(4) << qint64(4)
                                                                << qint64(0) << qint64(4);
    }
    void fixtures()
    {
        QFETCH(QString, name);
        QFETCH(qint64, incrementalNoted);
        QFETCH(qint64, absoluteNoted);
        QFETCH(qint64, refusedAt);
        QFETCH(qint64, shiftRefusedAt);
        // Fixtures are read from tests/fixtures under the directory named by the environment
        // variable.
        QFile file(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray program = file.readAll();

        const AxisShift plus{12.5, -3.25, 0.125};
        const NcResult shifted = ShiftAddresses(View(program), plus);
        // A refused shift must name the expected line with the subprogram-modes kind.
        if (shiftRefusedAt) {
            QVERIFY(!shifted.ok());
            QCOMPARE(shifted.error->line, shiftRefusedAt);
            QCOMPARE(shifted.error->kind, NcErrorKind::SubprogramModes);
        } else {
            QVERIFY(shifted.ok());
            // The shift must change the text.
            QVERIFY(Bytes(shifted.text) != program);
            const NcResult back = ShiftAddresses(shifted.text, AxisShift{-plus.X, -plus.Y, -plus.Z});
            QVERIFY(back.ok());
            // Shifting back and then forward again must give the shifted text byte for byte.
            const NcResult again = ShiftAddresses(back.text, plus);
            QCOMPARE(again.text, shifted.text);
        }

        // Expected notes are indexed by k in the loop's order, incremental first.
        const qint64 noted[2] = {incrementalNoted, absoluteNoted};
        int k = 0;
        for (AxisConversion direction : {AxisConversion::ToIncremental, AxisConversion::ToAbsolute}) {
            ConversionNotes notes;
            const NcResult result = ConvertAxes(View(program), NumberingSettings(), direction, "XYZ", &notes);
            if (refusedAt) {
                QVERIFY(!result.ok());
                QCOMPARE(result.error->line, refusedAt);
            } else {
                QVERIFY(result.ok());
                QCOMPARE(notes.line.value_or(0), noted[k]);
            }
            ++k;
        }
        // After a call the statistics know an axis again only where its mode is written again.
        for (char axis : {'X', 'Y', 'Z'}) {
            const AxisRange range = GetAxisRange(View(program), axis);
            // The statistics report all three axes as known exactly for the fixtures that shift.
            // For the fixture whose shift is refused, they report them as not known.
            QCOMPARE(range.known, shiftRefusedAt == 0);
        }
    }
};

// Registers the class with the test registry; the moc include after it supplies the Q_OBJECT code.
REGISTER_TEST(BlockReaderTests);

#include "BlockReaderTests.moc"
