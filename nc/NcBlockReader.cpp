#include "nc/NcBlockReader.h"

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

}  // namespace

// The G, M and O words of one block, as far as they matter to the roles of its axis words.
struct BlockReader::Codes {
    int motion = NoCode;   // the last motion or cycle code of the block (G0 to G3, G33, G73 to G89, G80)
    const char* cycleWord = nullptr;
    const char* unknown = nullptr;  // the first G word the reader does not know
    int distance = 0;      // 900 or 910
    int arcs = 0;          // 901 or 911
    int plane = 0;         // 170, 180 or 190
    int retract = 0;       // 980 or 990
    int work = -1;         // G54 to G59.3
    bool dwell = false, g10 = false, setting = false, arguments = false, macroModal = false, macroEnd = false;
    bool localOffset = false, machine = false, reference = false, probe = false, setPosition = false;
    bool lathePosition = false;  // G50: a lathe's position setting when axis words follow
    bool frameReset = false, frameRestore = false;
    bool call = false;     // M98, G65, an O word, GOTO: the text does not say where the tool is after it
    // Set with every code above but the modes, G67 and the work system, and with a cycle or an
    // unknown code: the block is no plain move. Most blocks then cost one test, not one per kind.
    bool special = false;
};

BlockReader::BlockReader() : base_("XYZ"), cycle_("XYZR"), arcs_("XYZRIJK") {}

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

// A G, M or O word: what it tells of the block. Returns where the scan goes on.
const char* BlockReader::ReadCodeWord(const char* p, const char* last, WordTable::Kind kind, Codes& codes)
{
    switch (kind) {
    case WordTable::MWord: {
        const int code = ReadCode(p + 1, last);
        if (code == 980 || code == 1980)
            codes.call = codes.special = true;
        return p + 1;
    }
    case WordTable::OWord: {
        codes.call = codes.special = true;
        // A name in angle brackets ("o<x1> call") holds no words.
        const char* q = p + 1;
        if (q < last && *q == '<') {
            while (q < last && *q != '>')
                ++q;
            return q < last ? q + 1 : last;
        }
        return p + 1;
    }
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
    switch (code) {
    case 0: case 10: case 20: case 30: case 330: case 320:
        codes.motion = code;
        break;
    case 730: case 740: case 760: case 810: case 820: case 830: case 840: case 850: case 860: case 870:
    case 880: case 890:
        codes.motion = code;
        codes.cycleWord = p;
        codes.special = true;
        break;
    case 800:
        codes.motion = code;
        break;
    case 40: codes.dwell = codes.special = true; break;
    case 100: codes.g10 = codes.special = true; break;
    case 220: case 501: case 510: case 511: codes.setting = codes.special = true; break;
    case 500: codes.lathePosition = codes.special = true; break;
    case 520: codes.localOffset = codes.special = true; break;
    case 530: codes.machine = codes.special = true; break;
    case 280: case 300: codes.reference = codes.special = true; break;
    case 310: case 382: case 383: case 384: case 385: codes.probe = codes.special = true; break;
    case 650: codes.arguments = codes.call = codes.special = true; break;
    case 660: codes.arguments = codes.macroModal = codes.special = true; break;
    case 670: codes.macroEnd = true; break;
    case 920: codes.setPosition = codes.special = true; break;
    case 921: case 922: codes.frameReset = codes.special = true; break;
    case 923: codes.frameRestore = codes.special = true; break;
    case 900: case 910: codes.distance = code; break;
    case 901: case 911: codes.arcs = code; break;
    case 170: case 180: case 190: codes.plane = code; break;
    case 980: case 990: codes.retract = code; break;
    case 540: case 550: case 560: case 570: case 580: case 590: case 541: case 591: case 592: case 593:
        codes.work = code;
        break;
    // Known, and of no weight for the axis words: exact stop, units, reference check, cutter
    // and length compensation, path modes, cancels, feed and spindle modes, lathe diameter mode.
    case 70: case 80: case 90: case 150: case 200: case 210: case 230: case 270: case 281: case 301:
    case 400: case 410: case 420: case 411: case 421: case 430: case 440: case 490: case 600: case 610:
    case 611: case 620: case 630: case 640: case 690: case 930: case 940: case 950: case 960: case 970:
        break;
    default:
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
}

// Inlined into Read, as is Scan: for most blocks these two are all the reader does.
inline __attribute__((always_inline)) void BlockReader::AssignRoles(const char* first, const char* last, Codes& codes,
                                                                 bool onlyAxes)
{
    Block& b = block_;
    b.doubt = Doubt::None;
    b.doubtWord = nullptr;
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
    const bool plain = !codes.special && (codes.work < 0 || codes.work == workSystem_) && !macroModal_ &&
                       motion_ != Motion::Cycle && !(arcAbsolute_ && motion_ == Motion::Arc);
    if (plain) {
        b.unknownBefore = 0;
        b.knownBefore = known_;
        b.cycle = false;
        b.retractToR = retractToR_;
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
        if (!incremental_)
            known_ = static_cast<unsigned char>(known_ | set);
        NoteStateAfter(b, 0);
        return;
    }

    AssignOtherRoles(first, last, codes, wasCycle);
}

// A block with codes other than modes and plain moves.
void BlockReader::AssignOtherRoles(const char* first, const char* last, const Codes& codes, bool wasCycle)
{
    Block& b = block_;
    // Events that move the frame before the block's own positions: those positions are in the new one.
    b.unknownBefore = 0;
    if (codes.work >= 0 && codes.work != workSystem_) {
        workSystem_ = codes.work;
        b.unknownBefore = AllAxes;
    }
    if (codes.frameReset || codes.frameRestore)
        b.unknownBefore = AllAxes;
    known_ &= static_cast<unsigned char>(~b.unknownBefore);
    b.knownBefore = known_;

    // The axis words, the letters of a longer word left out.
    bool axisWords = false;
    for (const AxisWord& w : b.words)
        if (w.axis <= 2)
            axisWords = true;

    const bool cycle = motion_ == Motion::Cycle;
    enum class CycleKind { Mill, Lathe, Ambiguous } cycleKind = CycleKind::Mill;
    if (cycle && (cycleCode_ == 730 || cycleCode_ == 740 || cycleCode_ == 760))
        cycleKind = plane_ == 17 ? CycleKind::Mill : plane_ == 18 ? CycleKind::Lathe : CycleKind::Ambiguous;
    const bool nonModal = codes.dwell || codes.g10 || codes.setting || codes.arguments || codes.localOffset ||
                          codes.setPosition || (codes.lathePosition && axisWords) || codes.machine || codes.reference;
    const bool unknownCode = codes.unknown != nullptr && axisWords;
    const bool millCycle = cycle && !nonModal && !unknownCode && cycleKind == CycleKind::Mill;
    const int cycleAxis = plane_ == 18 ? 1 : plane_ == 19 ? 0 : 2;
    b.cycle = millCycle;
    b.cycleAxis = static_cast<unsigned char>(cycleAxis);
    b.retractToR = retractToR_;
    if (millCycle && (!wasCycle || codes.cycleWord)) {
        // A cycle word repeated in a run keeps the run's initial level.
        if (!wasCycle) {
            b.cycleStart = true;
            initialKnown_ = (known_ & Bit(cycleAxis)) != 0;
            rGiven_ = false;
            rKnown_ = false;
        }
    }

    // G10 L20 sets the current point as G92 does; the other G10 forms set offsets and tables.
    bool l20 = false;
    if (codes.g10) {
        for (const char* p = first; p < last; ++p) {
            if ((*p | 0x20) == 'l' && StartsWord(p, first)) {
                const int code = ReadCode(p + 1, last);
                l20 = code == 200;
                break;
            }
        }
    }

    const Role positionRole = incremental_ ? Role::Move : Role::Position;
    unsigned char set = 0;            // axes given a position the text tells
    unsigned char unknownAfter = 0;
    bool holeWords = false;
    AxisWord* kept = b.words.first_;  // the words kept are written over the letters already read
    for (const AxisWord* w = b.words.first_; w != b.words.last_; ++w) {
        const char* const p = w->letter;
        const char upper = static_cast<char>(*p & ~0x20);
        Role role;
        int axis;
        if (upper >= 'X') {
            axis = upper - 'X';
        } else if (upper == 'R') {
            if (!millCycle)
                continue;  // an arc's radius, a lathe cycle's amount, a rotation's angle
            axis = cycleAxis;
        } else {
            // I, J, K: arc centres; only under G90.1 in an arc block are they positions.
            if (!arcAbsolute_ || motion_ != Motion::Arc || nonModal || unknownCode)
                continue;
            axis = upper - 'I';
        }
        if (codes.dwell || (codes.g10 && !l20) || codes.setting || codes.arguments) {
            role = Role::NoPosition;
        } else if (codes.g10 || codes.setPosition || codes.lathePosition) {
            role = Role::SetPosition;
            set |= Bit(axis);
        } else if (codes.localOffset) {
            role = Role::LocalOffset;
        } else if (codes.machine) {
            role = Role::NoPosition;
            unknownAfter |= Bit(axis);
        } else if (codes.reference) {
            role = Role::Intermediate;
            unknownAfter |= Bit(axis);
        } else if (unknownCode) {
            role = Role::Unknown;
            b.doubt = Doubt::UnknownCode;
            if (!b.doubtWord)
                b.doubtWord = codes.unknown;
            unknownAfter = AllAxes;
        } else if (upper >= 'I' && upper <= 'K') {
            role = Role::ArcCentre;
        } else if (cycle && cycleKind == CycleKind::Ambiguous) {
            role = Role::Unknown;
            b.doubt = Doubt::AmbiguousCycle;
            if (!b.doubtWord)  // in a later block of the cycle: the first word itself
                b.doubtWord = codes.cycleWord ? codes.cycleWord : p;
            unknownAfter = AllAxes;
        } else if (cycle && cycleKind == CycleKind::Lathe) {
            // A lathe cycle's end point; the tool comes back to where the cycle started.
            role = positionRole;
            b.doubt = Doubt::LatheCycle;
            if (!b.doubtWord)  // in a later block of the cycle: the first word itself
                b.doubtWord = codes.cycleWord ? codes.cycleWord : p;
        } else if (millCycle && upper == 'R') {
            role = Role::CycleR;
            holeWords = true;
        } else if (millCycle && axis == cycleAxis) {
            role = Role::CycleDepth;
            holeWords = true;
        } else {
            role = positionRole;
            if (role == Role::Position)
                set |= Bit(axis);
            holeWords = holeWords || millCycle;
            if (codes.probe)
                unknownAfter |= Bit(axis);
        }
        *kept++ = AxisWord{p, static_cast<unsigned char>(axis), role};
    }
    b.words.last_ = kept;
    if (b.doubt == Doubt::LatheCycle)
        set = 0;

    // A cycle's hole: the tool ends at its return level.
    if (millCycle) {
        for (const AxisWord& w : b.words)
            if (w.role == Role::CycleR) {
                rGiven_ = true;
                rKnown_ = !incremental_ || initialKnown_;
            }
        if (holeWords) {
            b.hole = true;
            set &= static_cast<unsigned char>(~Bit(cycleAxis));
            const bool level = retractToR_ ? rGiven_ && rKnown_ : initialKnown_;
            known_ = level ? (known_ | Bit(cycleAxis)) : (known_ & ~Bit(cycleAxis));
        }
    }
    if (codes.call || (macroModal_ && axisWords))
        unknownAfter = AllAxes;
    if (codes.macroModal)
        macroModal_ = true;
    known_ = static_cast<unsigned char>((known_ | set) & ~unknownAfter);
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
    // The base table stops at X, Y and Z only: every word of its scan is an axis word.
    AssignRoles(first, last, codes, table == &base_);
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
    switch (doubt) {
    case Doubt::AmbiguousCycle:
        return NcErrorKind::AmbiguousCycle;
    case Doubt::LatheCycle:
        return NcErrorKind::LatheCycle;
    default:
        return NcErrorKind::UnknownCode;
    }
}

}  // namespace ncinternal
