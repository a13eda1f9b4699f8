#include "nc/ShiftAddresses.h"

#include "nc/NcWords.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace ncinternal;

namespace {

struct Shift {
    bool active = false;
    Decimal value;
};

Shift MakeShift(double d)
{
    Shift shift;
    shift.active = d != 0 && std::isfinite(d);
    if (shift.active)
        shift.value = Decimal::FromDouble(d);
    return shift;
}

}  // namespace

NcResult ShiftAddresses(std::string_view text, const AxisShift& axisShift)
{
    const Shift shifts[3] = {MakeShift(axisShift.X), MakeShift(axisShift.Y), MakeShift(axisShift.Z)};
    std::string shifted;
    for (int a = 0; a < 3; ++a)
        if (shifts[a].active)
            shifted += static_cast<char>('X' + a);
    if (shifted.empty())
        return NcResult::Ok(std::string(text));
    // A drilling cycle's R plane is a Z position: it moves with Z.
    if (shifts[2].active)
        shifted += 'R';
    const WordTable table(shifted);

    TextWriter out(text.size() + text.size() / 8, TextWriter::InStretches());
    LineReader lines(text);
    Line line;
    Modes modes;
    std::int64_t lineNumber = 0;
    std::vector<const char*> letters;  // where the block's address letters stand
    const char* const textEnd = text.data() + text.size();
    while (lines.Next(line)) {
        ++lineNumber;
        const char* const first = line.content.data();
        const char* const last = first + line.content.size();
        const BlockModes block = ScanBlock(first, last, textEnd, table, modes, letters);
        // Moves under G91 and machine positions or settings (G53, G10, G92) stay where they are.
        const bool positions = !block.incremental && !block.machine;
        const char* copied = first;
        out.Ensure(line.content.size() + line.lineBreak.size());
        for (const char* p : letters) {
            const char upper = static_cast<char>(*p & ~0x20);
            if (upper == 'R' && !block.cycle)
                continue;  // a radius or a word of another kind
            Word word = ReadWord(p, last);
            if (word.kind == Word::Unreadable)
                return NcResult::Fail(NcErrorKind::UnreadableValue, lineNumber);
            if (word.kind == Word::NoValue || !positions)
                continue;
            const Shift& shift = shifts[upper == 'R' ? 2 : upper - 'X'];
            Decimal& sum = word.value;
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
