#include "nc/NcBlockReader.h"

#include "nc/NcCodeTable.h"

namespace ncinternal {

namespace {

constexpr unsigned char AllAxes = 7;

// A G or M code times ten with its one decimal ("G90.1" is 901, "G01" is 10); blanks may stand
// between the letter and the number ("G 91"). NoCode when no number follows the letter at all,
// Unreadable for a number the reader cannot take as a code ("G#1", "G1.25", "G12345").
constexpr int NoCode = -1;
constexpr int Unreadable = -2;

int ReadCode(const char* p, const char* last)
{
    while (p < last && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < last && (*p == '#' || *p == '['))
        return Unreadable;
    int code = 0;
    int digits = 0;
    for (; p < last && IsDigit(*p); ++p) {
        if (++digits > 4)
            return Unreadable;
        code = code * 10 + (*p - '0');
    }
    if (digits == 0)
        return NoCode;
    code *= 10;
    if (p < last && *p == '.') {
        ++p;
        if (p < last && IsDigit(*p))
            code += *p++ - '0';
        for (; p < last && IsDigit(*p); ++p)
            if (*p != '0')
                return Unreadable;
    }
    return code;
}

bool IsGoto(const char* g, const char* last)
{
    return last - g >= 4 && (g[1] | 0x20) == 'o' && (g[2] | 0x20) == 't' && (g[3] | 0x20) == 'o';
}

unsigned char Bit(int axis) { return static_cast<unsigned char>(1u << axis); }

// The work system a G54 to G59.3 code selects, as G10's P counts them (1 to 9).
int SystemOf(int code)
{
    return code >= 591 && code <= 593 ? 7 + code - 591 : (code - 540) / 10 + 1;
}

// A whole number after the letter at `p` ("P2", "L 20", "Q100"), or -1 for none or another value.
long long IntValue(const char* p, const char* last)
{
    ++p;
    while (p < last && (*p == ' ' || *p == '\t'))
        ++p;
    long long value = 0;
    int digits = 0;
    for (; p < last && IsDigit(*p); ++p) {
        if (++digits > 12)
            return -1;
        value = value * 10 + (*p - '0');
    }
    if (p < last && *p == '.')
        for (++p; p < last && IsDigit(*p); ++p)
            if (*p != '0')
                return -1;
    if (digits == 0 || (p < last && (*p == '#' || *p == '[' || *p == '=')))
        return -1;
    return value;
}

// 1 for "o100 sub" or "o<name> sub", -1 for its "endsub", 2 for a program number alone ("O100"),
// 0 for any other o-word.
int OWordKeyword(const char* o, const char* last)
{
    const char* p = o + 1;
    if (p < last && *p == '<') {
        while (p < last && *p != '>')
            ++p;
        if (p < last)
            ++p;
    }
    while (p < last && (IsDigit(*p) || *p == ' ' || *p == '\t'))
        ++p;
    const auto is = [&](std::string_view word) {
        if (static_cast<std::size_t>(last - p) < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((p[i] | 0x20) != word[i])
                return false;
        return p + word.size() == last || !IsLetter(p[word.size()]);
    };
    if (p == last || *p == '(' || *p == ';' || *p == '\r')
        return o + 1 < last && IsDigit(o[1]) ? 2 : 0;
    return is("sub") ? 1 : is("endsub") ? -1 : 0;
}

// The first word of the letter in the line that starts a word, outside comments; nullptr for none.
const char* FindLetter(const char* first, const char* last, char letter)
{
    for (const char* p = first; p < last; ++p) {
        if (*p == '(' || *p == ';') {
            p = CommentEnd(p, last) - 1;
            continue;
        }
        if ((*p & ~0x20) == letter && StartsWord(p, first))
            return p;
    }
    return nullptr;
}

}  // namespace

DoubtRule RuleOf(Doubt doubt)
{
    switch (doubt) {
    case Doubt::UnknownCode: return {NcErrorKind::UnknownCode, Action::Refuse, Action::Ask, Action::Ask};
    case Doubt::AmbiguousCycle: return {NcErrorKind::AmbiguousCycle, Action::Refuse, Action::Refuse, Action::Refuse};
    case Doubt::LatheCycle: return {NcErrorKind::LatheCycle, Action::Go, Action::Refuse, Action::Refuse};
    case Doubt::UnitsChange: return {NcErrorKind::UnitsChange, Action::Refuse, Action::Ask, Action::Ask};
    case Doubt::RepeatCount: return {NcErrorKind::RepeatCount, Action::Go, Action::Refuse, Action::Refuse};
    case Doubt::Polar: return {NcErrorKind::PolarWord, Action::Refuse, Action::Refuse, Action::Refuse};
    case Doubt::OtherAxis: return {NcErrorKind::UnknownCode, Action::Go, Action::Ask, Action::Ask};
    case Doubt::LatheUW: return {NcErrorKind::UnknownCode, Action::Go, Action::Ask, Action::Ask};
    case Doubt::Frame: return {NcErrorKind::UnknownCode, Action::Go, Action::Ask, Action::Ask};
    case Doubt::CyclePlane: return {NcErrorKind::CyclePlane, Action::Refuse, Action::Refuse, Action::Refuse};
    case Doubt::WorkSystemOpen: return {NcErrorKind::WorkSystemOpen, Action::Refuse, Action::Go, Action::Go};
    case Doubt::MachineCoordinates: return {NcErrorKind::UnknownCode, Action::Go, Action::Ask, Action::Go};
    case Doubt::ModesAfterCall: return {NcErrorKind::SubprogramModes, Action::Refuse, Action::Ask, Action::Ask};
    // Positions after a call are open to the conversions anyway; Shift's d has one unit.
    case Doubt::UnitsAfterCall: return {NcErrorKind::SubprogramModes, Action::Refuse, Action::Go, Action::Go};
    // Shift's d moves the positions in either frame.
    case Doubt::LocalOffsetOpen: return {NcErrorKind::UnknownCode, Action::Go, Action::Ask, Action::Ask};
    case Doubt::None: break;
    }
    return {NcErrorKind::UnknownCode, Action::Go, Action::Go, Action::Go};
}

// The G, M and O words of one block, as far as they matter to the roles of its axis words.
struct BlockReader::Codes {
    int motion = NoCode;   // the last motion or cycle code of the block (G0 to G3, G33, G73 to G89, G80)
    const char* cycleWord = nullptr;
    const char* profileWord = nullptr;  // a lathe cycle with a profile (G70 to G72)
    const char* unknown = nullptr;  // the first G word outside the table
    int distance = 0;      // 900 or 910
    int arcs = 0;          // 901 or 911
    int plane = 0;         // 170, 180 or 190
    int retract = 0;       // 980 or 990
    int work = -1;         // G54 to G59.3
    const char* workWord = nullptr;
    int units = 0;         // 200 or 210
    const char* unitsWord = nullptr;
    const char* polar = nullptr;     // G16, G12.1
    const char* scaling = nullptr;   // G51, G51.1
    const char* rotation = nullptr;  // G68
    bool polarEnd = false, scalingEnd = false, rotationEnd = false;
    bool dwell = false, g10 = false, setting = false, arguments = false, macroModal = false, macroEnd = false;
    const char* localOffsetWord = nullptr;  // G52
    bool localOffset = false, machine = false, reference = false, probe = false, setPosition = false;
    const char* machineWord = nullptr;  // G53
    bool g50 = false;      // a lathe's position setting with axis words, else the end of scaling
    bool frameReset = false, frameRestore = false, toolLength = false;
    bool call = false;     // M98, G65, an O word, GOTO, an M code outside the table: the tool's place after it is open
    bool programEnd = false;  // M2, M30, M99
    bool programNumber = false;  // "O100" alone: a program's or a body's start, no call
    int body = 0;             // an o-word's "sub" (1) or "endsub" (-1): a subprogram's body starts or ends
    bool otherLetters = false;  // A, B, C, U, V, W, "@" or "^"
    // Set with every code above but the modes, G67 and the work system, and with a cycle or an
    // unknown code: the block is no plain move. Most blocks then cost one test, not one per kind.
    bool special = false;
};

BlockReader::BlockReader()
    : base_("XYZ", "ABCUVW@^"), cycle_("XYZRKL", "ABCUVW@^"), arcs_("XYZRIJKL", "ABCUVW@^")
{
}

inline __attribute__((always_inline)) void BlockReader::Scan(const char* first, const char* last, const char* end,
                                                          const WordTable& table, Codes& codes)
{
    // Each letter is taken for an axis word of its own here: a plain block needs no second list.
    AxisWord* out = storage_.data();
    ScanLine(first, last, end, table, [&](const char* p, WordTable::Kind kind) __attribute__((always_inline)) -> const char* {
        if (kind == WordTable::Letter) {
            *out++ = AxisWord{p, static_cast<unsigned char>((*p & ~0x20) - 'X'), Role::Position};
            return p + 1;
        }
        if (kind == WordTable::OtherLetter) {
            *out++ = AxisWord{p, 255, Role::NoPosition};
            codes.otherLetters = codes.special = true;
            return p + 1;
        }
        if (kind == WordTable::GWord)
            return ReadGWord(p, last, codes);
        return ReadCodeWord(p, last, kind, codes);
    });
    block_.words.first_ = storage_.data();
    block_.words.last_ = out;
}

// A G word; the common two-digit motion codes ("G01", "G00") without the general reading.
inline const char* BlockReader::ReadGWord(const char* p, const char* last, Codes& codes)
{
    if (last - p > 3 && IsDigit(p[1]) && IsDigit(p[2]) && !IsDigit(p[3]) && p[3] != '.') {
        const int code = ((p[1] - '0') * 10 + (p[2] - '0')) * 10;
        if (code <= 30) {  // G0 to G3
            codes.motion = code;
            return p + 1;
        }
    }
    return ReadCodeWord(p, last, WordTable::GWord, codes);
}

// A G, M or O word: what the table says it does to the block. Returns where the scan goes on.
const char* BlockReader::ReadCodeWord(const char* p, const char* last, WordTable::Kind kind, Codes& codes)
{
    switch (kind) {
    case WordTable::MWord: {
        const int code = ReadCode(p + 1, last);
        switch (code == NoCode ? Effect::None : MEffect(code)) {
        case Effect::None:
            break;
        case Effect::ProgramEnd:
        case Effect::Return:
            codes.programEnd = codes.special = true;
            break;
        default:  // a call, or an M code outside the table, which may call a macro
            codes.call = codes.special = true;
            break;
        }
        return p + 1;
    }
    case WordTable::OWord:
        // A program number or an o-word: what follows is its keyword, condition or arguments
        // ("o<x1> call [2]", "o100 if [#1 GT 0]"), not words.
        codes.call = codes.special = true;
        codes.body = OWordKeyword(p, last);
        codes.programNumber = codes.body == 2;
        if (codes.programNumber)
            codes.body = 0;
        return last;
    case WordTable::GWord:
        break;
    default:
        return p + 1;
    }
    const int code = ReadCode(p + 1, last);
    if (code == NoCode) {
        if (IsGoto(p, last))
            codes.call = codes.special = true;
        return p + 1;
    }
    switch (GEffect(code)) {
    case Effect::Line: case Effect::Arc: case Effect::CycleCancel:
        codes.motion = code;
        break;
    case Effect::MillCycle: case Effect::CycleByPlane:
        codes.motion = code;
        codes.cycleWord = p;
        codes.special = true;
        break;
    case Effect::LatheProfile: codes.profileWord = p; codes.special = true; break;
    case Effect::Dwell: codes.dwell = codes.special = true; break;
    case Effect::G10: codes.g10 = codes.special = true; break;
    case Effect::Setting: codes.setting = codes.special = true; break;
    case Effect::LathePositionOrScaleEnd: codes.g50 = codes.special = true; break;
    case Effect::LocalOffset: codes.localOffset = codes.special = true; codes.localOffsetWord = p; break;
    case Effect::Machine: codes.machine = codes.special = true; codes.machineWord = p; break;
    case Effect::Reference: codes.reference = codes.special = true; break;
    case Effect::Probe: codes.probe = codes.special = true; break;
    case Effect::Arguments: codes.arguments = codes.call = codes.special = true; break;
    case Effect::MacroModal: codes.arguments = codes.macroModal = codes.special = true; break;
    case Effect::MacroEnd: codes.macroEnd = true; break;
    case Effect::SetPosition: codes.setPosition = codes.special = true; break;
    case Effect::FrameReset: codes.frameReset = codes.special = true; break;
    case Effect::FrameRestore: codes.frameRestore = codes.special = true; break;
    case Effect::Distance: codes.distance = code; break;
    case Effect::ArcDistance: codes.arcs = code; break;
    case Effect::Plane: codes.plane = code; break;
    case Effect::Retract: codes.retract = code; break;
    case Effect::Units: codes.units = code; codes.unitsWord = p; codes.special = true; break;
    case Effect::WorkSystem: codes.work = code; codes.workWord = p; break;
    case Effect::ToolLength: codes.toolLength = codes.special = true; break;
    case Effect::Scaling: codes.scaling = p; codes.special = true; break;
    case Effect::ScalingEnd: codes.scalingEnd = codes.special = true; break;
    case Effect::Rotation: codes.rotation = p; codes.special = true; break;
    case Effect::RotationEnd: codes.rotationEnd = codes.special = true; break;
    case Effect::Polar: codes.polar = p; codes.special = true; break;
    case Effect::PolarEnd: codes.polarEnd = codes.special = true; break;
    case Effect::Call: case Effect::Return: case Effect::ProgramEnd: case Effect::None:
        break;
    case Effect::NotKnown:
        if (!codes.unknown)
            codes.unknown = p;
        codes.special = true;
        break;
    }
    return p + 1;
}

// What carries on from the block, as the commands read it beside its words.
inline __attribute__((always_inline)) void BlockReader::NoteStateAfter(Block& b, unsigned char unknownAfter)
{
    b.unknownAfter = unknownAfter;
    b.knownAfter = known_;
    everKnown_ |= known_;
    b.incremental = incremental_;
    b.distanceWritten = distanceWritten_;
    b.arcAbsolute = arcAbsolute_;
    b.plane = plane_;
    b.arc = motion_ == Motion::Arc;
    b.workSystem = workSystem_;
}

void BlockReader::AddDoubt(Doubt doubt, const char* word, unsigned char axes)
{
    Block& b = block_;
    if (b.doubtCount < sizeof b.doubts / sizeof b.doubts[0])
        b.doubts[b.doubtCount++] = BlockDoubt{doubt, word, axes};
}

unsigned char BlockReader::PlaneAxes() const
{
    return plane_ == 18 ? 5 : plane_ == 19 ? 6 : 3;
}

// The state of a program's start: after M2 or M30 another program's body follows.
void BlockReader::Reset()
{
    incremental_ = distanceWritten_ = arcAbsolute_ = false;
    plane_ = 0;
    motion_ = Motion::Line;
    cycleCode_ = 0;
    retractToR_ = false;
    macroModal_ = false;
    workSystem_ = -1;
    units_ = 0;
    positionsWritten_ = false;
    polar_ = scaling_ = rotation_ = openMode_ = modesOpen_ = false;
    profileEnd_ = -1;
    known_ = everKnown_ = 0;
    offsetFixed_ = 0;
    callOpen_ = 0;
    initialKnown_ = rGiven_ = rKnown_ = false;
}

// Inlined into Read, as is Scan: for most blocks these two are all the reader does.
inline __attribute__((always_inline)) void BlockReader::AssignRoles(const char* first, const char* last, Codes& codes,
                                                                 bool onlyAxes)
{
    Block& b = block_;
    b.doubt = Doubt::None;
    b.doubtWord = nullptr;
    b.doubtCount = 0;
    b.cycleStart = false;
    b.hole = false;
    b.frameReset = codes.frameReset;
    b.frameRestore = codes.frameRestore;
    b.everKnown = everKnown_;

    // The modes the block sets hold for the whole block ("G28 G91 Z0" is a move).
    if (codes.distance) {
        incremental_ = codes.distance == 910;
        distanceWritten_ = true;
    }
    if (codes.arcs)
        arcAbsolute_ = codes.arcs == 901;
    if (codes.plane)
        plane_ = codes.plane / 10;
    if (codes.retract)
        retractToR_ = codes.retract == 990;
    if (codes.macroEnd)
        macroModal_ = false;
    if (callOpen_) {
        if (codes.distance)
            callOpen_ &= static_cast<unsigned char>(~OpenDistance);
        if (codes.plane)
            callOpen_ &= static_cast<unsigned char>(~OpenPlane);
        if (codes.units)
            callOpen_ &= static_cast<unsigned char>(~OpenUnits);
    }
    const bool wasCycle = motion_ == Motion::Cycle;
    if (codes.motion != NoCode) {
        if (codes.cycleWord) {
            motion_ = Motion::Cycle;
            cycleCode_ = codes.motion;
        } else {
            motion_ = codes.motion == 20 || codes.motion == 30 ? Motion::Arc
                      : codes.motion == 800                      ? Motion::Other
                                                                 : Motion::Line;
        }
    }

    // Most blocks are plain moves: their X, Y and Z take the distance mode's role, nothing else.
    const bool plain = !codes.special && (codes.work < 0 || (codes.work != 541 && SystemOf(codes.work) == workSystem_)) &&
                       !macroModal_ && !modesOpen_ && motion_ != Motion::Cycle &&
                       !(arcAbsolute_ && motion_ == Motion::Arc) && !b.deleted;
    if (plain) {
        b.unknownBefore = 0;
        b.knownBefore = known_;
        b.cycle = false;
        b.retractToR = retractToR_;
        b.repeats = 1;
        b.profileCycle = b.backAtCycleStart = b.programEnd = false;
        b.body = 0;
        b.machinePlace = 0;
        b.g10Form = 0;
        const Role role = incremental_ ? Role::Move : Role::Position;
        unsigned set = 0;
        if (onlyAxes) {
            for (AxisWord* w = b.words.first_; w != b.words.last_; ++w) {
                set |= 1u << w->axis;
                w->role = role;
            }
        } else {
            AxisWord* kept = b.words.first_;
            for (AxisWord* w = b.words.first_; w != b.words.last_; ++w) {
                if (w->axis > 2)
                    continue;  // R, I, J or K, letters before X: an arc's radius or centre
                set |= 1u << w->axis;
                *kept = *w;
                kept->role = role;
                ++kept;
            }
            b.words.last_ = kept;
        }
        positionsWritten_ = positionsWritten_ || set != 0;
        if (!incremental_)
            known_ = static_cast<unsigned char>(known_ | set);
        NoteStateAfter(b, 0);
        return;
    }

    AssignOtherRoles(first, last, codes, wasCycle);
}

// A block with codes other than modes and plain moves: the table's events, then each word's role.
void BlockReader::AssignOtherRoles(const char* first, const char* last, const Codes& codes, bool wasCycle)
{
    Block& b = block_;
    b.repeats = 1;
    b.profileCycle = b.backAtCycleStart = false;
    FrameEvents(first, last, codes);
    b.g10Form = 0;
    if (codes.g10) {
        const char* l = FindLetter(first, last, 'L');
        const char* pWord = FindLetter(first, last, 'P');
        const long long form = l ? IntValue(l, last) : -1;
        const long long system = pWord ? IntValue(pWord, last) : -1;
        b.g10Form = form >= 0 && form < 100 ? static_cast<int>(form) : -1;
        b.g10System = system == 0 ? workSystem_ : system > 0 && system < 100 ? static_cast<int>(system) : -1;
    }
    ModeEvents(codes);
    bool axisWords = false;
    bool anyAxisWords = false;  // other axes too; the polar words are no axes
    for (const AxisWord& w : b.words) {
        axisWords = axisWords || w.axis <= 2;
        anyAxisWords = anyAxisWords || w.axis <= 2 || (w.axis == 255 && *w.letter != '@' && *w.letter != '^');
    }
    if (codes.g50 && !axisWords)
        scaling_ = false;  // a mill's end of scaling
    // RS274/NGC refuses G53 under G91: once G90 turns into G91 the block no longer runs.
    if (codes.machineWord && !incremental_)
        AddDoubt(Doubt::MachineCoordinates, codes.machineWord, 0);
    const unsigned conditions = BlockConditions(first, last, codes, axisWords, wasCycle);
    ProfileEvents(first, last, codes, conditions);
    // G73 under G18 with no profile: RS274/NGC drills along Y and stays at the hole, a lathe comes
    // back to the cycle's start: where each axis goes is open.
    const bool chipBreak = (conditions & LatheCycleHere) && cycleCode_ == 730 && !b.profileCycle && axisWords;
    if (chipBreak) {
        AddDoubt(Doubt::LatheCycle, codes.cycleWord ? codes.cycleWord : first, AllAxes);
        // Which of the two it is, is a question of the dialect: Shift cannot write both.
        AddDoubt(Doubt::CyclePlane, codes.cycleWord ? codes.cycleWord : first, 0);
    }

    unsigned char set = 0;  // axes given a position the text tells
    unsigned char unknownAfter = 0;
    bool holeWords = false;
    AxisWord* kept = b.words.first_;  // the words kept are written over the letters already read
    for (const AxisWord* w = b.words.first_; w != b.words.last_; ++w) {
        int axis = -1;
        const unsigned wordConditions = WordConditions(*w, last, codes, conditions, axis, unknownAfter);
        if (axis < 0)
            continue;
        const WordRule& rule = WordRuleFor(conditions | wordConditions);
        const Role role = rule.role == Role::Position && incremental_ ? Role::Move : rule.role;
        if (rule.sets && (role == Role::Position || role == Role::SetPosition))
            set |= Bit(axis);
        holeWords = holeWords || (rule.hole && (b.cycle || (conditions & OtherPlaneCycle)));
        unknownAfter |= rule.after == After::AxisOpen ? Bit(axis)
                        : rule.after == After::AllOpen ? AllAxes
                        : rule.after == After::CycleAxesOpen ? 6 : 0;
        if (rule.doubt != Doubt::None) {
            b.doubt = rule.doubt;
            if (!b.doubtWord)
                b.doubtWord = DoubtWord(rule.doubtAt, w->letter, codes);
        }
        *kept++ = AxisWord{w->letter, static_cast<unsigned char>(axis), role};
    }
    b.words.last_ = kept;
    if (callOpen_)
        OpenModeWords(unknownAfter);
    if (codes.localOffset || (conditions & SetsPosition) || codes.g10 || codes.call)
        LocalOffsetEvents(codes, unknownAfter);
    if (b.doubt == Doubt::LatheCycle || b.doubt == Doubt::CyclePlane)
        set = 0;
    if ((conditions & OtherPlaneCycle) && b.doubtCount > 0)
        unknownAfter |= 6;
    positionsWritten_ = positionsWritten_ || axisWords;
    if (b.cycle)
        HoleEvents(holeWords, set);
    else if (conditions & OtherPlaneCycle)
        b.hole = holeWords;  // the plane's moves repeat with every hole, whichever axis it drills along
    // G28 and G30 without axis words send every axis to its reference point.
    if ((codes.reference && !anyAxisWords) || chipBreak)
        unknownAfter = AllAxes;
    b.machinePlace = 0;
    if (codes.reference || codes.machine)
        b.machinePlace = static_cast<unsigned char>(codes.reference && !anyAxisWords ? AllAxes : unknownAfter);
    if (codes.call || (macroModal_ && axisWords)) {
        unknownAfter = AllAxes;
        // The body may leave another distance mode, plane or units in force.
        if (codes.body == 0 && !codes.programNumber)
            callOpen_ = OpenDistance | OpenPlane | OpenUnits;
    }
    if (codes.macroModal)
        macroModal_ = true;
    EndOfBlock(first, last, codes, set, unknownAfter);
}

// Words whose role hangs on a mode a call left open (the body may have set another), until the
// block that writes the mode again: kept as written, their axes not known after them.
void BlockReader::OpenModeWords(unsigned char& unknownAfter)
{
    Block& b = block_;
    const bool cycle = (callOpen_ & OpenPlane) && motion_ == Motion::Cycle;
    bool unitsNamed = false;
    for (AxisWord* w = b.words.first_; w != b.words.last_; ++w) {
        const Role r = w->role;
        if (r == Role::NoPosition || r == Role::Unknown)
            continue;
        const bool byDistance = r == Role::Position || r == Role::Move || r == Role::CycleR ||
                                r == Role::CycleDepth || r == Role::Intermediate;
        if (((callOpen_ & OpenDistance) && byDistance) || cycle) {
            w->role = Role::Unknown;
            unknownAfter |= Bit(w->axis);
            if (!b.doubtWord) {
                b.doubt = Doubt::ModesAfterCall;
                b.doubtWord = w->letter;
                AddDoubt(Doubt::ModesAfterCall, w->letter, Bit(w->axis));
            }
        } else if ((callOpen_ & OpenUnits) && !unitsNamed && r != Role::Move && r != Role::SetPosition &&
                   r != Role::LocalOffset) {
            // A value Shift moves by its d, or the statistics count as a position.
            unitsNamed = true;
            AddDoubt(Doubt::UnitsAfterCall, w->letter, AllAxes);
        }
    }
}

// LinuxCNC's G52 sets G92's offset, which a control keeps from the program before; Fanuc's adds a
// local offset on top of the frame G92 set. Both readings give the same position after G52 only
// where a G52 earlier in the program fixed the offset on that axis with no G92 since (a G92 moves
// LinuxCNC's offset, not Fanuc's).
void BlockReader::LocalOffsetEvents(const Codes& codes, unsigned char& unknownAfter)
{
    Block& b = block_;
    unsigned char offsets = 0;
    for (const AxisWord& w : b.words) {
        if (w.role == Role::LocalOffset)
            offsets |= Bit(w.axis);
        else if (w.role == Role::SetPosition || w.role == Role::Unknown)
            offsetFixed_ &= static_cast<unsigned char>(~Bit(w.axis));
    }
    if (codes.call)
        offsetFixed_ = 0;  // the body may set either
    if (!offsets)
        return;
    // Under G91 a control may add the values to the offset before. Where the text does not give
    // the position before, the values after the G52 follow the rules of an open position anyway.
    const auto open = static_cast<unsigned char>((incremental_ ? offsets : offsets & ~offsetFixed_) & known_);
    if (open) {
        AddDoubt(Doubt::LocalOffsetOpen, codes.localOffsetWord, 0);
        unknownAfter |= open;
    }
    offsetFixed_ = static_cast<unsigned char>(b.deleted || incremental_ ? offsetFixed_ & ~offsets : offsetFixed_ | offsets);
}

// The events that move the frame before the block's own positions: those positions are in the new one.
void BlockReader::FrameEvents(const char* first, const char* last, const Codes& codes)
{
    Block& b = block_;
    b.unknownBefore = 0;
    if (codes.work >= 0) {
        // G54.1 is one of many systems, told by its P (P1 when none is written).
        int system = SystemOf(codes.work);
        if (codes.work == 541) {
            const char* pWord = FindLetter(first, last, 'P');
            const long long n = pWord ? IntValue(pWord, last) : 1;
            system = n >= 0 && n < 1000 ? 100 + static_cast<int>(n) : -2;
        }
        if (system != workSystem_ || system == -2) {
            workSystem_ = system;
            b.unknownBefore = AllAxes;
            offsetFixed_ = 0;  // Fanuc keeps a local offset per work system, LinuxCNC one for all
        }
    }
    if (codes.frameReset || codes.frameRestore) {
        b.unknownBefore = AllAxes;
        offsetFixed_ = 0;
    }
    if (codes.toolLength)
        b.unknownBefore |= static_cast<unsigned char>(4 | (plane_ == 18 ? 2 : plane_ == 19 ? 1 : 0));
    // A change of units after positions were written: no position converts exactly to the other unit.
    if (codes.units && codes.units != units_) {
        if (positionsWritten_ && units_ != 0) {
            AddDoubt(Doubt::UnitsChange, codes.unitsWord, AllAxes);
            b.unknownBefore = AllAxes;
        }
        units_ = codes.units;
    }
    known_ &= static_cast<unsigned char>(~b.unknownBefore);
    b.knownBefore = known_;
}

// The modes that change what positions mean, each until its cancelling code.
void BlockReader::ModeEvents(const Codes& codes)
{
    if (codes.polar) {
        polar_ = true;
        AddDoubt(Doubt::Polar, codes.polar, PlaneAxes());
    }
    if (codes.scaling) {
        scaling_ = true;
        AddDoubt(Doubt::Frame, codes.scaling, AllAxes);
    }
    if (codes.rotation) {
        rotation_ = true;
        AddDoubt(Doubt::Frame, codes.rotation, PlaneAxes());
    }
    if (codes.unknown) {
        // Outside the table: whether it is a mode, and what ends it, is not known.
        openMode_ = true;
        AddDoubt(Doubt::UnknownCode, codes.unknown, AllAxes);
    }
    if (codes.scalingEnd)
        scaling_ = false;
    if (codes.rotationEnd)
        rotation_ = false;
    if (codes.polarEnd)
        polar_ = false;
}

// What the block's codes say of all its axis words, as conditions of the word rules; sets up the
// block's cycle.
unsigned BlockReader::BlockConditions(const char* first, const char* last, const Codes& codes, bool axisWords,
                                      bool wasCycle)
{
    Block& b = block_;
    const bool cycle = motion_ == Motion::Cycle;
    unsigned conditions = incremental_ ? Incremental : 0u;
    const bool byPlane = cycleCode_ == 730 || cycleCode_ == 740 || cycleCode_ == 760;
    const bool lathePosition = codes.g50 && axisWords;
    const bool nonModal = codes.dwell || codes.g10 || codes.setting || codes.arguments || codes.localOffset ||
                          codes.setPosition || lathePosition || codes.machine || codes.reference ||
                          codes.profileWord;
    const bool unknownCode = codes.unknown != nullptr && axisWords;
    if (cycle && byPlane)
        conditions |= plane_ == 17 ? 0u : plane_ == 18 ? LatheCycleHere : AmbiguousCycleHere;
    else if (cycle && plane_ == 18 && !nonModal)
        conditions |= OtherPlaneCycle;
    if (codes.g10)
        conditions |= G10Conditions(first, last);
    if (codes.dwell || codes.setting || codes.arguments)
        conditions |= NoPositionCode;
    if (codes.setPosition || lathePosition)
        conditions |= SetsPosition;
    conditions |= (codes.localOffset ? LocalOffsetCode : 0u) | (codes.machine ? MachineCode : 0u) |
                  (codes.reference ? ReferenceCode : 0u) | (codes.profileWord ? ProfileCode : 0u) |
                  (unknownCode ? UnknownHere : 0u) | (codes.probe ? ProbeCode : 0u);
    if ((codes.scaling || codes.rotation) && codes.motion == NoCode)
        conditions |= FrameCentre;
    if (nonModal)
        conditions |= NonModal;

    const bool millCycle = cycle && !nonModal && !unknownCode && (!byPlane || plane_ == 17) && plane_ != 18;
    const int cycleAxis = plane_ == 18 ? 1 : plane_ == 19 ? 0 : 2;
    b.cycle = millCycle;
    b.cycleAxis = static_cast<unsigned char>(cycleAxis);
    b.retractToR = retractToR_;
    // A cycle word repeated in a run keeps the run's initial level.
    if (millCycle && !wasCycle) {
        b.cycleStart = true;
        initialKnown_ = (known_ & Bit(cycleAxis)) != 0;
        rGiven_ = false;
        rKnown_ = false;
    }
    if (conditions & OtherPlaneCycle)
        AddDoubt(Doubt::CyclePlane, codes.cycleWord ? codes.cycleWord : first, 6);
    return conditions;
}

// G10 acts on the system its P names (P0: the one in force): L20 sets the current point as G92
// does when that system is in force, L2 moves its frame; another system is a setting that matters
// once it is selected (a change of system). Tool tables (L1, L10, L11) move Z's frame.
unsigned BlockReader::G10Conditions(const char* first, const char* last) const
{
    const char* l = FindLetter(first, last, 'L');
    const char* pWord = FindLetter(first, last, 'P');
    const long long form = l ? IntValue(l, last) : -1;
    const long long system = pWord ? IntValue(pWord, last) : -1;
    // None written: the system a control keeps from the program before, which the text does not give.
    const bool inForce = system == 0 || (workSystem_ >= 1 && workSystem_ < 100 && system == workSystem_);
    const bool maybe = !inForce && (system < 0 || workSystem_ < 0 || workSystem_ >= 100);
    if (form == 20)
        return inForce ? G10Current : maybe ? G10CurrentOpen : G10Setting;
    if (form == 2)
        return inForce || maybe ? G10FrameOpen : G10Setting;
    return form != 1 && form != 10 && form != 11 ? G10FrameOpen : G10Setting;  // a form outside the table
}

// A lathe's cycle with a profile: the blocks from its P to its Q describe the profile and the tool
// is back at the cycle's start after them (G70 walks a profile given before). Fanuc's G73 on a
// lathe with P and Q repeats a profile, as G71 and G72 do.
void BlockReader::ProfileEvents(const char* first, const char* last, const Codes& codes, unsigned conditions)
{
    Block& b = block_;
    const char* profileWord = codes.profileWord;
    if (!profileWord && codes.cycleWord && (conditions & LatheCycleHere) && cycleCode_ == 730 &&
        FindLetter(first, last, 'P') && FindLetter(first, last, 'Q'))
        profileWord = codes.cycleWord;
    if (!profileWord)
        return;
    const char* qWord = FindLetter(first, last, 'Q');
    const char* pWord = FindLetter(first, last, 'P');
    const bool finishing = ReadCode(profileWord + 1, last) == 700;
    if (qWord)
        AddDoubt(Doubt::LatheCycle, profileWord, 0);
    if (pWord && qWord && !finishing) {
        profileEnd_ = IntValue(qWord, last);
        profileStartKnown_ = known_;
        b.profileCycle = true;
        modesOpen_ = true;
    } else if (!qWord && b.words.empty() && !pWord && !FindLetter(first, last, 'D')) {
        // G70 or G71 with no words of a cycle: inch or millimetre on older controls.
        AddDoubt(Doubt::UnknownCode, codes.profileWord, AllAxes);
    }
}

// The axis a word lies on (-1: none, or a letter read for the block as a whole: other axes, polar
// words, repeat counts) and what the word adds to the block's conditions.
unsigned BlockReader::WordConditions(const AxisWord& w, const char* last, const Codes& codes, unsigned conditions,
                                     int& axis, unsigned char& unknownAfter)
{
    const char* const p = w.letter;
    const char upper = static_cast<char>(*p & ~0x20);
    Block& b = block_;
    if (w.axis == 255) {
        OtherLetter(p, codes, conditions, unknownAfter);
        return 0;
    }
    if (upper >= 'X') {
        axis = upper - 'X';
    } else if (upper == 'R') {
        if (b.cycle) {
            axis = b.cycleAxis;
            return CycleRWord;
        }
        if (conditions & OtherPlaneCycle) {
            // The R plane of a cycle along Y or along Z
            axis = b.cycleAxis;
            return OtherPlaneDepth;
        }
        return 0;  // an arc's radius, a lathe cycle's amount, a rotation's angle
    } else if (upper == 'L' || (upper == 'K' && (b.cycle || (conditions & OtherPlaneCycle)))) {
        // A cycle's repeat count (K on Fanuc's controls), in any plane; G10's form is read with G10.
        if (b.cycle || (conditions & OtherPlaneCycle))
            RepeatCount(p, last);
        return 0;
    } else {
        // I, J, K: arc centres; only under G90.1 in an arc block are they positions.
        if (!arcAbsolute_ || motion_ != Motion::Arc || (conditions & (NonModal | UnknownHere)))
            return 0;
        axis = upper - 'I';
    }
    unsigned word = upper <= 'K' ? CentreLetter : 0u;
    if (polar_ && (PlaneAxes() & Bit(axis)))
        word |= InPolarPlane;
    if ((conditions & OtherPlaneCycle) && axis == b.cycleAxis)
        word |= OtherPlaneDepth;
    if (b.cycle && axis == b.cycleAxis)
        word |= CycleDepthWord;
    return word;
}

// The letters beyond X, Y and Z, by the table: read for the block as a whole.
void BlockReader::OtherLetter(const char* p, const Codes& codes, unsigned conditions, unsigned char& unknownAfter)
{
    const LetterRole letter = RoleOfLetter(*p);
    const bool nonModal = (conditions & NonModal) != 0;
    const bool movesOtherAxes = !nonModal || codes.reference;  // A, B, C, U, V, W words here are moves
    if (letter == LetterRole::PolarWord) {
        AddDoubt(Doubt::Polar, p, PlaneAxes());
        unknownAfter |= PlaneAxes();
    } else if (codes.dwell || codes.g10 || codes.setting || codes.arguments || codes.profileWord ||
               (conditions & LatheCycleHere)) {
        // a dwell's time (G04 U), a setting, an argument, a lathe cycle's amount
    } else if (letter == LetterRole::LatheOrAxis) {
        const auto bit = static_cast<unsigned char>(1u << ((*p & ~0x20) - 'U'));
        if (movesOtherAxes || codes.machine || codes.setPosition || codes.g50)
            unknownAfter |= bit;
        if (movesOtherAxes)  // a move's extent is open too; a return's end is given again later
            AddDoubt(Doubt::LatheUW, p, codes.reference ? 0 : bit);
    } else if (movesOtherAxes) {
        AddDoubt(Doubt::OtherAxis, p, 0);
    }
}

void BlockReader::RepeatCount(const char* p, const char* last)
{
    const long long n = IntValue(p, last);
    if (n != 1) {
        AddDoubt(Doubt::RepeatCount, p, 0);
        block_.repeats = n > 1 && n < 1000000 ? static_cast<int>(n) : 0;  // 0: not a count it can read
    }
}

const char* BlockReader::DoubtWord(DoubtAt at, const char* word, const Codes& codes)
{
    switch (at) {
    case DoubtAt::ProfileCode: return codes.profileWord;
    case DoubtAt::UnknownCode: return codes.unknown;
    case DoubtAt::FrameCode: return codes.scaling ? codes.scaling : codes.rotation;
    case DoubtAt::CycleCode: return codes.cycleWord ? codes.cycleWord : word;  // in a later block: the word
    case DoubtAt::Word: break;
    }
    return word;
}

// A mill cycle's hole: the tool ends at its return level.
void BlockReader::HoleEvents(bool holeWords, unsigned char& set)
{
    Block& b = block_;
    for (const AxisWord& w : b.words)
        if (w.role == Role::CycleR) {
            rGiven_ = true;
            rKnown_ = !incremental_ || initialKnown_;
        }
    if (!holeWords)
        return;
    b.hole = true;
    set &= static_cast<unsigned char>(~Bit(b.cycleAxis));
    const bool level = retractToR_ ? rGiven_ && rKnown_ : initialKnown_;
    known_ = level ? (known_ | Bit(b.cycleAxis)) : (known_ & ~Bit(b.cycleAxis));
    if (b.repeats != 1 && incremental_)
        set = 0;  // the holes step on from where the last one left the tool
}

// What the block leaves known: block delete, open modes, a profile's end, the program's end.
void BlockReader::EndOfBlock(const char* first, const char* last, const Codes& codes, unsigned char set,
                             unsigned char unknownAfter)
{
    Block& b = block_;
    // A block-delete line may or may not run: what it would change is not known after it; a mode
    // it would set leaves every later role open.
    if (b.deleted) {
        for (const AxisWord& w : b.words)
            if (w.role != Role::NoPosition && w.role != Role::ArcCentre)
                unknownAfter |= Bit(w.axis);
        if (codes.distance || codes.arcs || codes.plane || codes.units || codes.work >= 0 || codes.cycleWord ||
            codes.retract || codes.motion == 800) {
            const char* g = FindLetter(first, last, 'G');
            AddDoubt(Doubt::UnknownCode, g ? g : first, AllAxes);
            openMode_ = true;
        }
    }
    known_ = static_cast<unsigned char>((known_ | set) & ~unknownAfter);
    // Inside a mode whose positions the reader cannot tell, the axes stay not known.
    if (polar_ || rotation_)
        known_ &= static_cast<unsigned char>(~PlaneAxes());
    if (scaling_ || openMode_)
        known_ = 0;
    // The profile's last block: the tool is back at the cycle's start.
    if (profileEnd_ >= 0 && !b.profileCycle) {
        const char* n = first;
        while (n < last && (*n == ' ' || *n == '\t' || *n == '/'))
            ++n;
        if (n < last && (*n & ~0x20) == 'N' && IntValue(n, last) == profileEnd_) {
            b.backAtCycleStart = true;
            known_ = profileStartKnown_;
            profileEnd_ = -1;
        }
    }
    b.programEnd = codes.programEnd;
    b.body = static_cast<signed char>(codes.body);
    if (codes.body > 0) {
        // The body runs with its caller's distance mode and plane; after its end the text goes on
        // with the modes before it.
        saved_ = SavedModes{incremental_, distanceWritten_, plane_, callOpen_};
        callOpen_ |= OpenDistance | OpenPlane;
    } else if (codes.body < 0) {
        incremental_ = saved_.incremental;
        distanceWritten_ = saved_.distanceWritten;
        plane_ = saved_.plane;
        callOpen_ = saved_.open;
    }
    modesOpen_ = polar_ || scaling_ || rotation_ || openMode_ || profileEnd_ >= 0 || callOpen_ != 0;
    if (codes.programEnd) {
        Reset();
        unknownAfter = AllAxes;
        known_ = 0;
    }
    NoteStateAfter(b, unknownAfter);
}

const Block& BlockReader::Read(const char* first, const char* last, const char* end)
{
    // A letter per byte at most: the storage is grown here, not checked for every word.
    const auto length = static_cast<std::size_t>(last - first);
    if (storage_.size() < length)
        storage_.resize(length < 64 ? 64 : length);
    // R is read in cycles only, I, J and K under G90.1 only: the fewer letters a scan stops at,
    // the faster it goes. A block that turns either on is read again with them.
    Codes codes;
    const WordTable* table = arcAbsolute_ ? &arcs_ : motion_ == Motion::Cycle ? &cycle_ : &base_;
    Scan(first, last, end, *table, codes);
    if (codes.arcs == 901 && table != &arcs_) {
        table = &arcs_;
        Rescan(first, last, end, *table, codes);
    } else if (codes.cycleWord && table == &base_) {
        table = &cycle_;
        Rescan(first, last, end, *table, codes);
    }
    block_.deleted = first < last && *first == '/';
    // The base table stops at X, Y and Z and the other axes: a plain block's words are axis words.
    AssignRoles(first, last, codes, table == &base_ && !codes.otherLetters);
    return block_;
}

__attribute__((noinline)) void BlockReader::Rescan(const char* first, const char* last, const char* end,
                                                   const WordTable& table, Codes& codes)
{
    codes = Codes();
    Scan(first, last, end, table, codes);
}

std::string WordText(const char* letter, const char* last)
{
    const char* p = letter + 1;
    while (p < last && (*p == ' ' || *p == '\t'))
        ++p;
    const auto valueEnd = [last](const char* q) {
        while (q < last && !IsLetter(*q) && *q != ' ' && *q != '\t' && *q != '(' && *q != ';' && *q != '\r')
            ++q;
        return q;
    };
    const char* value = p;
    p = valueEnd(p);
    // A sign or point whose number follows after blanks ("X- 1"): the number is named too.
    bool digit = false;
    for (const char* q = value; q < p; ++q)
        digit = digit || IsDigit(*q);
    if (!digit && p > value) {
        const char* q = p;
        while (q < last && (*q == ' ' || *q == '\t'))
            ++q;
        if (q < last && IsDigit(*q))
            p = valueEnd(q);
    }
    return std::string(letter, static_cast<std::size_t>(p - letter));
}

NcResult Refuse(NcErrorKind kind, std::int64_t line, const char* letter, const char* first, const char* last)
{
    while (last > first && last[-1] == '\r')
        --last;
    return NcResult::Fail(kind, line, letter ? WordText(letter, last) : std::string(),
                          std::string(first, static_cast<std::size_t>(last - first)));
}

NcErrorKind RefusalKind(Doubt doubt)
{
    return RuleOf(doubt).kind;
}

}  // namespace ncinternal
