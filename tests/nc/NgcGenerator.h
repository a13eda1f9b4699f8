#pragma once

// Generated RS274/NGC programs, as LinuxCNC reads them, for the differential test against rs274.
// A seed gives the same program every time. The programs use units changes, G28/G30 with and
// without axis words, G10 L2/L20 with P0 to P9, G52, G92 and G92.1 to G92.3, the work systems G54
// to G59.3, G53, drilling cycles with G98/G99, R above and below the initial level and L repeats,
// arcs in the three planes under G90.1 and G91.1, polar words, A/B/C words, parameters and
// expressions, o-word subprograms before the main program and after its end, M2/M30 and block
// delete. Every generated program is one rs274 accepts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oracle {

// What the generator knows it wrote into a line that the text alone leaves open for a command,
// whatever rs274 makes of it. (Positions that depend on the machine's settings, such as the tool
// after G28 or a block-delete line, are seen from rs274's runs instead.)
enum LineFlag : unsigned {
    NotANumber = 1u << 0,   // an axis value that is a parameter or an expression
    Polar = 1u << 1,        // @ and ^ words: a position the X and Y words do not hold
    OtherAxis = 1u << 2,    // A, B or C words, which no command converts
    Repeat = 1u << 3,       // L above 1 in a drilling cycle
    UnitsChange = 1u << 4,  // G20 or G21 other than the units written before
    SubBody = 1u << 5,      // a line of an o-word subprogram (its sub and endsub lines too)
    Call = 1u << 6,         // an o-word call
    StartBlock = 1u << 7,   // the main program's first block: absolute positions of X, Y and Z
    ReturnAboveInitial = 1u << 8,  // a G98 cycle whose R lies above its initial level (returns to R)
    Skeleton = 1u << 9,     // the set-up block, the start block, the first distance mode and the end:
                            // a program shrunk for a report keeps them
    Dialect = 1u << 10,     // a code whose meaning the dialects disagree on (G73: a mill's chip-breaking
                            // cycle in RS274/NGC, a lathe's pattern repeat on a Fanuc lathe; a
                            // drilling cycle under G18 or G19)
    CycleRun = 1u << 11,    // a block of a drilling cycle (its first or a later hole)
    SavedOffsets = 1u << 12,  // G92.1 to G92.3: the frame after them comes from offsets kept in the
                              // machine's parameters, which the text gives at most in part
    SystemNotWritten = 1u << 13,  // G10 L2/L20 with P1 to P9 before the program writes its work
                                  // system: P may name the system in force
    Inches = 1u << 14,      // written under G20 (for the G53 values a test moves by an amount)
};

struct NgcProgram {
    std::uint32_t seed = 0;
    std::vector<std::string> lines;
    std::vector<unsigned> flags;            // per line, LineFlag
    std::map<std::string, int> coverage;    // the codes and cases the program uses, how often

    std::string Text() const;
};

NgcProgram GenerateNgc(std::uint32_t seed);

// The program's lines and flags without the lines whose index is in `drop` (for shrinking).
NgcProgram WithoutLines(const NgcProgram& program, const std::vector<bool>& drop);

// Every case the generator can reach, for the coverage check.
std::vector<std::string> GeneratorCases();

}  // namespace oracle
