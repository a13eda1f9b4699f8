#include "nc/NcCodeTable.h"

#include <array>

namespace ncinternal {

namespace {

struct CodeRule {
    int code;  // times ten
    Effect effect;
};

// The G codes. Group names as LinuxCNC lists them; Fanuc's own codes marked.
constexpr CodeRule GCodes[] = {
    // motion
    {0, Effect::Line}, {10, Effect::Line}, {20, Effect::Arc}, {30, Effect::Arc},
    {320, Effect::Line},  // Fanuc lathe thread
    {330, Effect::Line},
    {331, Effect::Probe},  // rigid tap: back at its start, on its axis only
    {50, Effect::Line}, {51, Effect::Line}, {52, Effect::Line},  // splines: the end point is X and Y
    {382, Effect::Probe}, {383, Effect::Probe}, {384, Effect::Probe}, {385, Effect::Probe}, {310, Effect::Probe},
    {730, Effect::CycleByPlane}, {740, Effect::CycleByPlane}, {760, Effect::CycleByPlane},
    {810, Effect::MillCycle}, {820, Effect::MillCycle}, {830, Effect::MillCycle}, {840, Effect::MillCycle},
    {850, Effect::MillCycle}, {860, Effect::MillCycle}, {870, Effect::MillCycle}, {880, Effect::MillCycle},
    {890, Effect::MillCycle}, {841, Effect::MillCycle}, {842, Effect::MillCycle},
    {800, Effect::CycleCancel},
    {700, Effect::LatheProfile}, {710, Effect::LatheProfile}, {720, Effect::LatheProfile},
    // non-modal
    {40, Effect::Dwell}, {100, Effect::G10}, {220, Effect::Setting}, {650, Effect::Arguments},
    {520, Effect::LocalOffset}, {530, Effect::Machine}, {280, Effect::Reference}, {300, Effect::Reference},
    {920, Effect::SetPosition}, {921, Effect::FrameReset}, {922, Effect::FrameReset}, {923, Effect::FrameRestore},
    {500, Effect::LathePositionOrScaleEnd},
    // modes
    {660, Effect::MacroModal}, {670, Effect::MacroEnd},
    {900, Effect::Distance}, {910, Effect::Distance}, {901, Effect::ArcDistance}, {911, Effect::ArcDistance},
    {170, Effect::Plane}, {180, Effect::Plane}, {190, Effect::Plane},
    {980, Effect::Retract}, {990, Effect::Retract},
    {200, Effect::Units}, {210, Effect::Units},
    {540, Effect::WorkSystem}, {550, Effect::WorkSystem}, {560, Effect::WorkSystem}, {570, Effect::WorkSystem},
    {580, Effect::WorkSystem}, {590, Effect::WorkSystem}, {591, Effect::WorkSystem}, {592, Effect::WorkSystem},
    {593, Effect::WorkSystem}, {541, Effect::WorkSystem},
    {430, Effect::ToolLength}, {431, Effect::ToolLength}, {432, Effect::ToolLength}, {440, Effect::ToolLength},
    {490, Effect::ToolLength},
    {510, Effect::Scaling}, {511, Effect::Scaling}, {501, Effect::ScalingEnd},
    {680, Effect::Rotation}, {690, Effect::RotationEnd},
    {160, Effect::Polar}, {150, Effect::PolarEnd}, {121, Effect::Polar}, {131, Effect::PolarEnd},
    // Of no weight for positions: exact stop, lathe diameter and radius modes, reference check
    // and stores, cutter compensation, path modes, feed and spindle modes, stroke check off.
    {70, Effect::None}, {80, Effect::None}, {90, Effect::None}, {230, Effect::None}, {270, Effect::None},
    {281, Effect::None}, {301, Effect::None}, {400, Effect::None}, {410, Effect::None}, {411, Effect::None},
    {420, Effect::None}, {421, Effect::None}, {610, Effect::None}, {611, Effect::None}, {620, Effect::None},
    {630, Effect::None}, {640, Effect::None}, {930, Effect::None}, {940, Effect::None}, {950, Effect::None},
    {960, Effect::None}, {970, Effect::None},
};

// The M codes: program flow, and those of no weight for positions (spindle, coolant, tool
// change, overrides, outputs, modal state saves).
constexpr CodeRule MCodes[] = {
    {20, Effect::ProgramEnd}, {300, Effect::ProgramEnd}, {980, Effect::Call}, {1980, Effect::Call},
    {990, Effect::Return},
    {0, Effect::None}, {10, Effect::None}, {30, Effect::None}, {40, Effect::None}, {50, Effect::None},
    {60, Effect::None}, {70, Effect::None}, {80, Effect::None}, {90, Effect::None}, {190, Effect::None},
    {480, Effect::None}, {490, Effect::None}, {500, Effect::None}, {510, Effect::None}, {520, Effect::None},
    {530, Effect::None}, {600, Effect::None}, {610, Effect::None}, {620, Effect::None}, {630, Effect::None},
    {640, Effect::None}, {650, Effect::None}, {660, Effect::None}, {670, Effect::None}, {680, Effect::None},
    {700, Effect::None}, {710, Effect::None}, {730, Effect::None},
};

constexpr std::size_t Range = 2000;

template <std::size_t N>
constexpr std::array<Effect, Range> Index(const CodeRule (&rules)[N])
{
    std::array<Effect, Range> index{};
    for (const CodeRule& rule : rules)
        index[static_cast<std::size_t>(rule.code)] = rule.effect;
    return index;
}

constexpr std::array<Effect, Range> GIndex = Index(GCodes);
constexpr std::array<Effect, Range> MIndex = Index(MCodes);

}  // namespace

Effect GEffect(int code)
{
    return code >= 0 && static_cast<std::size_t>(code) < Range ? GIndex[static_cast<std::size_t>(code)]
                                                                : Effect::NotKnown;
}

Effect MEffect(int code)
{
    return code >= 0 && static_cast<std::size_t>(code) < Range ? MIndex[static_cast<std::size_t>(code)]
                                                                : Effect::NotKnown;
}

int CancellingCode(Effect effect)
{
    switch (effect) {
    case Effect::MillCycle:
    case Effect::CycleByPlane:
        return 800;
    case Effect::MacroModal:
        return 670;
    case Effect::Scaling:
        return 500;  // G50.1 for the mirror
    case Effect::Rotation:
        return 690;
    case Effect::Polar:
        return 150;  // G13.1 for polar interpolation
    default:
        return 0;
    }
}

LetterRole RoleOfLetter(char letter)
{
    switch (letter & ~0x20) {
    case 'X': case 'Y': case 'Z':
        return LetterRole::Axis;
    case 'A': case 'B': case 'C':
        return LetterRole::OtherAxis;
    case 'U': case 'V': case 'W':
        return LetterRole::LatheOrAxis;
    case 'I': case 'J': case 'K':
        return LetterRole::Centre;
    case 'R':
        return LetterRole::Radius;
    case 'L':
        return LetterRole::Repeats;
    case 'G': case 'M': case 'O':
        return LetterRole::Code;
    default:
        break;
    }
    if (letter == '@' || letter == '^')
        return LetterRole::PolarWord;
    return LetterRole::NoPosition;
}

// The role of each axis word, in the order a control reads the block's codes: a setting or a
// position given before a move, then a mode that leaves the words open, then the cycles.
const WordRule WordRules[] = {
    {G10Current, Role::SetPosition, Doubt::None, DoubtAt::Word, After::Given, true, false},
    {G10Setting, Role::NoPosition, Doubt::None, DoubtAt::Word, After::Given, false, false},
    {G10FrameOpen, Role::NoPosition, Doubt::None, DoubtAt::Word, After::AxisOpen, false, false},
    {G10CurrentOpen, Role::Unknown, Doubt::WorkSystemOpen, DoubtAt::Word, After::AxisOpen, false, false},
    {NoPositionCode, Role::NoPosition, Doubt::None, DoubtAt::Word, After::Given, false, false},
    {SetsPosition, Role::SetPosition, Doubt::None, DoubtAt::Word, After::Given, true, false},
    {LocalOffsetCode, Role::LocalOffset, Doubt::None, DoubtAt::Word, After::Given, false, false},
    {MachineCode, Role::NoPosition, Doubt::None, DoubtAt::Word, After::AxisOpen, false, false},
    {ReferenceCode, Role::Intermediate, Doubt::None, DoubtAt::Word, After::AxisOpen, false, false},
    // LinuxCNC's start point of a profile cycle
    {ProfileCode, Role::Unknown, Doubt::LatheCycle, DoubtAt::ProfileCode, After::Given, false, false},
    {UnknownHere, Role::Unknown, Doubt::UnknownCode, DoubtAt::UnknownCode, After::AllOpen, false, false},
    // a distance or an angle
    {InPolarPlane, Role::Unknown, Doubt::Polar, DoubtAt::Word, After::AxisOpen, false, false},
    // A centre is a position, never a move; under G91 controls read it differently.
    {FrameCentre | Incremental, Role::Unknown, Doubt::Frame, DoubtAt::FrameCode, After::Given, false, false},
    {FrameCentre, Role::ArcCentre, Doubt::None, DoubtAt::Word, After::Given, false, false},
    {CentreLetter, Role::ArcCentre, Doubt::None, DoubtAt::Word, After::Given, false, false},
    {AmbiguousCycleHere, Role::Unknown, Doubt::AmbiguousCycle, DoubtAt::CycleCode, After::AllOpen, false, false},
    // an end point; the tool comes back to where the cycle started
    {LatheCycleHere, Role::Position, Doubt::LatheCycle, DoubtAt::CycleCode, After::Given, false, false},
    // a depth along Y, or a lathe's hole position
    {OtherPlaneDepth, Role::Unknown, Doubt::CyclePlane, DoubtAt::CycleCode, After::CycleAxesOpen, false, false},
    {CycleRWord, Role::CycleR, Doubt::None, DoubtAt::Word, After::Given, false, true},
    {CycleDepthWord, Role::CycleDepth, Doubt::None, DoubtAt::Word, After::Given, false, true},
    {ProbeCode, Role::Position, Doubt::None, DoubtAt::Word, After::AxisOpen, true, true},
    {0, Role::Position, Doubt::None, DoubtAt::Word, After::Given, true, true},
};

const WordRule& WordRuleFor(unsigned conditions)
{
    const WordRule* rule = WordRules;
    while ((rule->conditions & conditions) != rule->conditions)
        ++rule;
    return *rule;
}

}  // namespace ncinternal
