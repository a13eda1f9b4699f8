#include "OracleCheck.h"

#include "nc/MControl.h"
#include "nc/NumberingSettings.h"
#include "nc/ShiftAddresses.h"
#include "plugins/stats/MStats.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace oracle {

namespace {

// rs274 prints motions with four decimals and the probes with six.
constexpr double PrintedStep = 0.0001 + 1e-7;
constexpr double ConversionLimit = 0.00005 + 2e-6;
// Between the settings the reference points and origins lie millimetres apart.
constexpr double SettingsApart = 0.001;
constexpr double InchInMillimetres = 25.4;

constexpr std::array<char, 6> AxisNames{'X', 'Y', 'Z', 'A', 'B', 'C'};

using Key = std::pair<int, int>;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The distance-mode words of the line turned over: G90 to G91 or back; G90.1 and G91.1 stay.
std::string SwapMode(const std::string& line, const char* from, const char* to)
{
    std::string out = line;
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        if ((out[i] != 'G' && out[i] != 'g') || (i > 0 && IsLetter(out[i - 1])))
            continue;
        if (out.compare(i + 1, 2, from) != 0)
            continue;
        const std::size_t after = i + 3;
        if (after < out.size() && (out[after] == '.' || (out[after] >= '0' && out[after] <= '9')))
            continue;
        out.replace(i + 1, 2, to);
    }
    return out;
}

// What the editor leaves to the user after a conversion: Convert to Absolute marks every G91 and
// the user makes it G90; after Convert to Incremental every G90 becomes G91, but in the start block,
// whose values the command keeps as the positions they are.
std::string CompleteConversion(const NgcProgram& program, const std::string& text, Command command)
{
    std::vector<std::string> lines = SplitLines(text);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool start = i < program.flags.size() && (program.flags[i] & StartBlock);
        if (command == Command::Absolute)
            out += SwapMode(lines[i], "91", "90");
        else
            out += start ? lines[i] : SwapMode(lines[i], "90", "91");
        out += '\n';
    }
    return out;
}

// The axes (bit 0 X ... bit 5 C) whose letters the line writes, outside comments.
unsigned WrittenAxes(const std::string& line)
{
    unsigned axes = 0;
    bool comment = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (comment) {
            comment = c != ')';
            continue;
        }
        if (c == '(') {
            comment = true;
            continue;
        }
        if (c == '#' && i + 1 < line.size() && line[i + 1] == '<') {
            i = line.find('>', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (i > 0 && IsLetter(line[i - 1]))
            continue;
        for (std::size_t a = 0; a < AxisNames.size(); ++a)
            if (c == AxisNames[a])
                axes |= 1u << a;
    }
    return axes;
}

unsigned FlagsThatOpen(Command command)
{
    unsigned flags =
        NotANumber | Polar | UnitsChange | SubBody | Call | ReturnAboveInitial | Dialect | SavedOffsets | SystemNotWritten;
    if (command == Command::Incremental || command == Command::Absolute)
        flags |= OtherAxis | Repeat;
    return flags;
}

double Scale(bool inches, std::size_t axis)
{
    return inches && axis < 3 ? InchInMillimetres : 1.0;
}

std::string Position(const Axes& axes)
{
    std::string text;
    char buffer[48];
    for (std::size_t a = 0; a < 6; ++a) {
        std::snprintf(buffer, sizeof buffer, "%s%c%.6f", a ? " " : "", AxisNames[a], axes[a]);
        text += buffer;
    }
    return text;
}

// The first open line, and which of the original's motions the text fixes: those rs274 puts at
// the same place (in the current frame) on both machines.
struct Openness {
    int firstOpen = 0;  // the first open line for the command, 0 where none
    std::map<Key, std::array<bool, 6>> motionFixed;
    // Per motion and axis X Y Z: 'w' where it stays on the program's frame when the machine's own
    // places (reference points, G53 values) move, 'm' where it moves with them, '?' otherwise.
    std::map<Key, std::array<char, 3>> anchor;
    std::set<Key> startsOpen;  // runs of lines (line, run) that start where the text leaves the tool open
};

std::array<bool, 6> SameIn(const Axes& a, const Axes& b, bool sameUnits)
{
    std::array<bool, 6> same{};
    for (std::size_t axis = 0; axis < 6; ++axis)
        same[axis] = sameUnits && std::fabs(a[axis] - b[axis]) <= SettingsApart;
    return same;
}

Openness OpennessOf(const NgcProgram& program, const Trace& first, const Trace& second, const Trace& deleted,
                    Command command)
{
    Openness open;
    int firstOpen = INT_MAX;
    const auto note = [&firstOpen](int line) {
        if (line > 0)
            firstOpen = std::min(firstOpen, line);
    };
    const unsigned flags = FlagsThatOpen(command);
    for (std::size_t i = 0; i < program.flags.size(); ++i)
        if (program.flags[i] & flags)
            note(static_cast<int>(i) + 1);
    // With the block-delete switch on, the tool may stand elsewhere after a block: the first block
    // after which it does is open.
    {
        std::map<Key, const Probe*> switched;
        for (const Probe& probe : deleted.probes)
            switched[{probe.line, probe.occurrence}] = &probe;
        bool same = true;
        for (const Probe& probe : first.probes) {
            const auto other = switched.find({probe.line, probe.occurrence});
            if (other == switched.end())
                continue;
            const std::array<bool, 6> now = SameIn(probe.program, other->second->program, true);
            const bool all = std::find(now.begin(), now.end(), false) == now.end();
            if (same && !all)
                note(probe.line);
            same = all;
        }
    }
    std::map<Key, const Probe*> probes;
    for (const Probe& probe : second.probes)
        probes[{probe.line, probe.occurrence}] = &probe;
    std::array<bool, 6> wasFixed{};  // the start is not in the text
    // The frame (machine minus program position) each probe shows, and the one before it in
    // that run: a block that moves the frame by other amounts in the two settings (a change of
    // work system, G10 L2 on the system in force, G92.x) leaves the place a move starts from open
    // in the new frame, even where it writes every axis.
    const auto frameOf = [](const Probe& probe) {
        Axes frame{};
        for (std::size_t a = 0; a < 6; ++a)
            frame[a] = probe.machine[a] - probe.program[a] * Scale(probe.inches, a);
        return frame;
    };
    std::map<Key, Axes> frameBefore;
    for (const Trace* trace : {&first, &second}) {
        Axes before = trace->probes.empty() ? Axes{} : frameOf(trace->probes.front());
        for (const Probe& probe : trace->probes) {
            const Axes frame = frameOf(probe);
            Axes moved{};
            for (std::size_t a = 0; a < 6; ++a)
                moved[a] = frame[a] - before[a];
            if (trace == &first)
                frameBefore[{probe.line, probe.occurrence}] = moved;
            else if (const auto m = frameBefore.find({probe.line, probe.occurrence}); m != frameBefore.end())
                for (std::size_t a = 0; a < 6; ++a)
                    if (std::fabs(m->second[a] - moved[a]) > SettingsApart)
                        note(probe.line);
            before = frame;
        }
    }
    for (const Probe& probe : first.probes) {
        const auto other = probes.find({probe.line, probe.occurrence});
        if (other == probes.end())
            continue;
        if (std::find(wasFixed.begin(), wasFixed.begin() + 3, false) != wasFixed.begin() + 3)
            open.startsOpen.insert({probe.line, probe.occurrence});
        const std::array<bool, 6> fixed = SameIn(probe.program, other->second->program, probe.inches == other->second->inches);
        for (std::size_t a = 0; a < 6; ++a)
            if (wasFixed[a] && !fixed[a])
                note(probe.line);
        wasFixed = fixed;
    }
    std::map<Key, const Motion*> motions;
    for (const Motion& motion : second.motions)
        motions[{motion.line, motion.occurrence}] = &motion;
    for (const Motion& motion : first.motions) {
        // A motion of one setting only (a block-delete line, a cycle climbing to its clear level in
        // one setting) is open; the lines after a block-delete line are told by their own motions.
        const auto other = motions.find({motion.line, motion.occurrence});
        if (other == motions.end()) {
            open.motionFixed[{motion.line, motion.occurrence}] = std::array<bool, 6>{};
            continue;
        }
        const std::array<bool, 6> fixed =
            SameIn(motion.program, other->second->program, motion.inches == other->second->inches);
        open.motionFixed[{motion.line, motion.occurrence}] = fixed;
        if (motion.line < 1 || motion.line > static_cast<int>(program.lines.size()))
            continue;
        const unsigned written = WrittenAxes(program.lines[static_cast<std::size_t>(motion.line) - 1]);
        for (std::size_t a = 0; a < 6; ++a)
            if ((written & (1u << a)) && !fixed[a])
                note(motion.line);
    }
    // And the motions only the second setting makes, on lines the first makes motions on too.
    std::set<int> linesOfFirst;
    for (const Motion& motion : first.motions)
        linesOfFirst.insert(motion.line);
    for (const Motion& motion : second.motions)
        if (linesOfFirst.count(motion.line))
            open.motionFixed.try_emplace({motion.line, motion.occurrence}, std::array<bool, 6>{});
    open.firstOpen = firstOpen == INT_MAX ? 0 : firstOpen;
    return open;
}

// What the line holds that may open positions: the generator's flags and the codes other than
// plain motion, plane and distance modes; a line with none of them moves from an open position.
std::string CauseOf(const NgcProgram& program, int line)
{
    if (line < 1 || line > static_cast<int>(program.lines.size()))
        return "nothing open";
    const std::size_t i = static_cast<std::size_t>(line) - 1;
    static const std::vector<std::pair<unsigned, const char*>> names{
        {NotANumber, "a value that is not a number"}, {Polar, "polar words"}, {OtherAxis, "A/B/C words"},
        {Repeat, "L repeats"}, {UnitsChange, "units change"}, {SubBody, "subprogram body"}, {Call, "subprogram call"},
        {ReturnAboveInitial, "G98 with R above the initial level"}, {Dialect, "a dialect question"},
        {SavedOffsets, "saved G92 offsets"}, {SystemNotWritten, "G10 P before a work system is written"}};
    std::string cause;
    const auto add = [&cause](const std::string& what) { cause += (cause.empty() ? "" : ", ") + what; };
    for (const auto& [flag, name] : names)
        if (program.flags[i] & flag)
            add(name);
    const std::string& text = program.lines[i];
    if (!text.empty() && text[0] == '/')
        add("block delete");
    static const std::vector<std::string> plain{"G0", "G1", "G2", "G3", "G90", "G91", "G17", "G18", "G19", "G90.1", "G91.1", "G80"};
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != 'G' || (k > 0 && IsLetter(text[k - 1])))
            continue;
        std::size_t end = k + 1;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
            ++end;
        std::string code = text.substr(k, end - k);
        if (std::find(plain.begin(), plain.end(), code) != plain.end())
            continue;
        if (code == "G10" && text.find(" L20", k) != std::string::npos)
            code += " L20";
        else if (code == "G10")
            code += " L2";
        add(code);
    }
    return cause.empty() ? "a move from an open position" : cause;
}

// The program with every G53 value moved by the amount the anchor setting moves the reference
// points by (in the units of its line).
std::string WithG53Moved(const NgcProgram& program)
{
    std::string text;
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        std::string line = program.lines[i];
        if (line.find("G53") != std::string::npos) {
            const double by = program.flags[i] & Inches ? AnchorShiftInches : AnchorShiftInches * InchInMillimetres;
            std::string out;
            for (std::size_t k = 0; k < line.size(); ++k) {
                const char c = line[k];
                out += c;
                if ((c != 'X' && c != 'Y' && c != 'Z') || (k > 0 && IsLetter(line[k - 1])))
                    continue;
                std::size_t end = k + 1;
                while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.' ||
                                             line[end] == '-' || line[end] == '+'))
                    ++end;
                char value[48];
                std::snprintf(value, sizeof value, "%.4f", std::strtod(line.c_str() + k + 1, nullptr) + by);
                out += value;
                k = end - 1;
            }
            line = out;
        }
        text += line + "\n";
    }
    return text;
}

// Each motion's anchor: whether it moves with the machine's own places between the first setting
// and the anchor setting.
std::map<Key, std::array<char, 3>> AnchorsOf(const Trace& first, const Trace& anchored)
{
    std::map<Key, const Motion*> moved;
    for (const Motion& motion : anchored.motions)
        moved[{motion.line, motion.occurrence}] = &motion;
    std::map<Key, std::array<char, 3>> anchors;
    const double by = AnchorShiftInches * InchInMillimetres;
    for (const Motion& motion : first.motions) {
        const auto other = moved.find({motion.line, motion.occurrence});
        std::array<char, 3> on{'?', '?', '?'};
        if (other != moved.end()) {
            for (std::size_t a = 0; a < 3; ++a) {
                const double delta = other->second->machine[a] - motion.machine[a];
                on[a] = std::fabs(delta) <= SettingsApart ? 'w' : std::fabs(delta - by) <= SettingsApart ? 'm' : '?';
            }
        }
        anchors[{motion.line, motion.occurrence}] = on;
    }
    return anchors;
}

// The line rs274 stopped at: the one after the last line it finished.
int StoppedAt(const Trace& trace)
{
    return trace.probes.empty() ? 1 : trace.probes.back().line + 1;
}

struct Expectation {
    Command command;
    std::array<double, 3> shift{};
    const Openness* open = nullptr;
    const NgcProgram* program = nullptr;
};

// Compares the command's run with the original's, in execution order, up to the first motion of a
// line at or after `limit`. Returns the first difference.
std::optional<std::pair<int, std::string>> Compare(const Trace& original, const Trace& changed, int limit,
                                                   const Expectation& expect, const char* setting)
{
    const bool shift = expect.command == Command::Shift;
    // The change the command may make to one coordinate: none, or for Shift Address the shift
    // (in the units the motion is in).
    // A point on the program's frame moves by the shift; one that hangs on the machine ('m') may
    // stay (a move from a reference point) or move (a position in a G92 frame set at a G53 point).
    const auto expected = [&](const Axes& was, bool inches, std::size_t axis, double now, double tolerance,
                              char anchored = 'w') {
        const double scale = Scale(inches, axis);
        const double d = shift && axis < 3 ? expect.shift[axis] * scale : 0.0;
        const double delta = now - was[axis];
        if (std::fabs(delta - d) <= tolerance * scale)
            return true;
        return (!shift || axis >= 3 || anchored == 'm') && std::fabs(delta) <= tolerance * scale;
    };
    const auto report = [&](int line, const char* what, const Axes& was, const Axes& now, std::size_t axis) {
        std::string text = std::string(what) + " of line " + std::to_string(line) + " (" + setting + "), " +
                           AxisNames[axis] + ": rs274 puts the original at " + Position(was) +
                           ", the command's program at " + Position(now) + " (machine, mm)";
        if (shift) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "; the shift is X%g Y%g Z%g", expect.shift[0], expect.shift[1],
                          expect.shift[2]);
            text += buffer;
        }
        return std::make_pair(line, text);
    };
    // The motions of each run of a line, in the order the lines ran.
    struct Group {
        int line;
        std::vector<const Motion*> motions;
    };
    const auto groups = [](const Trace& trace) {
        std::vector<Group> out;
        for (const Motion& motion : trace.motions) {
            if (out.empty() || out.back().line != motion.line || out.back().motions.front()->run != motion.run)
                out.push_back(Group{motion.line, {}});
            out.back().motions.push_back(&motion);
        }
        return out;
    };
    const std::vector<Group> was = groups(original);
    const std::vector<Group> now = groups(changed);
    for (std::size_t g = 0; g < was.size(); ++g) {
        const int line = was[g].line;
        if (line >= limit || line == 0)
            break;
        if (g >= now.size() || now[g].line != line) {
            if (!changed.ok() && StoppedAt(changed) < limit)
                return std::make_pair(StoppedAt(changed), "rs274 stops on the command's program (" + std::string(setting) +
                                                              "): " + changed.error.toStdString());
            return std::make_pair(line, "the command's program runs other lines from line " + std::to_string(line) +
                                            " on (" + setting + ")");
        }
        const auto anchorOf = [&](const Motion& motion) {
            const auto f = expect.open->anchor.find({motion.line, motion.occurrence});
            return f == expect.open->anchor.end() ? nullptr : &f->second;
        };
        if (shift) {
            // A point that hangs on the program's frame and on the machine at once (a move from a
            // reference point by a value the shift changed, say) has no one right answer: Shift
            // Address may leave it. So may a cycle that starts where the text leaves the tool
            // open: its shifted R may lie on the other side of an initial level nobody knows.
            const std::size_t index = static_cast<std::size_t>(line) - 1;
            bool open = index < expect.program->flags.size() && (expect.program->flags[index] & CycleRun) &&
                        expect.open->startsOpen.count({line, was[g].motions.front()->run});
            for (const Motion* motion : was[g].motions) {
                const std::array<char, 3>* anchored = anchorOf(*motion);
                open = open || !anchored || std::find(anchored->begin(), anchored->end(), '?') != anchored->end();
            }
            if (open)
                continue;
        }
        if (was[g].motions.size() != now[g].motions.size()) {
            return std::make_pair(line, "line " + std::to_string(line) + " makes " + std::to_string(was[g].motions.size()) +
                                            " motions in the original and " + std::to_string(now[g].motions.size()) +
                                            " in the command's program (" + setting + ")");
        }
        for (std::size_t i = 0; i < was[g].motions.size(); ++i) {
            const Motion& a = *was[g].motions[i];
            const Motion& b = *now[g].motions[i];
            const std::array<char, 3>* anchored = anchorOf(a);
            for (std::size_t axis = 0; axis < 6; ++axis) {
                const char on = anchored && axis < 3 ? (*anchored)[axis] : 'w';
                if (!expected(a.machine, a.inches, axis, b.machine[axis], PrintedStep, on))
                    return report(line, "motion", a.machine, b.machine, axis);
            }
        }
    }
    // The tool's place after each block, to six decimals: for the conversions. (Shift Address is
    // told by the motions: after G92 at a reference point the tool stays there.)
    for (std::size_t i = 0; !shift && i < original.probes.size(); ++i) {
        const Probe& was = original.probes[i];
        if (was.line >= limit)
            break;
        if (i >= changed.probes.size() || changed.probes[i].line != was.line)
            break;  // told by the motions already, or a line without motions
        const Probe& now = changed.probes[i];
        for (std::size_t a = 0; a < 6; ++a) {
            if (!expected(was.machine, was.inches, a, now.machine[a], ConversionLimit))
                return report(was.line, "position after the block", was.machine, now.machine, a);
        }
    }
    if (!changed.ok() && StoppedAt(changed) < limit)
        return std::make_pair(StoppedAt(changed),
                              "rs274 stops on the command's program (" + std::string(setting) + "): " + changed.error.toStdString());
    return std::nullopt;
}

std::string Numbered(const std::string& text)
{
    std::string out;
    int n = 0;
    for (const std::string& line : SplitLines(text)) {
        char number[16];
        std::snprintf(number, sizeof number, "%4d  ", ++n);
        out += number + line + "\n";
    }
    return out;
}

// A motion to a place given on the machine, not in the program's frame: a G53 move, or the last
// leg of G28 or G30 (to the reference point). The statistics count neither.
bool OnTheMachine(const NgcProgram& program, const Trace& trace, const Motion& motion)
{
    if (motion.line < 1 || motion.line > static_cast<int>(program.lines.size()))
        return false;
    const std::string& text = program.lines[static_cast<std::size_t>(motion.line) - 1];
    const auto holds = [&text](const char* code) {
        const std::size_t at = text.find(code);
        return at != std::string::npos && !std::isdigit(static_cast<unsigned char>(text[at + std::strlen(code)])) &&
               text[at + std::strlen(code)] != '.';
    };
    if (holds("G53"))
        return true;
    if (!holds("G28") && !holds("G30"))
        return false;
    // The last motion of this run of the line.
    for (const Motion& other : trace.motions)
        if (other.line == motion.line && other.occurrence == motion.occurrence + 1)
            return false;
    return true;
}

// Whether the motion goes to a position on the axis: it moves along it, or it ends its line and
// the line writes the axis ("G0 X10" where the tool is at X10 already). An axis that stands still
// while others move (a cycle climbing before it goes to the hole, or a value a G92 just renamed)
// is no position the statistics count.
bool Reaches(const NgcProgram& program, const Trace& trace, const Motion& motion, std::size_t axis)
{
    if (std::fabs(motion.machine[axis] - motion.from[axis]) > 1e-6)
        return true;
    if (motion.line < 1 || motion.line > static_cast<int>(program.lines.size()))
        return false;
    const std::size_t index = static_cast<std::size_t>(&motion - trace.motions.data());
    const bool last = index + 1 >= trace.motions.size() || trace.motions[index + 1].line != motion.line ||
                      trace.motions[index + 1].run != motion.run;
    return last && (WrittenAxes(program.lines[static_cast<std::size_t>(motion.line) - 1]) & (1u << axis));
}

// The statistics against rs274's positions in the program's frame (the frame in force at each
// motion, as the program's values are written).
std::optional<Finding> CheckStatistics(const NgcProgram& program, const Trace& first, const Trace& second,
                                       const Trace& deleted)
{
    const Openness open = OpennessOf(program, first, second, deleted, Command::Statistics);
    const std::string text = program.Text();
    bool unitsChange = false;
    for (const unsigned f : program.flags)
        unitsChange = unitsChange || (f & UnitsChange);
    unsigned written = 0;
    for (const std::string& line : program.lines)
        written |= WrittenAxes(line);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const AxisRange range = GetAxisRange(text, AxisNames[axis]);
        const auto counts = [&](const Trace& trace, const Motion& motion) {
            return !OnTheMachine(program, trace, motion) && Reaches(program, trace, motion, axis);
        };
        const auto extents = [&](const Trace& trace, double& minimum, double& maximum) {
            bool any = false;
            for (const Motion& motion : trace.motions) {
                if (!counts(trace, motion))
                    continue;
                const double value = motion.program[axis];
                minimum = any ? std::min(minimum, value) : value;
                maximum = any ? std::max(maximum, value) : value;
                any = true;
            }
            return any;
        };
        // Fixed by the text: the extents are the same on both machines (every block run), and the
        // block-delete switch changes no position of a block that runs either way (a deleted
        // block's own positions count, as the extents of every block).
        double minimum = 0;
        double maximum = 0;
        double otherMinimum = 0;
        double otherMaximum = 0;
        const bool found = extents(first, minimum, maximum);
        extents(second, otherMinimum, otherMaximum);
        bool fixed = std::fabs(minimum - otherMinimum) <= SettingsApart && std::fabs(maximum - otherMaximum) <= SettingsApart;
        std::map<std::pair<int, int>, std::vector<double>> runs;
        for (const Motion& motion : deleted.motions)
            if (counts(deleted, motion))
                runs[{motion.line, motion.run}].push_back(motion.program[axis]);
        std::map<std::pair<int, int>, std::vector<double>> allRun;
        for (const Motion& motion : first.motions)
            if (counts(first, motion))
                allRun[{motion.line, motion.run}].push_back(motion.program[axis]);
        for (const auto& [key, values] : runs) {
            const auto other = allRun.find(key);
            if (other == allRun.end() || other->second.size() != values.size())
                continue;
            for (std::size_t i = 0; i < values.size(); ++i)
                fixed = fixed && std::fabs(values[i] - other->second[i]) <= SettingsApart;
        }
        Finding finding;
        finding.command = Command::Statistics;
        finding.program = program;
        finding.cause = CauseOf(program, open.firstOpen);
        char detail[256];
        std::snprintf(detail, sizeof detail, "%c: the statistics say %s %g .. %g; rs274 reaches %g .. %g (%s)",
                      AxisNames[axis], range.known ? "known" : "not known", range.minimum, range.maximum, minimum,
                      maximum, fixed ? "the same in every setting" : "different in the settings");
        finding.detail = detail;
        if (!range.known) {
            if (!fixed || open.firstOpen)
                continue;
            finding.kind = "statistics not known where rs274's positions are fixed";
            return finding;
        }
        if (!range.found && !(written & (1u << axis)))
            continue;  // the program writes no position on the axis; rs274's are where the tool started
        if (!fixed) {
            finding.kind = "statistics give extents the text leaves open";
            return finding;
        }
        if (unitsChange)
            continue;  // rs274 prints each section in its own units
        if (found != range.found ||
            (found && (std::fabs(range.minimum - minimum) > PrintedStep || std::fabs(range.maximum - maximum) > PrintedStep))) {
            finding.kind = "statistics give other extents than rs274";
            return finding;
        }
    }
    return std::nullopt;
}

}  // namespace

const char* CommandName(Command command)
{
    switch (command) {
    case Command::Incremental:
        return "Convert to Incremental";
    case Command::Absolute:
        return "Convert to Absolute";
    case Command::Shift:
        return "Shift Address";
    case Command::Statistics:
        return "Program Statistics";
    }
    return "";
}

std::string Finding::Describe() const
{
    std::string text = std::string(CommandName(command)) + ": " + kind + "; first open line: " + cause;
    if (line)
        text += " (line " + std::to_string(line) + ")";
    text += "\n  " + detail + "\n  program (seed " + std::to_string(program.seed) + "):\n" + Numbered(program.Text());
    if (!output.empty())
        text += "  the command's program, completed as the user would:\n" + Numbered(output);
    return text;
}

std::array<double, 3> ShiftFor(const NgcProgram& program)
{
    static constexpr std::array<double, 7> values{5.25, -3.125, 0.5, 12, -0.0625, 7.0001, -20};
    const std::uint32_t s = program.seed;
    return {values[s % 7], values[(s / 7) % 7], values[(s / 49) % 7]};
}

CommandOutcome RunCommand(Command command, const NgcProgram& program)
{
    const std::string text = program.Text();
    CommandOutcome outcome;
    NcResult result;
    if (command == Command::Shift) {
        const std::array<double, 3> d = ShiftFor(program);
        result = ShiftAddresses(text, AxisShift{d[0], d[1], d[2]});
    } else {
        ConversionNotes notes;
        result = ConvertAxes(text, NumberingSettings{},
                             command == Command::Incremental ? AxisConversion::ToIncremental : AxisConversion::ToAbsolute,
                             "XYZ", &notes);
        if (notes.line) {
            outcome.asked = true;
            outcome.line = static_cast<int>(*notes.line);
            outcome.word = notes.word;
        }
    }
    if (!result.ok()) {
        outcome.refused = true;
        outcome.asked = false;
        outcome.line = static_cast<int>(result.error->line);
        outcome.word = result.error->word;
        return outcome;
    }
    outcome.text = command == Command::Shift ? result.text : CompleteConversion(program, result.text, command);
    return outcome;
}

namespace {

// Checks the programs for the commands in `commands` (Statistics included or not).
std::vector<std::vector<Finding>> CheckBatch(const std::vector<NgcProgram>& programs, const std::vector<Command>& commands)
{
    std::vector<std::vector<Finding>> findings(programs.size());
    std::vector<std::string> texts;
    for (const NgcProgram& program : programs)
        texts.push_back(program.Text());
    const std::vector<Trace> first = RunRs274(texts, FirstSetting());
    const std::vector<Trace> second = RunRs274(texts, SecondSetting());
    const std::vector<Trace> deleted = RunRs274(texts, BlockDeleteSetting());
    std::vector<std::string> movedTexts;
    for (const NgcProgram& program : programs)
        movedTexts.push_back(WithG53Moved(program));
    const std::vector<Trace> anchored = RunRs274(movedTexts, AnchorSetting());
    std::vector<std::string> changedTexts;
    struct Job {
        std::size_t program;
        Command command;
        CommandOutcome outcome;
        std::size_t text;  // index into changedTexts, or npos
    };
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (!first[i].ok() || !second[i].ok() || !deleted[i].ok()) {
            const Trace& failed = !first[i].ok() ? first[i] : !second[i].ok() ? second[i] : deleted[i];
            Finding finding;
            finding.kind = "rs274 rejects the generated program (a generator fault)";
            finding.detail = failed.error.toStdString();
            finding.program = programs[i];
            finding.line = StoppedAt(failed);
            findings[i].push_back(finding);
            continue;
        }
        for (const Command command : commands) {
            if (command == Command::Statistics) {
                if (std::optional<Finding> f = CheckStatistics(programs[i], first[i], second[i], deleted[i]))
                    findings[i].push_back(*f);
                continue;
            }
            Job job{i, command, RunCommand(command, programs[i]), std::string::npos};
            if (!job.outcome.refused) {
                job.text = changedTexts.size();
                changedTexts.push_back(job.outcome.text);
            }
            jobs.push_back(std::move(job));
        }
    }
    const std::vector<Trace> changedFirst = RunRs274(changedTexts, FirstSetting());
    const std::vector<Trace> changedSecond = RunRs274(changedTexts, SecondSetting());
    const std::vector<Trace> changedDeleted = RunRs274(changedTexts, BlockDeleteSetting());
    for (const Job& job : jobs) {
        const NgcProgram& program = programs[job.program];
        Openness open = OpennessOf(program, first[job.program], second[job.program], deleted[job.program], job.command);
        open.anchor = AnchorsOf(first[job.program], anchored[job.program]);
        Finding finding;
        finding.command = job.command;
        finding.program = program;
        finding.output = job.outcome.text;
        finding.cause = CauseOf(program, open.firstOpen);
        const CommandOutcome& outcome = job.outcome;
        const std::string verb = outcome.refused ? "refused" : "asked";
        if (outcome.refused || outcome.asked) {
            finding.line = outcome.line;
            const std::string what = "the command " + verb + " at line " + std::to_string(outcome.line) + ", \"" +
                                     outcome.word + "\"";
            if (!open.firstOpen) {
                finding.kind = verb + " where the text leaves nothing open";
                finding.detail = what + "; rs274 puts every position at the same place in every setting";
                findings[job.program].push_back(finding);
                continue;
            }
            if (outcome.line < open.firstOpen) {
                finding.kind = verb + " before the first open line";
                finding.detail = what + "; the first open line is " + std::to_string(open.firstOpen);
                findings[job.program].push_back(finding);
                continue;
            }
            if (outcome.refused)
                continue;
        }
        const int limit = outcome.asked ? outcome.line : INT_MAX;
        const Expectation expect{job.command, ShiftFor(program), &open, &program};
        // With the switch on, a point the switch moves may hang on the machine where it did not
        // with the switch off (the tool left at a reference point): open there.
        Openness switched = open;
        {
            std::map<Key, const Motion*> allRun;
            for (const Motion& motion : first[job.program].motions)
                allRun[{motion.line, motion.occurrence}] = &motion;
            for (const Motion& motion : deleted[job.program].motions) {
                const auto other = allRun.find({motion.line, motion.occurrence});
                bool same = other != allRun.end();
                if (same) {
                    const std::array<bool, 6> axes = SameIn(motion.program, other->second->program, true);
                    same = std::find(axes.begin(), axes.end(), false) == axes.end();
                }
                if (!same)
                    switched.anchor[{motion.line, motion.occurrence}] = std::array<char, 3>{'?', '?', '?'};
            }
        }
        const Expectation expectSwitched{job.command, ShiftFor(program), &switched, &program};
        // On the second machine a point may hang on the frame where on the first it hung on the
        // machine (a cycle's return level above or below R): the anchors hold where the two agree.
        Openness secondMachine = open;
        for (auto& [key, anchored] : secondMachine.anchor) {
            const auto fixed = open.motionFixed.find(key);
            if (fixed == open.motionFixed.end() ||
                std::find(fixed->second.begin(), fixed->second.begin() + 3, false) != fixed->second.begin() + 3)
                anchored = {'?', '?', '?'};
        }
        const Expectation expectSecond{job.command, ShiftFor(program), &secondMachine, &program};
        for (int s = 0; s < 3; ++s) {
            const Trace& original = s == 0 ? first[job.program] : s == 1 ? second[job.program] : deleted[job.program];
            const Trace& changed = s == 0 ? changedFirst[job.text] : s == 1 ? changedSecond[job.text] : changedDeleted[job.text];
            static const char* const names[] = {"setting 1", "setting 2", "setting 1, block delete on"};
            const auto difference =
                Compare(original, changed, limit, s == 2 ? expectSwitched : s == 1 ? expectSecond : expect, names[s]);
            if (!difference)
                continue;
            finding.line = difference->first;
            finding.kind = difference->second.rfind("rs274 stops", 0) == 0 ? "rs274 stops on the command's program"
                           : outcome.asked ? "a different motion before the question's line"
                                           : "a different motion without a question";
            finding.detail = difference->second;
            if (outcome.asked)
                finding.detail += "; the command asked at line " + std::to_string(outcome.line);
            if (open.firstOpen)
                finding.detail += "; the first open line is " + std::to_string(open.firstOpen);
            findings[job.program].push_back(finding);
            break;
        }
    }
    return findings;
}

}  // namespace

std::vector<Finding> CheckPrograms(const std::vector<NgcProgram>& programs)
{
    std::vector<Finding> all;
    const std::vector<Command> commands{Command::Incremental, Command::Absolute, Command::Shift, Command::Statistics};
    for (std::vector<Finding>& found : CheckBatch(programs, commands))
        for (Finding& f : found)
            all.push_back(std::move(f));
    return all;
}

namespace {

// Lines to drop, made whole for subprograms: a body goes with its sub and endsub lines, and a
// subprogram no call is left for goes too (rs274 never runs it, the commands still read it).
std::vector<bool> WholeSubprograms(const NgcProgram& program, std::vector<bool> drop)
{
    const auto name = [&program](std::size_t i, const char* what) {
        const std::string& line = program.lines[i];
        const std::size_t space = line.find(' ');
        return !line.empty() && line[0] == 'o' && space != std::string::npos && line.compare(space + 1, std::string::npos, what) == 0
                   ? line.substr(0, space)
                   : std::string();
    };
    std::map<std::string, int> calls;
    for (std::size_t i = 0; i < program.lines.size(); ++i)
        if (!drop[i] && !name(i, "call").empty())
            ++calls[name(i, "call")];
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        const std::string sub = name(i, "sub");
        if (sub.empty())
            continue;
        std::size_t end = i;
        while (end < program.lines.size() && name(end, "endsub") != sub)
            ++end;
        if (end == program.lines.size())
            continue;
        if (drop[i] || drop[end] || !calls[sub]) {
            for (std::size_t k = i; k <= end; ++k)
                drop[k] = true;
        }
    }
    return drop;
}

}  // namespace

Finding Shrink(const Finding& finding, int budget)
{
    Finding best = finding;
    const std::vector<Command> commands{finding.command};
    std::size_t chunk = std::max<std::size_t>(1, best.program.lines.size() / 2);
    while (budget-- > 0) {
        const std::size_t n = best.program.lines.size();
        if (n <= 1)
            break;
        std::vector<NgcProgram> candidates;
        for (std::size_t start = 0; start < n; start += chunk) {
            std::vector<bool> drop(n, false);
            bool any = false;
            for (std::size_t i = start; i < std::min(n, start + chunk); ++i) {
                drop[i] = !(best.program.flags[i] & Skeleton);
                any = any || drop[i];
            }
            if (any)
                candidates.push_back(WithoutLines(best.program, WholeSubprograms(best.program, std::move(drop))));
        }
        const std::vector<std::vector<Finding>> results = CheckBatch(candidates, commands);
        bool smaller = false;
        for (const std::vector<Finding>& found : results) {
            for (const Finding& f : found) {
                if (f.command == finding.command && f.kind == finding.kind) {
                    best = f;
                    smaller = true;
                    break;
                }
            }
            if (smaller)
                break;
        }
        if (!smaller) {
            if (chunk == 1)
                break;
            chunk = std::max<std::size_t>(1, chunk / 2);
        } else {
            chunk = std::min(chunk, std::max<std::size_t>(1, best.program.lines.size() / 2));
        }
    }
    return best;
}

}  // namespace oracle
