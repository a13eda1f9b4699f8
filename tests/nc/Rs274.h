#pragma once

// LinuxCNC's standalone RS274/NGC interpreter as a test oracle: it runs a program and prints the
// canonical machine calls (STRAIGHT_TRAVERSE, ARC_FEED, SET_G5X_OFFSET, ...). The motions it prints
// are in the program's current frame (the work system's origin plus the G92/G52 offset) and the
// current units, four decimals; the machine position is that plus the offsets in force, which the
// run carries itself. After every line of the program the runner inserts a probe comment,
// "(DEBUG,@k #5420 ... #5425)", whose message gives the current position (current frame, six
// decimals) after line k and tells which line each motion belongs to.

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace oracle {

// X Y Z in millimetres, A B C in degrees.
using Axes = std::array<double, 6>;

struct Motion {
    int line = 0;        // the program's line (from 1) whose block made it
    int occurrence = 0;  // its place among that line's motions over the run (a called body runs again)
    int run = 0;         // the how-many-th time its line ran
    bool inches = false; // the units in force
    Axes program{};      // the position in the current frame, in the current units, as printed
    Axes machine{};      // the machine position: millimetres for X Y Z
    Axes from{};         // where it starts on the machine, as `machine`
};

struct Probe {
    int line = 0;
    int occurrence = 0;  // the how-many-th time that line ran
    bool inches = false;
    Axes program{};  // the current position in the current frame, current units, six decimals
    Axes machine{};  // in millimetres, from the offsets in force
};

struct Trace {
    int exitCode = -1;
    QString error;  // what rs274 wrote on its error output when it stopped on the program
    std::vector<Motion> motions;
    std::vector<Probe> probes;

    bool ok() const { return exitCode == 0 && error.isEmpty(); }
};

// The machine's settings that the program's text does not give: reference points of G28 and G30,
// the origins of the nine work systems, the work system in force and a G92 offset left by an
// earlier program, and the block-delete switch. Different settings let a test see which positions
// the text fixes (the same in all) and which it leaves open.
struct Setting {
    std::string varFile;  // rs274's parameter file
    bool blockDelete = false;
};

// The settings the oracle runs every program in: two machines with the block-delete switch off,
// and the first machine with the switch on.
const Setting& FirstSetting();
const Setting& SecondSetting();
const Setting& BlockDeleteSetting();

// The first machine with its reference points moved by AnchorShiftInches on X, Y and Z: with G53's
// values moved as much, a motion that moves by that much hangs on the machine, one that stays on
// the program's frame.
const Setting& AnchorSetting();
constexpr double AnchorShiftInches = 0.5;

// rs274's path, or an empty string where it is not installed.
QString Rs274Path();

// The program with a probe after each of its lines.
std::string WithProbes(const std::string& program);

// Runs each program (as written; probes are added here) in the setting, several processes at once,
// in a temporary folder of its own. Results in the order of `programs`.
std::vector<Trace> RunRs274(const std::vector<std::string>& programs, const Setting& setting);

// Reads rs274's output (exposed for the parser's own test).
Trace ParseRs274Output(const QString& output);

}  // namespace oracle
