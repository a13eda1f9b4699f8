#pragma once

// The differential check of the NC value commands against rs274: a program runs as written and
// after each command, in three machine settings (two machines, and the first with the block-delete
// switch on; see Rs274.h), and the machine position of every motion is compared. The commands are
// driven through their text procedures, as the editor's commands call them; what the editor leaves
// to the user after a conversion (G91 and G90 swapped) is done here.
//
// "Open" is decided from rs274 and from what the generator knows it wrote, never from the block
// reader: a line is open where rs274 puts the tool (in the current frame) at different places on
// the two machines while it was the same before that line, where a block moves the frame by
// different amounts on the two, where a motion's written axis lands at different places, where the
// block-delete switch first moves the tool, and on the lines the generator flags (a value that is
// not a number, polar words, a units change, a subprogram's body or call, a dialect question; for
// the conversions also A/B/C words and L repeats).

#include "NgcGenerator.h"
#include "Rs274.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

enum class Command { Incremental, Absolute, Shift, Statistics };

const char* CommandName(Command command);

// What a command did with a program.
struct CommandOutcome {
    bool refused = false;
    bool asked = false;  // a conversion's question before it writes ("Convert the program anyway?")
    int line = 0;        // the line refused or asked about, from 1
    std::string word;
    std::string text;    // the program as the command wrote it, then as the user completes it
};

struct Finding {
    Command command = Command::Incremental;
    std::string kind;    // the class of the fault
    std::string cause;   // what opens the first open line ("G28", "block delete", ...)
    int line = 0;        // the line it shows at
    std::string detail;  // rs274's positions, the command's answer
    NgcProgram program;  // the program (shrunk where the finding was shrunk)
    std::string output;  // what the command wrote

    std::string Describe() const;
};

// The shift a program is checked with: X, Y and Z each a few decimals.
std::array<double, 3> ShiftFor(const NgcProgram& program);

// Runs the command on the program's text.
CommandOutcome RunCommand(Command command, const NgcProgram& program);

// Checks a batch of programs against rs274; every program rs274 rejects as written is a finding of
// its own (a generator fault). Returns every finding, at most one per program and command.
std::vector<Finding> CheckPrograms(const std::vector<NgcProgram>& programs);

// Removes lines of the finding's program while the same command still shows the same kind of
// fault and rs274 still accepts the program; at most `budget` rounds of rs274 runs.
Finding Shrink(const Finding& finding, int budget);

}  // namespace oracle
