#include "nc/ShiftAddresses.h"

#include "nc/NcBlockReader.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

using namespace ncinternal;

namespace {

// Below 2^62: a value and a shift this small add in a signed 64-bit sum.
constexpr std::uint64_t Limit64 = std::uint64_t(1) << 62;
// With the sum's decimals, a bound of the text of such a sum, as Decimal::MaxText gives it.
constexpr std::size_t MaxSumText = 43;

struct Shift {
    bool active = false;
    Decimal value;
    // The shift in units of a value with k decimals, for each k the shift has as many decimals
    // or fewer: most values then move with one signed addition.
    bool fits[20] = {};
    std::int64_t at[20] = {};
};

Shift MakeShift(double d)
{
    Shift shift;
    shift.active = d != 0 && std::isfinite(d);
    if (!shift.active)
        return shift;
    shift.value = Decimal::FromDouble(d);
    std::uint64_t digits;
    std::int32_t scale;
    bool negative;
    if (!shift.value.Fits64(digits, scale, negative))
        return shift;
    for (std::int32_t k = scale; k < 20; ++k) {
        std::uint64_t scaled;
        if (__builtin_mul_overflow(digits, static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(k - scale)]),
                                   &scaled) ||
            scaled >= Limit64)
            break;
        shift.fits[k] = true;
        shift.at[k] = negative ? -static_cast<std::int64_t>(scaled) : static_cast<std::int64_t>(scaled);
    }
    return shift;
}

}  // namespace

NcResult ShiftAddresses(std::string_view text, const AxisShift& axisShift)
{
    const Shift shifts[3] = {MakeShift(axisShift.X), MakeShift(axisShift.Y), MakeShift(axisShift.Z)};
    if (!shifts[0].active && !shifts[1].active && !shifts[2].active)
        return NcResult::Ok(std::string(text));

    TextWriter out(text.size() + text.size() / 8, TextWriter::InStretches());
    LineReader lines(text);
    Line line;
    BlockReader reader;
    std::int64_t lineNumber = 0;
    // A position set (G92) after a shifted position in its axis is set where the shifted program
    // has taken the tool: the frame it sets already carries the shift, and the values after it stay.
    bool shiftedYet[3] = {};
    // The frame is a work system's origin plus G92's offset, and each carries the shift some number
    // of times: G92 and G10 L20 set theirs where the tool stands, G10 L2 sets an origin as written.
    // A value is moved where its frame carries the shift no times, kept where it carries it once.
    int offsetShift[3] = {};
    int savedOffsetShift[3] = {};
    std::map<int, std::array<int, 3>> originShift;  // by work system; most programs have none
    const auto originOf = [&originShift](int system, int axis) {
        const auto it = originShift.find(system);
        return it == originShift.end() ? 0 : it->second[static_cast<std::size_t>(axis)];
    };
    const auto frameShift = [&](int system, int axis) {
        if (originShift.empty())
            return offsetShift[axis];
        // An origin set before any system was written may be the one selected now, or not.
        if (system != -1 && originOf(-1, axis) != 0)
            return 2;
        return originOf(system, axis) + offsetShift[axis];
    };
    // A subprogram's body ("o100 sub" to "endsub", or after the program's end) runs where it is
    // called, before or after a set position, which the text's order does not tell: a body's
    // positions on an axis that a set position changes anywhere in the program cannot be written.
    bool afterEnd = false;
    bool inBody = false;
    bool shiftedInBody[3] = {};
    bool setYet[3] = {};
    // The tool stands at a place of the machine (G28, G30, G53), which the shift does not move, and
    // no position has moved it since: an arc from there would keep its start and move its end (or
    // its centre), which leaves the shifted arc without one.
    bool placeFixed[3] = {};
    const char* const textEnd = text.data() + text.size();
    while (lines.Next(line)) {
        ++lineNumber;
        const char* const first = line.content.data();
        const char* const last = first + line.content.size();
        const Block& block = reader.Read(first, last, textEnd);
        // What the reader's rules say a shift cannot write: a change of units (the shift has one
        // unit), polar words, a code outside the table.
        for (unsigned char d = 0; d < block.doubtCount; ++d) {
            const DoubtRule rule = RuleOf(block.doubts[d].doubt);
            if (rule.shift == Action::Refuse)
                return Refuse(rule.kind, lineNumber, block.doubts[d].word, first, last);
        }
        if (block.body > 0)
            inBody = true;
        if (block.frameReset) {
            for (int a = 0; a < 3; ++a) {
                savedOffsetShift[a] = offsetShift[a];
                offsetShift[a] = 0;
            }
        } else if (block.frameRestore) {
            for (int a = 0; a < 3; ++a)
                offsetShift[a] = savedOffsetShift[a];
        }
        if (block.arc) {
            const unsigned planeAxes = block.plane == 18 ? 5u : block.plane == 19 ? 6u : 3u;
            for (const AxisWord& w : block.words)
                if (w.role == Role::Position && (planeAxes & (1u << w.axis)) && shifts[w.axis].active &&
                    placeFixed[w.axis])
                    return Refuse(NcErrorKind::ArcStartFixed, lineNumber, w.letter, first, last);
        }
        const char* copied = first;
        bool setHere = false;
        out.Ensure(line.content.size() + line.lineBreak.size());
        for (const AxisWord& w : block.words) {
            if (!shifts[w.axis].active)
                continue;
            const char* const p = w.letter;
            const WordDigits word = ReadWordDigits(p, last, textEnd);
            if (word.kind == Word::Unreadable)
                return Refuse(NcErrorKind::UnreadableValue, lineNumber, p, first, last);
            if (word.kind == Word::NoValue)
                continue;
            bool moves = false;
            switch (w.role) {
            case Role::Position:
            case Role::ArcCentre:
                moves = true;
                break;
            case Role::Intermediate:
            case Role::CycleR:
            case Role::CycleDepth:
                moves = !block.incremental;
                break;
            case Role::SetPosition: {
                if (shiftedInBody[w.axis])
                    return Refuse(NcErrorKind::SubprogramFrame, lineNumber, p, first, last);
                setYet[w.axis] = true;
                // The frame carries the shift where the tool stands at a shifted place.
                const int tool = shiftedYet[w.axis] ? 1 : 0;
                if (block.g10Form == 20)
                    originShift[block.workSystem][static_cast<std::size_t>(w.axis)] = tool - offsetShift[w.axis];
                else
                    offsetShift[w.axis] = tool - originOf(block.workSystem, w.axis);
                setHere = block.g10Form == 0;
                break;
            }
            case Role::LocalOffset:
                // LinuxCNC's G52 replaces the offset of a G92 that carries the shift, Fanuc's adds to it.
                if (offsetShift[w.axis] != 0)
                    return Refuse(NcErrorKind::LocalOffsetAfterSet, lineNumber, p, first, last);
                break;
            case Role::NoPosition:
                // G10 of another system: L20 sets its origin where the tool stands, L2 as written.
                if (block.g10Form == 20 || block.g10Form == 2) {
                    if (block.g10System < 0 && block.g10Form == 20)
                        return Refuse(NcErrorKind::WorkSystemOpen, lineNumber, p, first, last);
                    if (block.g10System >= 0)
                        originShift[block.g10System][static_cast<std::size_t>(w.axis)] =
                            block.g10Form == 2 ? 0 : (shiftedYet[w.axis] ? 1 : 0) - offsetShift[w.axis];
                }
                break;
            case Role::Unknown:
                return Refuse(RefusalKind(block.doubt), lineNumber, block.doubtWord, first, last);
            default:
                break;
            }
            if (moves && setYet[w.axis] && (afterEnd || inBody))
                return Refuse(NcErrorKind::SubprogramFrame, lineNumber, p, first, last);
            if (w.role == Role::Position)
                placeFixed[w.axis] = false;
            if (!moves)
                continue;
            // A value kept in a frame that carries the shift also puts the tool at a shifted place.
            shiftedYet[w.axis] = true;
            const int frame = frameShift(block.workSystem, w.axis);
            if (frame == 1)
                continue;
            if (frame != 0)
                return Refuse(NcErrorKind::WorkSystemOpen, lineNumber, p, first, last);
            shiftedInBody[w.axis] = shiftedInBody[w.axis] || inBody || afterEnd;
            const Shift& shift = shifts[w.axis];
            if (!word.wide && word.digits < Limit64 && shift.fits[word.scale]) {
                const auto value = static_cast<std::int64_t>(word.digits);
                const std::int64_t sum = (word.negative ? -value : value) + shift.at[word.scale];
                if (sum != 0) {  // zero is written the slow way
                    const auto m = static_cast<std::uint64_t>(sum < 0 ? -sum : sum);
                    out.Ensure(static_cast<std::size_t>(word.valueStart - copied) + MaxSumText +
                               static_cast<std::size_t>(word.scale) + static_cast<std::size_t>(last - word.valueEnd) +
                               line.lineBreak.size());
                    out.Put(std::string_view(copied, static_cast<std::size_t>(word.valueStart - copied)));
                    out.SetPos(out.Pos() + Decimal::WriteShort(out.Pos(), m, word.scale, sum < 0, word.point));
                    copied = word.valueEnd;
                    continue;
                }
            }
            Decimal sum = word.wide ? Decimal::ReadChecked(std::string_view(
                                          word.valueStart, static_cast<std::size_t>(word.valueEnd - word.valueStart)))
                                    : Decimal::Of(word.digits, word.scale, word.negative);
            sum += shift.value;
            out.Ensure(static_cast<std::size_t>(word.valueStart - copied) + sum.MaxText() +
                       static_cast<std::size_t>(last - word.valueEnd) + line.lineBreak.size());
            out.Put(std::string_view(copied, static_cast<std::size_t>(word.valueStart - copied)));
            // Many controls read a number without a point in thousandths of a millimetre (or
            // ten-thousandths of an inch): a value written with a point keeps one.
            out.SetPos(out.Pos() + sum.WriteShort(out.Pos(), word.point));
            copied = word.valueEnd;
        }
        out.Put(std::string_view(copied, static_cast<std::size_t>(last - copied)));
        out.Put(line.lineBreak);
        afterEnd = afterEnd || block.programEnd;
        // RS274/NGC's G92 also keeps its offsets for G92.3: the frame it sets comes back there.
        if (setHere)
            for (int a = 0; a < 3; ++a)
                savedOffsetShift[a] = offsetShift[a];
        // G28, G30 and G53 leave the tool at a place of the machine, which the shift does not move.
        if (block.cycle && block.retractToR && !block.incremental)
            placeFixed[block.cycleAxis] = false;
        for (int a = 0; a < 3; ++a) {
            if (block.machinePlace & (1u << a)) {
                shiftedYet[a] = false;
                placeFixed[a] = true;
            }
        }
        inBody = inBody && block.body >= 0;
    }
    return NcResult::Ok(out.Finish());
}

std::optional<double> ReadShiftValue(std::string_view box)
{
    while (!box.empty() && (box.front() == ' ' || box.front() == '\t'))
        box.remove_prefix(1);
    while (!box.empty() && (box.back() == ' ' || box.back() == '\t'))
        box.remove_suffix(1);
    if (box.empty())
        return 0.0;
    std::string number(box);
    bool separator = false;
    for (char& c : number) {
        if (c == ',' || c == '.') {
            if (separator)
                return std::nullopt;
            separator = true;
            c = '.';
        }
    }
    const std::optional<Decimal> value = Decimal::Read(number);
    if (!value)
        return std::nullopt;
    const double v = value->ToDouble();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}
