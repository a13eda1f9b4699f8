#pragma once

// What the block reader knows of each G and M code and each address letter, in one place: the
// codes of RS274/NGC as LinuxCNC reads them and of the Fanuc family. A code that is not here is
// not known: the reader then takes every position it may change as not known. The reader and
// the commands decide a word's role from this table alone.

#include <cstdint>

namespace ncinternal {

enum class Role : unsigned char {
    Position,      // a position in the program's frame (G90; also before any G90 or G91 is written)
    Move,          // a distance from the position before (G91)
    ArcCentre,     // I, J or K under G90.1: the centre's position on X, Y or Z
    CycleR,        // a mill cycle's R plane: a position (G90) or a distance from the initial level (G91)
    CycleDepth,    // a mill cycle's bottom on its axis: a position (G90) or a distance from R (G91)
    Intermediate,  // G28 or G30: the point passed on the way to the reference (a position or a move)
    SetPosition,   // G92, G10 L20, a lathe's G50: the current point gets this value
    LocalOffset,   // G52: the program's frame moves to this offset
    NoPosition,    // a dwell, a setting, an argument, machine coordinates, a lathe cycle's amount
    Unknown,       // a word of a block whose meaning the reader cannot tell (see Block::why)
};

// Why the words of a block have no role the reader can tell, or why the block leaves open what
// a command would write.
enum class Doubt : unsigned char {
    None,
    UnknownCode,     // a G code outside the table, in any block: what it does is not known from then on
    AmbiguousCycle,  // G73, G74 or G76 with no plane written: a mill's drilling cycle or a lathe's cycle
    LatheCycle,      // a lathe's cycle: end points and amounts, or a profile that is the cycle's description
    UnitsChange,     // G20 or G21 changes the units after positions were written
    RepeatCount,     // L or K above 1 in a drilling cycle: the holes repeat
    Polar,           // "@" or "^", G16, G12.1: X and Y are a distance and an angle
    OtherAxis,       // A, B or C moved: its value changes meaning once G90 and G91 are swapped
    LatheUW,         // U, V or W moved: a lathe's move of X, Y or Z, or an axis of its own
    Frame,           // G51, G51.1 or G68: scaling, mirror or rotation about a centre
    CyclePlane,      // G81 to G89 under G18: RS274/NGC drills along Y, a lathe along Z
    WorkSystemOpen,  // G10 L20 on a system that may be the one in force: it may set the current point
    MachineCoordinates,  // G53 under G90: under G91, where the conversion to incremental puts it, it is refused
    ModesAfterCall,  // a value whose role hangs on G90/G91 or the plane, which a call or a body's start leaves open
    UnitsAfterCall,  // a value after a call, whose body may have changed the units
    LocalOffsetOpen,  // G52 where the offset before it is open: LinuxCNC's replaces G92's offset, Fanuc's adds its own
};


// What a code does to the state the reader carries and to the positions.
enum class Effect : unsigned char {
    NotKnown,      // not in the table
    None,          // no weight on positions or on what axis words mean (feeds, spindle, compensation)
    Line,          // G0, G1, G33, G32: the axis words are the end point
    Arc,           // G2, G3: I, J and K are the centre (positions under G90.1)
    MillCycle,     // G81 to G89: R plane and depth on the plane's axis, until G80
    CycleByPlane,  // G73, G74, G76: a mill's cycle under G17, a lathe's under G18
    CycleCancel,   // G80
    LatheProfile,  // G70 to G72 (and Fanuc's G73 under G18 with P and Q): a profile is the cycle's description
    Dwell,         // G4: X, U or P is a time
    G10,           // data setting by L and P: work offsets (L2, L20), tool tables (L1, L10, L11)
    Setting,       // G22: a setting, no position
    Arguments,     // G65: a macro call whose words are arguments
    MacroModal,    // G66: every later move calls the macro, until G67
    MacroEnd,      // G67
    LocalOffset,   // G52
    Machine,       // G53: machine coordinates for this block
    Reference,     // G28, G30: to the reference point, through the axis words' point
    Probe,         // G31, G38.x, G33.1: the block ends where the text does not say
    SetPosition,   // G92: the current point gets the words' values
    FrameReset,    // G92.1, G92.2
    FrameRestore,  // G92.3
    Distance,      // G90, G91
    ArcDistance,   // G90.1, G91.1
    Plane,         // G17, G18, G19
    Retract,       // G98, G99
    Units,         // G20, G21
    WorkSystem,    // G54 to G59, G59.1 to G59.3; G54.1 with its P
    ToolLength,    // G43, G43.1, G43.2, G44, G49: the tool axis's position in the program's frame changes
    LathePositionOrScaleEnd,  // G50: a lathe's position setting with axis words, else the end of scaling
    Scaling,       // G51 (centre and factor), G51.1 (mirror): positions change until G50 or G50.1
    ScalingEnd,    // G50.1
    Rotation,      // G68: positions turn about a centre until G69
    RotationEnd,   // G69
    Polar,         // G16 (polar coordinates), G12.1 (polar interpolation): X and Y are no longer X and Y
    PolarEnd,      // G15, G13.1
    Call,          // M98, M198: a subprogram runs, its end is not given here
    Return,        // M99: back to the caller, or the program's start
    ProgramEnd,    // M2, M30: the program ends; what follows is another program's body
};

// The code's effect; `code` is the number times ten with its one decimal ("G59.1" is 591).
Effect GEffect(int code);
Effect MEffect(int code);

// The code that ends a mode the effect starts (times ten), 0 where none: the reader keeps the
// mode's doubt until this code and a position written again.
int CancellingCode(Effect effect);

// What an address letter is to the reader.
enum class LetterRole : unsigned char {
    Axis,        // X, Y, Z
    OtherAxis,   // A, B, C: rotary axes the commands do not convert
    LatheOrAxis, // U, V, W: a Fanuc lathe's moves of X, Y and Z, or LinuxCNC's axes of their own
    Centre,      // I, J, K: arc centres; K is a cycle's repeat count (Fanuc) in a drilling cycle
    Radius,      // R: an arc's radius, a cycle's R plane, a rotation's angle
    Repeats,     // L: a cycle's repeat count, G10's form
    PolarWord,   // "@" and "^": LinuxCNC's polar distance and angle
    Code,        // G, M, O
    NoPosition,  // D, E, F, H, N, P, Q, S, T: numbers, feeds, tools, times
};

LetterRole RoleOfLetter(char letter);

// What a block makes of its X, Y and Z words (and of I, J, K and R where they are positions):
// the conditions a rule needs, of the block's codes and of the word. The reader takes the first
// rule of WordRules whose conditions all hold.
enum WordCondition : unsigned {
    G10Current = 1u << 0,      // G10 L20 (or L2) of the system in force: the current point's value
    G10Setting = 1u << 1,      // G10 of another system or a table: a setting
    G10FrameOpen = 1u << 2,    // G10 whose system or form the text leaves open
    NoPositionCode = 1u << 3,  // G4, G22, G65, G66: times, settings, arguments
    SetsPosition = 1u << 4,    // G92, a lathe's G50 with axis words
    LocalOffsetCode = 1u << 5, // G52
    MachineCode = 1u << 6,     // G53
    ReferenceCode = 1u << 7,   // G28, G30
    ProfileCode = 1u << 8,     // G70 to G72 with a profile
    UnknownHere = 1u << 9,     // a G code outside the table, in a block with axis words
    InPolarPlane = 1u << 10,   // the word's axis under G16 or G12.1
    FrameCentre = 1u << 11,    // G51, G51.1 or G68 without a motion code: the words are its centre
    Incremental = 1u << 12,    // G91 in force
    CentreLetter = 1u << 13,   // I, J or K
    AmbiguousCycleHere = 1u << 14,  // G73, G74 or G76 with no plane written
    LatheCycleHere = 1u << 15,      // a lathe's G73, G74 or G76 under G18
    OtherPlaneDepth = 1u << 16,     // G81 to G89 under G18: the word on the cycle's axis
    CycleRWord = 1u << 17,          // R in a mill cycle
    CycleDepthWord = 1u << 18,      // the cycle axis's word in a mill cycle
    ProbeCode = 1u << 19,           // G31, G38.x, G33.1
    G10CurrentOpen = 1u << 22,      // G10 L20 on a system that may be the one in force
    // Of the block, for the reader's own events; no rule needs them.
    OtherPlaneCycle = 1u << 20,     // G81 to G89 under G18
    NonModal = 1u << 21,            // a code whose words are no move: G4, G10, G22, G28, G30, G52, G53, G65, G92 ...
};

// Where a rule leaves the word's axis after the block.
enum class After : unsigned char { Given, AxisOpen, AllOpen, CycleAxesOpen };
// The word that names a rule's doubt (where the block has none named yet).
enum class DoubtAt : unsigned char { Word, ProfileCode, UnknownCode, FrameCode, CycleCode };

struct WordRule {
    unsigned conditions;
    Role role;            // Role::Position: the distance mode's role (a move under G91)
    Doubt doubt;          // the block's doubt, Doubt::None for none
    DoubtAt doubtAt;
    After after;
    bool sets;            // a position the text gives after the block (under G90)
    bool hole;            // a word of a mill cycle's hole
};

// The rules in order; the last holds with no condition.
extern const WordRule WordRules[];
const WordRule& WordRuleFor(unsigned conditions);

}  // namespace ncinternal
