/*
 * Builds random G-code programs from a seed: GenerateNgc runs a Writer whose Mersenne Twister is
 * seeded with it, so a seed reproduces its program. Make writes a header, an absolute start block
 * on all three axes, and 14 to 26 segments that Segment picks at random. It then writes a call for
 * each subprogram not yet called, an end code, and the bodies of subprograms placed after the end.
 * The Writer tracks units, distance mode, plane, work system and which positions it still knows,
 * and gives every line a flag word and coverage counts. WithoutLines drops chosen lines, and
 * GeneratorCases lists coverage names.
 */
#include "NgcGenerator.h"

#include <array>
#include <initializer_list>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

namespace oracle {

namespace {

// Indexed by system_ from 0 to 8; G10 names the same system with P equal to system_ + 1, so G54 is
// P1.
constexpr std::array<const char*, 9> SystemCodes{"G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3"};
// Index a here, in position_ and in known_ is the axis of bit a in the axis masks: bit 0 X, bit 1
// Y, bit 2 Z.
constexpr std::array<char, 3> AxisLetters{'X', 'Y', 'Z'};

// Writes programs one line at a time and keeps what it needs to write the next block validly: the
// modes, and where the tool is as far as the generator itself tracks it (conservatively: "not
// tracked" after anything whose effect it does not follow). Values are ten-thousandths.
class Writer {
public:
    // The seed is stored in the program so WithoutLines can carry it on to shortened copies.
    explicit Writer(std::uint32_t seed) : random_(seed) { program_.seed = seed; }

    NgcProgram Make()
    {
        // Leading subprograms (one or two) come with probability 0.3, and subprograms after the
        // end with probability 0.35; both can happen in one program.
        const bool subsFirst = Chance(0.3);
        const bool subsAfter = Chance(0.35);
        const int subsBefore = subsFirst ? Int(1, 2) : 0;
        for (int i = 0; i < subsBefore; ++i)
            Sub();
        // Units and distance mode are drawn only after the leading subprograms, whose bodies
        // restore inches_ and write their own G90 or G91 on every move.
        inches_ = Chance(0.2);
        incremental_ = Chance(0.4);
        // The work system in force at the start is the machine's, unless the program writes one.
        const bool system = Chance(0.5);
        systemKnown_ = system;
        // Only the units code counts as coverage here; without G54, systemKnown_ stays false, so
        // later G10 offsets with nonzero P are flagged SystemNotWritten.
        Emit(std::string(inches_ ? "G20" : "G21") + (system ? " G54" : "") + " G17 G40 G80 G94 F" + (inches_ ? "12" : "300"),
             Skeleton, {inches_ ? "G20" : "G21"});
        // The start block: the program's first positions, absolute, every axis.
        std::string start = "G90 G0";
        // The start block writes all three axes absolutely, so every position is known from here
        // until something forgets it.
        for (std::size_t a = 0; a < 3; ++a) {
            position_[a] = Span();
            known_[a] = true;
            start += std::string(" ") + AxisLetters[a] + Value(position_[a]);
        }
        Emit(start, StartBlock | Skeleton, {});
        // The start block was G90, so the chosen mode is always written to make incremental_ match
        // the program.
        Emit(incremental_ ? "G91" : "G90", Skeleton, {incremental_ ? "G91" : "G90"});
        // Numbers for subprograms after the end are reserved now so segments can call them before
        // their bodies are written.
        if (subsAfter)
            for (int i = Int(1, 2); i > 0; --i)
                subs_.push_back(nextSub_++);
        const int segments = Int(14, 26);
        for (int i = 0; i < segments; ++i)
            Segment();
        // Every subprogram is called at least once.
        for (const int sub : subs_) {
            // called_ is filled by CallSub, so a subprogram a segment already called is not called
            // again here.
            if (!called_.count(sub))
                CallSub(sub);
        }
        const bool m30 = Chance(0.5);
        Emit(m30 ? "M30" : "M2", Skeleton, {m30 ? "M30" : "M2"});
        if (subsAfter) {
            // subs_ holds the leading subprograms first, so starting at subsBefore writes exactly
            // the bodies reserved for after M2 or M30.
            for (std::size_t i = static_cast<std::size_t>(subsBefore); i < subs_.size(); ++i)
                SubBodyOf(subs_[i], "sub after the end");
        }
        // The program is moved out, so each Writer makes one program.
        return std::move(program_);
    }

private:
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <class T>
    T Pick(std::initializer_list<T> list)
    {
        // Needs a nonempty list, since the index is drawn from 0 to size - 1.
        return *(list.begin() + Int(0, static_cast<int>(list.size()) - 1));
    }

    // lines and flags grow together, so index i of one matches index i of the other; each name in
    // cases adds one to its coverage count.
    void Emit(std::string line, unsigned flags, std::initializer_list<std::string> cases)
    {
        program_.lines.push_back(std::move(line));
        program_.flags.push_back(flags);
        for (const std::string& c : cases)
            ++program_.coverage[c];
    }

    // A position's size in ten-thousandths, in the units in force.
    long long Span() { return Int(-1200, 1200) * (inches_ ? 50LL : 1000LL) / 10 * 10 + Int(0, 9999) % 1000 * 10; }
    // A relative step: up to ±4.0099 in millimetres and ±0.2099 in inches; for example 3 * 100 - 7
    // = 293 ten-thousandths, written 0.0293.
    long long Step() { return static_cast<long long>(Int(-400, 400)) * (inches_ ? 5 : 100) + Int(-99, 99); }

    // A value written with its own number of decimals: "12", "12.", "12.5", "-0.0625", "-.0625".
    std::string Value(long long tenThousandths)
    {
        const bool negative = tenThousandths < 0;
        const long long magnitude = std::llabs(tenThousandths);
        // For 125000 the whole part is 12 and the fraction 5000; stripping trailing zeros leaves 5
        // with one decimal, giving "12.5".
        long long whole = magnitude / 10000;
        long long fraction = magnitude % 10000;
        int decimals = 4;
        while (decimals > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        std::string text = negative ? "-" : "";
        // A zero fraction strips down to no decimals, so whole values come out as "12" or, three
        // times in ten, "12.".
        if (decimals == 0)
            return text + std::to_string(whole) + (Chance(0.3) ? "." : "");
        // With a zero whole part the leading zero is written only sometimes: -625 gives "-0.0625"
        // or "-.0625".
        if (whole != 0 || Chance(0.6))
            text += std::to_string(whole);
        const std::string digits = std::to_string(fraction);
        // Zeros pad the fraction to its decimals: 293 with four decimals gives ".0293".
        return text + "." + std::string(static_cast<std::size_t>(decimals) - digits.size(), '0') + digits;
    }

    // Makes the next block write its distance mode where the generator does not know it.
    std::string Mode()
    {
        // Only a subprogram call makes the mode unknown; the next block needing it then writes a
        // random G90 or G91 and counts it.
        if (modeKnown_)
            return std::string();
        modeKnown_ = true;
        incremental_ = Chance(0.5);
        ++program_.coverage[incremental_ ? "G91" : "G90"];
        return incremental_ ? "G91 " : "G90 ";
    }

    // Positions stay in position_, but known_ marks none of them as current; absolute axis words
    // and G92 make an axis known again.
    void Forget() { known_ = {false, false, false}; }

    // X, Y and Z words for a straight move of the axes in `axes` (bit 0 X).
    std::string AxisWords(unsigned axes)
    {
        std::string words;
        for (std::size_t a = 0; a < 3; ++a) {
            if (!(axes & (1u << a)))
                continue;
            const long long v = incremental_ ? Step() : Span();
            // An incremental word moves a position by the step but leaves known_ as it was, so an
            // unknown axis stays unknown; an absolute word makes it known.
            if (incremental_) {
                position_[a] += v;
            } else {
                position_[a] = v;
                known_[a] = true;
            }
            words += std::string(" ") + AxisLetters[a] + Value(v);
        }
        return words;
    }

    void Straight(const std::string& prefix = std::string(), bool blockDelete = false)
    {
        std::string mode = Mode();
        // The mode word goes on its own line before the block, and pop_back drops the trailing
        // space Mode added.
        if (blockDelete && !mode.empty()) {
            // A mode word on a block-delete line would make the mode itself depend on the switch.
            mode.pop_back();
            Emit(mode, 0, {});
            mode.clear();
        }
        // An axis mask from 1 to 7 moves at least one of X, Y and Z.
        unsigned axes = static_cast<unsigned>(Int(1, 7));
        std::string line = (blockDelete ? "/" : "") + prefix + mode + (Chance(0.5) ? "G0" : "G1") + AxisWords(axes);
        unsigned flags = 0;
        std::vector<std::string> cases;
        // One block in five also carries an A, B or C word between -36 and 36 in steps of 0.01,
        // flagged OtherAxis.
        if (Chance(0.2)) {
            const char letter = Pick({'A', 'B', 'C'});
            line += std::string(" ") + letter + Value(static_cast<long long>(Int(-3600, 3600)) * 100);
            flags |= OtherAxis;
            cases.push_back(std::string(1, letter));
        }
        // Whether a block-delete line runs depends on the switch, so every axis it moves is marked
        // unknown even though AxisWords has just updated it.
        if (blockDelete) {
            cases.push_back("block delete");
            for (std::size_t a = 0; a < 3; ++a)
                if (axes & (1u << a))
                    known_[a] = false;
        }
        Emit(line, flags, {});
        for (const std::string& c : cases)
            ++program_.coverage[c];
    }

    // A quarter, half or three-quarter turn on a circle through the tool: exact in every plane.
    void Arc()
    {
        const int plane = Pick({17, 18, 19});
        const std::size_t a = plane == 19 ? 1 : 0;
        const std::size_t b = plane == 17 ? 1 : 2;
        const char centreA = plane == 19 ? 'J' : 'I';
        const char centreB = plane == 17 ? 'J' : 'K';
        std::string line = Mode();
        bool absoluteCentre = Chance(0.35);
        const bool startKnown = known_[a] && known_[b];
        // Absolute end or centre words need the start, so with either axis unknown the block
        // switches to G91 and uses a relative centre.
        if (!startKnown)
            ForceIncremental(line);
        if (absoluteCentre && !startKnown)
            absoluteCentre = false;
        // arcAbsolute_ keeps the centre mode in force; its word is written when it changes and
        // otherwise three times in ten.
        if (absoluteCentre != arcAbsolute_ || Chance(0.3)) {
            arcAbsolute_ = absoluteCentre;
            line += absoluteCentre ? "G90.1 " : "G91.1 ";
        }
        ++program_.coverage[absoluteCentre ? "G90.1" : "G91.1"];
        const long long scale = inches_ ? 50 : 1000;
        // Centre offsets are whole multiples of 0.1 mm or 0.005 inch; a zero offset becomes 7
        // steps along the first axis, so the radius is never zero.
        long long ci = Int(-30, 30) * scale;
        long long cj = Int(-30, 30) * scale;
        if (ci == 0 && cj == 0)
            ci = 7 * scale;
        // The start relative to the centre, turned a quarter k times: (x, y) -> (-y, x).
        long long x = -ci;
        long long y = -cj;
        // Example: ci = 2000, cj = 0 puts the start at (-2000, 0) from the centre; one turn gives
        // (0, -2000), so the end lies (2000, -2000) from the start, on the same circle, with
        // integers keeping it exact.
        for (int k = Int(1, 3); k > 0; --k) {
            const long long t = x;
            x = -y;
            y = t;
        }
        const long long endA = ci + x;
        const long long endB = cj + y;
        line += "G" + std::to_string(plane) + (Chance(0.5) ? " G2" : " G3");
        const long long startA = position_[a];
        const long long startB = position_[b];
        // Incremental mode writes the end relative to the start; absolute mode adds the tracked
        // start.
        line += std::string(" ") + AxisLetters[a] + Value(incremental_ ? endA : startA + endA);
        line += std::string(" ") + AxisLetters[b] + Value(incremental_ ? endB : startB + endB);
        line += std::string(" ") + centreA + Value(absoluteCentre ? startA + ci : ci);
        line += std::string(" ") + centreB + Value(absoluteCentre ? startB + cj : cj);
        // The position moves by the exact end offset and known_ is left as it was, so a known
        // start gives a known end.
        position_[a] += endA;
        position_[b] += endB;
        plane_ = plane;
        Emit(line, 0, {"arc G" + std::to_string(plane)});
    }

    void Cycle()
    {
        // Seven cycles in ten drill in G17; the drilling axis is the plane's normal (Z, Y or X),
        // and h1 and h2 are the two in-plane axes.
        const int plane = Chance(0.7) ? 17 : Pick({18, 19});
        const std::size_t axis = plane == 17 ? 2 : plane == 18 ? 1 : 0;
        const std::size_t h1 = plane == 19 ? 1 : 0;
        const std::size_t h2 = plane == 17 ? 1 : 2;
        const int code = Pick({81, 82, 83, 73, 85, 89});
        const bool toR = Chance(0.5);
        std::string line = Mode();
        // The plane word is written when it changes and otherwise three times in ten.
        if (plane != plane_ || Chance(0.3))
            line += "G" + std::to_string(plane) + " ";
        plane_ = plane;
        line += std::string(toR ? "G99" : "G98") + " G" + std::to_string(code);
        ++program_.coverage[toR ? "G99" : "G98"];
        ++program_.coverage["G" + std::to_string(code)];
        // Each in-plane axis gets a hole word seven times in ten, so the result can be empty; hole
        // words do not update position_, and the Forget at the end covers that.
        const auto holes = [&] {
            std::string words;
            for (const std::size_t h : {h1, h2}) {
                if (Chance(0.7))
                    words += std::string(" ") + AxisLetters[h] + Value(incremental_ ? Step() : Span());
            }
            return words;
        };
        line += holes();
        const long long scale = inches_ ? 50 : 1000;
        const bool above = Chance(0.5);
        long long r = 0;
        long long depth = 0;
        // In G91, R is relative to the initial level and the depth to R, so no tracked position is
        // needed.
        if (incremental_) {
            r = (above ? 1 : -1) * Int(1, 20) * scale;  // from the initial level
            depth = -Int(1, 30) * scale;                // from R
            ++program_.coverage[above ? "R above the initial level" : "R below the initial level"];
        } else {
            const long long initial = position_[axis];
            // In G90, R comes from the tracked initial level when that axis is known and is random
            // otherwise; the depth is always 0.1 to 3 mm, or 0.005 to 0.15 inch, below R.
            r = known_[axis] ? initial + (above ? 1 : -1) * Int(1, 20) * scale : Span();
            depth = r - Int(1, 30) * scale;
            ++program_.coverage[!known_[axis] ? "R, initial level open" : above ? "R above the initial level"
                                                                            : "R below the initial level"];
        }
        line += " R" + Value(r) + " " + AxisLetters[axis] + Value(depth);
        if (code == 82 || code == 89)
            line += " P0.5";
        // Pecks longer than the retract rs274 leaves above each (0.01 inch): shorter ones climb past R.
        if (code == 83 || code == 73)
            line += " Q" + Value(Int(1, 5) * (inches_ ? 500 : 10000));
        // G73 and a cycle outside G17 read differently on a Fanuc lathe: dialect questions.
        unsigned flags = CycleRun | (code == 73 || plane != 17 ? Dialect : 0u);
        // ReturnAboveInitial marks a G98 cycle whose R lies above an initial level that is known,
        // relative in G91 or tracked in G90.
        if (!toR && above && (incremental_ || known_[axis]))
            flags |= ReturnAboveInitial;
        if (Chance(0.35)) {
            // The repeat count is 2 to 4 and flags the line Repeat.
            line += " L" + std::to_string(Int(2, 4));
            flags |= Repeat;
            ++program_.coverage["L"];
        }
        Emit(line, flags, {});
        // Zero to two further lines keep the cycle running at new holes; an empty draw gets an h1
        // word so the line still holds a position, and substr(1) drops the leading space.
        for (int more = Int(0, 2); more > 0; --more) {
            std::string next = holes();
            if (next.empty())
                next = std::string(" ") + AxisLetters[h1] + Value(incremental_ ? Step() : Span());
            Emit(next.substr(1), CycleRun, {});
        }
        // The tool's position after the cycle is not followed, so every axis is forgotten once G80
        // ends it.
        Emit("G80", 0, {"G80"});
        Forget();
    }

    void Reference()
    {
        const bool g30 = Chance(0.4);
        std::string code = g30 ? "G30" : "G28";
        // Four times in ten G28 or G30 stands alone, counted as the case without axis words.
        if (Chance(0.4)) {
            Emit(code, 0, {code + " without axis words"});
        } else {
            std::string line = Mode();
            // ForceIncremental may replace the mode word Mode just wrote, so the block carries at
            // most one G90 or G91.
            if (Chance(0.3))
                ForceIncremental(line);
            line += code;
            const unsigned axes = static_cast<unsigned>(Int(1, 7));
            for (std::size_t a = 0; a < 3; ++a) {
                // In G91 six words in ten are zero and the rest random steps; in G90 they are
                // random absolute values.
                if (axes & (1u << a))
                    line += std::string(" ") + AxisLetters[a] + Value(incremental_ && Chance(0.6) ? 0 : incremental_ ? Step() : Span());
            }
            Emit(line, 0, {code + " with axis words"});
        }
        Forget();
    }

    void Offsets()
    {
        // kind picks the offset: 0 and 1 G10 L2 and L20, 2 G52, 3 G92, 4 G92.1 to G92.3, 5 a
        // work-system select, 6 a G53 move.
        const int kind = Int(0, 6);
        const auto words = [&](bool all) {
            std::string text;
            const unsigned axes = all ? 7u : static_cast<unsigned>(Int(1, 7));
            for (std::size_t a = 0; a < 3; ++a)
                if (axes & (1u << a))
                    text += std::string(" ") + AxisLetters[a] + Value(Span());
            return text;
        };
        if (kind <= 1) {
            const int p = Int(0, 9);
            const std::string l = kind == 0 ? "L2" : "L20";
            Emit("G10 " + l + " P" + std::to_string(p) + words(false), p != 0 && !systemKnown_ ? SystemNotWritten : 0u,
                 {"G10 " + l + " P" + std::to_string(p)});
            // Positions are forgotten for P0, for P equal to system_ + 1, and for any P while no
            // system has been written; other P values leave them.
            if (p == 0 || p == system_ + 1 || !systemKnown_)
                Forget();
        } else if (kind == 2) {
            if (Chance(0.25))
                Emit("G52 X0 Y0 Z0", 0, {"G52"});
            else
                Emit("G52" + words(false), 0, {"G52"});
            Forget();
        } else if (kind == 3) {
            std::string line = "G92";
            for (std::size_t a = 0; a < 3; ++a) {
                // Each axis is written six times in ten, and Z always when X and Y were skipped,
                // so G92 carries at least one word; each written axis becomes known at its value.
                if (Chance(0.6) || (a == 2 && line == "G92")) {
                    const long long v = Span();
                    line += std::string(" ") + AxisLetters[a] + Value(v);
                    position_[a] = v;
                    known_[a] = true;
                }
            }
            Emit(line, 0, {"G92"});
        } else if (kind == 4) {
            const std::string code = Pick<std::string>({"G92.1", "G92.2", "G92.3"});
            // G92.1, G92.2 and G92.3 are flagged SavedOffsets and forget every position.
            Emit(code, SavedOffsets, {code});
            Forget();
        } else if (kind == 5) {
            system_ = Int(0, 8);
            systemKnown_ = true;
            // Half the time the system code stands alone; otherwise it prefixes a straight move,
            // and its coverage is counted here because Straight counts none for the prefix.
            if (Chance(0.5)) {
                Emit(SystemCodes[static_cast<std::size_t>(system_)], 0, {SystemCodes[static_cast<std::size_t>(system_)]});
                Forget();
            } else {
                ++program_.coverage[SystemCodes[static_cast<std::size_t>(system_)]];
                // Positions are forgotten before the move and again after it, so even axes the
                // move writes absolutely end unknown.
                Forget();
                Straight(std::string(SystemCodes[static_cast<std::size_t>(system_)]) + " ");
                Forget();
            }
        } else {
            // G53 is written under G90: a G90 word is added when the mode is incremental or
            // unknown, and the mode then stands known as absolute.
            std::string line = incremental_ || !modeKnown_ ? "G90 " : "";
            incremental_ = false;
            modeKnown_ = true;
            line += Chance(0.7) ? "G53 G0" : "G53 G1";
            const unsigned axes = static_cast<unsigned>(Int(1, 7));
            for (std::size_t a = 0; a < 3; ++a)
                if (axes & (1u << a))
                    line += std::string(" ") + AxisLetters[a] + Value(Span());
            Emit(line, inches_ ? Inches : 0u, {"G53"});
            Forget();
        }
    }

    void PolarMove()
    {
        // Polar words are written in G17, so the plane is switched first when needed.
        if (plane_ != 17) {
            Emit("G17", 0, {});
            plane_ = 17;
        }
        const std::string mode = Mode();
        // The radius runs from 0.1 to 6 mm or 0.005 to 0.3 inch; the angle is a whole number plus
        // 0, 0.5 or 0.25, such as 90.25.
        const long long radius = Int(1, 60) * (inches_ ? 500LL : 10000LL) / 10;
        const long long angle = static_cast<long long>(Int(0, 359)) * 10000 + Pick<long long>({0, 5000, 2500});
        Emit(mode + (Chance(0.5) ? "G0" : "G1") + " @" + Value(radius) + " ^" + Value(angle), Polar, {"polar"});
        // A polar move changes X and Y in ways the generator does not follow; Z keeps its state.
        known_[0] = known_[1] = false;
    }

    void Parameter()
    {
        const std::size_t a = static_cast<std::size_t>(Int(0, 2));
        const long long v = incremental_ ? Step() : Span();
        const int form = Int(0, 2);
        std::string word;
        if (form == 0) {
            const int number = Int(1, 30);
            Emit("#" + std::to_string(number) + " = " + Value(v), 0, {"numbered parameter"});
            word = "#" + std::to_string(number);
        } else if (form == 1) {
            const std::string name = Pick<std::string>({"depth", "x1", "_level"});
            Emit("#<" + name + "> = " + Value(v), 0, {"named parameter"});
            word = "#<" + name + ">";
        } else {
            // v / 2 * 2 + v % 2 equals v under C++ truncation: v = -7 writes [-.0003 * 2 +
            // -.0001], or the same with leading zeros, worth -0.0007.
            word = "[" + Value(v / 2) + " * 2 + " + Value(v % 2) + "]";
            ++program_.coverage["expression"];
        }
        const std::string mode = Mode();
        // The axis word holds a parameter or an expression rather than a number, so the line is
        // flagged NotANumber and that axis becomes unknown.
        Emit(mode + "G1 " + AxisLetters[a] + word, NotANumber, {});
        known_[a] = false;
    }

    void Units()
    {
        // Each change flips the units and forgets every position, since the tracked values were in
        // the old units.
        inches_ = !inches_;
        Emit(inches_ ? "G20" : "G21", UnitsChange, {inches_ ? "G20" : "G21", "units change"});
        Forget();
    }

    // A subprogram defined before the main program.
    void Sub()
    {
        // Subprogram numbers start at 100 and never repeat; Sub defines one before the main
        // program and keeps it in subs_ for calls.
        const int number = nextSub_++;
        subs_.push_back(number);
        SubBodyOf(number, "sub before the main program");
    }

    void SubBodyOf(int number, const char* where)
    {
        const std::string name = "o" + std::to_string(number);
        Emit(name + " sub", SubBody, {where});
        const bool savedInches = inches_;
        // Each body move writes its own G90 or G91; incremental_ is switched only while AxisWords
        // draws the words, then set back for the main program.
        for (int i = Int(1, 3); i > 0; --i) {
            const bool relative = Chance(0.5);
            std::string line = relative ? "G91 " : "G90 ";
            const unsigned axes = static_cast<unsigned>(Int(1, 7));
            const bool keep = incremental_;
            incremental_ = relative;
            line += (Chance(0.5) ? "G0" : "G1") + AxisWords(axes);
            incremental_ = keep;
            Emit(line, SubBody, {});
        }
        inches_ = savedInches;
        Emit(name + " endsub", SubBody, {});
    }

    void CallSub(int number)
    {
        called_.insert(number);
        Emit("o" + std::to_string(number) + " call", Call, {"call"});
        // After a call the distance mode and positions are unknown, so the next block needing the
        // mode writes it again.
        modeKnown_ = false;
        Forget();
    }

    void Distance()
    {
        incremental_ = Chance(0.5);
        modeKnown_ = true;
        Emit(incremental_ ? "G91" : "G90", 0, {incremental_ ? "G91" : "G90"});
    }

    // Writes G91 into the block begun as `line` (which may hold a mode word already).
    void ForceIncremental(std::string& line)
    {
        if (incremental_)
            return;
        // The line is replaced, not appended to, which drops any G90 that Mode wrote into it.
        line = "G91 ";
        incremental_ = true;
        ++program_.coverage["G91"];
    }

    void Segment()
    {
        // choice from 0 to 99 gives percentages: 24 straight, 3 distance, 10 arc, 10 cycle, 6
        // reference, 17 offsets, 5 polar, 7 parameter, 4 units, 5 block-delete straight, and 9 a
        // call, which falls back to a straight move when no subprogram exists yet.
        const int choice = Int(0, 99);
        if (choice < 24)
            Straight();
        else if (choice < 27)
            Distance();
        else if (choice < 37)
            Arc();
        else if (choice < 47)
            Cycle();
        else if (choice < 53)
            Reference();
        else if (choice < 70)
            Offsets();
        else if (choice < 75)
            PolarMove();
        else if (choice < 82)
            Parameter();
        else if (choice < 86)
            Units();
        else if (choice < 91)
            Straight(std::string(), true);
        else if (!subs_.empty())
            CallSub(subs_[static_cast<std::size_t>(Int(0, static_cast<int>(subs_.size()) - 1))]);
        else
            Straight();
    }

    std::mt19937 random_;
    NgcProgram program_;
    bool inches_ = false;
    bool incremental_ = false;
    // True at the start because Make writes the mode itself; only CallSub sets it false.
    bool modeKnown_ = true;
    // The centre mode in force for arcs, false standing for relative centres (G91.1).
    bool arcAbsolute_ = false;
    // The plane in force as 17, 18 or 19; the header writes G17.
    int plane_ = 17;
    // Index into SystemCodes of the work system last selected.
    int system_ = 0;
    bool systemKnown_ = false;  // the program has written its work system
    // known_[a] says whether position_[a], in ten-thousandths, matches where the program leaves
    // the tool on axis a.
    std::array<bool, 3> known_{};
    std::array<long long, 3> position_{};
    std::vector<int> subs_;
    std::set<int> called_;
    int nextSub_ = 100;
};

}  // namespace

// Each line ends with a newline, the last included, and a program with no lines gives an empty
// string.
std::string NgcProgram::Text() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

NgcProgram GenerateNgc(std::uint32_t seed)
{
    return Writer(seed).Make();
}

// A drop vector shorter than the program keeps the lines past its end; flags follow their lines
// and the seed is kept, but coverage is not copied.
NgcProgram WithoutLines(const NgcProgram& program, const std::vector<bool>& drop)
{
    NgcProgram out;
    out.seed = program.seed;
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        if (i < drop.size() && drop[i])
            continue;
        out.lines.push_back(program.lines[i]);
        out.flags.push_back(program.flags[i]);
    }
    return out;
}

// Lists coverage case names: the fixed names, the nine work-system codes, and G10 L2 and L20 with
// each P from 0 to 9.
std::vector<std::string> GeneratorCases()
{
    std::vector<std::string> cases{"G20", "G21", "units change", "G90", "G91", "G90.1", "G91.1", "arc G17", "arc G18",
                                   "arc G19", "G98", "G99", "G81", "G82", "G83", "G73", "G85", "G89", "G80",
                                   "R above the initial level", "R below the initial level", "L",
                                   "G28 without axis words", "G28 with axis words", "G30 without axis words",
                                   "G30 with axis words", "G52", "G92", "G92.1", "G92.2", "G92.3", "G53", "polar",
                                   "A", "B", "C", "numbered parameter", "named parameter", "expression",
                                   "sub before the main program", "sub after the end", "call", "M2", "M30",
                                   "block delete"};
    for (const char* code : SystemCodes)
        cases.emplace_back(code);
    for (const char* l : {"L2", "L20"})
        for (int p = 0; p <= 9; ++p)
            cases.push_back(std::string("G10 ") + l + " P" + std::to_string(p));
    return cases;
}

}  // namespace oracle
