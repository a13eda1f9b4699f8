#pragma once

// What the block reader knows of each G and M code and each address letter, in one place: the
// codes of RS274/NGC as LinuxCNC reads them and of the Fanuc family. A code that is not here is
// not known: the reader then takes every position it may change as not known. The reader and
// the commands decide a word's role from this table alone.

#include <cstdint>

namespace ncinternal {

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

}  // namespace ncinternal
