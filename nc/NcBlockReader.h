#pragma once

// The one reader of NC blocks that the value commands share (Shift Address, both conversions,
// the statistics). It reads a block as a control of the RS274/NGC and Fanuc family reads it: its
// G, M and O words set the state that carries from block to block (motion mode and drilling
// cycles with their return level, G90/G91, G90.1/G91.1, the plane), and from that state each X,
// Y and Z word of the block gets its role: a position, a move, a cycle's R plane or depth, an
// intermediate point, a new current position, a local offset, or no position at all (a dwell, a
// setting, a macro's argument, machine coordinates). I, J and K are listed as arc centres under
// G90.1 only, R only in a mill drilling cycle. The reader also knows, per axis, whether the text
// gives the tool's position: not at the program's start, nor after G53, G28, G30, G31, G38.x, a
// subprogram or macro call (M98, G65, G66), an O word, G92.1 to G92.3, a change of the work
// coordinate system, or a block with axis words whose G code it does not know.
//
// The commands carry the values themselves (each in its own exact arithmetic); the reader gives
// roles and events, one block at a time, in the commands' single pass.

#include "nc/NcCodeTable.h"
#include "nc/NcResult.h"
#include "nc/NcWords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ncinternal {

// What each command does with a doubt: go on, ask before it starts, or refuse the program.
enum class Action : unsigned char { Go, Ask, Refuse };
struct DoubtRule {
    NcErrorKind kind;  // the refusal's kind
    Action shift;
    Action incremental;  // Convert to Incremental
    Action absolute;     // Convert to Absolute
};
DoubtRule RuleOf(Doubt doubt);

// A doubt of the block as a whole, at the word that raises it.
struct BlockDoubt {
    Doubt doubt = Doubt::None;
    const char* word = nullptr;
    unsigned char axes = 0;  // the axes (bit 0 X) whose extent the statistics no longer know
};

struct AxisWord {
    const char* letter;  // the word's letter in the text
    unsigned char axis;  // 0, 1, 2: the axis the value lies on (X, Y, Z; I J K and R by their axis)
    Role role;
};

// The axis words of a block, kept in the reader's storage: no allocation or capacity check per word.
class AxisWords {
public:
    const AxisWord* begin() const { return first_; }
    const AxisWord* end() const { return last_; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }

private:
    friend class BlockReader;
    AxisWord* first_ = nullptr;
    AxisWord* last_ = nullptr;
};

struct Block {
    AxisWords words;              // in the order of the text
    bool incremental = false;     // G91 in force for this block (also when the block sets it)
    bool distanceWritten = false; // a G90 or G91 has been read, in this block or before
    bool arcAbsolute = false;     // G90.1 in force
    int plane = 0;                // 17, 18 or 19 as last written; 0: none written
    bool arc = false;             // G2 or G3 in force: the block's positions end an arc
    bool cycle = false;           // a mill drilling cycle is in force for this block
    bool cycleStart = false;      // the block starts a run of cycle blocks: its initial level is the position before
    bool hole = false;            // the block makes a hole of its cycle
    bool retractToR = false;      // G99: the cycle returns to its R plane, else (G98) to its initial level
    unsigned char cycleAxis = 2;  // the axis of the cycle's R and depth (Z under G17)
    unsigned char unknownBefore = 0;  // axes whose frame the block changes before its own words (G54, G92.1)
    unsigned char knownBefore = 0;  // axes (bit 0 X) whose position the text gives before the block
    unsigned char everKnown = 0;    // axes whose position the text gave at some point before the block
    unsigned char knownAfter = 0;   // the same after the block
    unsigned char unknownAfter = 0; // axes the block leaves at a place the text does not give
    bool frameReset = false;        // G92.1 or G92.2: the G92 offsets go
    bool frameRestore = false;      // G92.3: the G92 offsets saved by G92.2 come back
    Doubt doubt = Doubt::None;
    const char* doubtWord = nullptr;  // the G word behind the doubt
    // Doubts of the block as a whole, in the order of the text; most blocks have none.
    BlockDoubt doubts[4];
    unsigned char doubtCount = 0;
    int repeats = 1;                // a drilling cycle's holes in this block (L or K)
    bool profileCycle = false;      // a lathe cycle whose profile follows: the tool comes back here
    bool backAtCycleStart = false;  // the block ends a lathe cycle's profile: the tool is at the cycle's start
    bool deleted = false;           // a block-delete line ("/"): it may or may not run
    bool programEnd = false;        // M2, M30 or M99: what follows is another program's body
    unsigned char machinePlace = 0; // axes G28, G30 or G53 leave at a place of the machine, not of the program
    signed char body = 0;           // 1: "o... sub" starts a subprogram's body, -1: "o... endsub" ends it
    int workSystem = -1;            // the work system in force for the block's words (as BlockReader keeps it)
    int g10Form = 0;                // G10's L (20, 2, ...); 0: no G10, -1: a form it cannot read
    int g10System = 0;              // the work system G10's P names (P0: the one in force); -1: not read
};

class BlockReader {
public:
    BlockReader();
    BlockReader(const BlockReader&) = delete;  // the block points into the reader's own storage
    BlockReader& operator=(const BlockReader&) = delete;

    // Reads the line [first, last); the bytes up to `end` may be read. The block is valid until
    // the next call.
    const Block& Read(const char* first, const char* last, const char* end);

private:
    struct Codes;
    void Scan(const char* first, const char* last, const char* end, const WordTable& table, Codes& codes);
    static const char* ReadCodeWord(const char* p, const char* last, WordTable::Kind kind, Codes& codes);
    static const char* ReadGWord(const char* p, const char* last, Codes& codes);
    void Rescan(const char* first, const char* last, const char* end, const WordTable& table, Codes& codes);
    void AssignRoles(const char* first, const char* last, Codes& codes, bool onlyAxes);
    void AssignOtherRoles(const char* first, const char* last, const Codes& codes, bool wasCycle);
    void OpenModeWords(unsigned char& unknownAfter);
    void LocalOffsetEvents(const Codes& codes, unsigned char& unknownAfter);
    void FrameEvents(const char* first, const char* last, const Codes& codes);
    void ModeEvents(const Codes& codes);
    unsigned BlockConditions(const char* first, const char* last, const Codes& codes, bool axisWords, bool wasCycle);
    unsigned G10Conditions(const char* first, const char* last) const;
    void ProfileEvents(const char* first, const char* last, const Codes& codes, unsigned conditions);
    unsigned WordConditions(const AxisWord& w, const char* last, const Codes& codes, unsigned conditions, int& axis,
                            unsigned char& unknownAfter);
    void OtherLetter(const char* p, const Codes& codes, unsigned conditions, unsigned char& unknownAfter);
    void RepeatCount(const char* p, const char* last);
    static const char* DoubtWord(DoubtAt at, const char* word, const Codes& codes);
    void HoleEvents(bool holeWords, unsigned char& set);
    void EndOfBlock(const char* first, const char* last, const Codes& codes, unsigned char set,
                    unsigned char unknownAfter);
    void NoteStateAfter(Block& b, unsigned char unknownAfter);
    void AddDoubt(Doubt doubt, const char* word, unsigned char axes);
    unsigned char PlaneAxes() const;
    void Reset();

    WordTable base_;   // X, Y, Z, the other axes, the polar words and the G, M, O words
    WordTable cycle_;  // and R, K and L, read in drilling cycles
    WordTable arcs_;   // and R, I, J, K and L, read under G90.1
    Block block_;
    // Every letter of the table the scan stops at, as a word of X (its axis still to be told);
    // AssignRoles keeps the axis words among them in place.
    std::vector<AxisWord> storage_;

    // What carries from block to block.
    bool incremental_ = false;
    bool distanceWritten_ = false;
    bool arcAbsolute_ = false;
    int plane_ = 0;
    enum class Motion : unsigned char { Line, Arc, Cycle, Other } motion_ = Motion::Line;
    int cycleCode_ = 0;
    bool retractToR_ = false;
    bool macroModal_ = false;  // G66 until G67: every move calls the macro
    int workSystem_ = -1;      // the work system in force: 1 to 9 (G54 to G59.3), 100 + P (G54.1); -1 none written
    int units_ = 0;            // 200 or 210 as last written; 0 none
    bool positionsWritten_ = false;  // an X, Y or Z word has been read
    // Modes that change what positions mean, each until its cancelling code.
    bool polar_ = false, scaling_ = false, rotation_ = false, openMode_ = false;
    bool modesOpen_ = false;   // any of the above, or a lathe profile being read
    long long profileEnd_ = -1;  // the block number that ends a lathe cycle's profile; -1 none
    unsigned char profileStartKnown_ = 0;
    unsigned char known_ = 0;
    unsigned char everKnown_ = 0;
    // The modes a call leaves open, until written again.
    enum : unsigned char { OpenDistance = 1, OpenPlane = 2, OpenUnits = 4 };
    unsigned char callOpen_ = 0;
    struct SavedModes {
        bool incremental = false;
        bool distanceWritten = false;
        int plane = 0;
        unsigned char open = 0;
    } saved_;  // before a body ("o100 sub"): its "endsub" brings them back
    unsigned char offsetFixed_ = 0;  // axes whose G92/G52 offset a G52 in the text has given
    // The cycle's levels, as far as the text gives them.
    bool initialKnown_ = false;
    bool rGiven_ = false;
    bool rKnown_ = false;
};

// The text of the word whose letter stands at `letter`, as a refusal names it: the letter, any
// blanks, and its value up to the next blank, letter or comment ("X1,5", "G 76", "X-").
std::string WordText(const char* letter, const char* last);

// A refusal at the line (counted from 1) [first, last), naming the word at `letter`.
NcResult Refuse(NcErrorKind kind, std::int64_t line, const char* letter, const char* first, const char* last);

// The kind of refusal for a block's doubt.
NcErrorKind RefusalKind(Doubt doubt);

}  // namespace ncinternal
